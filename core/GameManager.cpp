#include "core/GameManager.h"

#include <fmt/format.h>

#include <atomic>

#include "common/AmountText.h"
#include "common/Saturating.h"
#include "common/SceneEdits.h"
#include "economy/CoinsManager.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "venue/AudioManager.h"

namespace encore {

// Static, so it outlives each controller; creating, redirecting and resetting it all happen under
// syncRoot.
std::unique_ptr<AnalyticsReporter> GameManager::analyticsReporter_;
// Used here only for comparing addresses, to tell whether the record in use belongs to a given
// controller. Null means that no controller's record is claimed.
const GameManager* GameManager::analyticsRecordOwner_ = nullptr;
std::mutex GameManager::syncRoot;

GameManager::~GameManager()
{
    if (Instance == this) Instance = nullptr;
    // The reporter stays for the process; the record of this run goes with
    // its engine, so the reporter stops writing to it.
    const std::lock_guard<std::mutex> lock(syncRoot);
    if (analyticsRecordOwner_ == this) {
        if (analyticsReporter_) analyticsReporter_->RecordTo(nullptr);
        analyticsRecordOwner_ = nullptr;
    }
}

void GameManager::InFo::Reflect(FieldVisitor& v)
{
    Visit(v, "textTotalCoins", textTotalCoins);
    Visit(v, "textTotalFans", textTotalFans);
    Visit(v, "textTotalSponser", textTotalSponser);
    Visit(v, "textTicketPrice", textTicketPrice);
}

// The strings repeat the field names to the letter, odd spellings included. Validate reports the
// same names with the group in front, as in question.CorrenctAns, so keep the two in step.
void GameManager::Question::Reflect(FieldVisitor& v)
{
    Visit(v, "panelQuestion", panelQuestion);
    Visit(v, "panelAnswer", panelAnswer);
    Visit(v, "textName", textName);
    Visit(v, "textQuestion", textQuestion);
    Visit(v, "textAnswer", textAnswer);
    Visit(v, "imagePeople", imagePeople);
    Visit(v, "iconPeople", iconPeople);
    Visit(v, "strNames", strNames);
    Visit(v, "strQuestion", strQuestion);
    Visit(v, "strAnswer1", strAnswer1);
    Visit(v, "strAnswer2", strAnswer2);
    Visit(v, "strAnswer3", strAnswer3);
    Visit(v, "CorrenctAns", CorrenctAns);
}

void GameManager::Shop::Reflect(FieldVisitor& v)
{
    Visit(v, "shopBandModels", shopBandModels);
    Visit(v, "shopInstrument", shopInstrument);
    Visit(v, "shopDecoration1", shopDecoration1);
    Visit(v, "shopDecoration2", shopDecoration2);
    Visit(v, "PanelShopScene1", PanelShopScene1);
    Visit(v, "PanelShopScene2", PanelShopScene2);
}

void GameManager::GamePlay::Reflect(FieldVisitor& v)
{
    Visit(v, "buttonLevelUp", buttonLevelUp);
    Visit(v, "panelLevelBar", panelLevelBar);
    Visit(v, "imageLevelBar", imageLevelBar);
    Visit(v, "textLevelNumber", textLevelNumber);
}

void GameManager::Donation::Reflect(FieldVisitor& v)
{
    Visit(v, "panelDonation", panelDonation);
    Visit(v, "imageDonationIcon", imageDonationIcon);
    Visit(v, "sprtDonationIcon", sprtDonationIcon);
    Visit(v, "textname", textname);
    Visit(v, "strName", strName);
}

namespace {

// The local date and time of the welcome-back check, readable by testers.
class LocalDateFields final : public RecordSlot {
public:
    // Holds a reference, not a copy, so a visit works on the controller's own date. The date must
    // outlive this adapter.
    explicit LocalDateFields(LocalDateTime& date) : date_(date) {}
    void Reflect(FieldVisitor& v) override
    {
        Visit(v, "year", date_.year);
        Visit(v, "month", date_.month);
        Visit(v, "day", date_.day);
        Visit(v, "hour", date_.hour);
        Visit(v, "minute", date_.minute);
        Visit(v, "second", date_.second);
    }

private:
    LocalDateTime& date_;
};

}  // namespace

// The private countUps_ and leaveTimeKept_ are not visited, since they only track work within the
// current run.
void GameManager::Reflect(FieldVisitor& v)
{
    Visit(v, "coinsManager", coinsManager);
    Visit(v, "audioManager", audioManager);
    Visit(v, "BundleCoinsEffect", BundleCoinsEffect);
    Visit(v, "toggleSound", toggleSound);
    Visit(v, "toggleMusic", toggleMusic);
    Visit(v, "toggleVibration", toggleVibration);
    Visit(v, "textRank", textRank);
    Visit(v, "textRankBarMin", textRankBarMin);
    Visit(v, "textRankBarMax", textRankBarMax);
    Visit(v, "textRankNumberMin", textRankNumberMin);
    Visit(v, "textRankNumberMax", textRankNumberMax);
    Visit(v, "RankBar", RankBar);
    Visit(v, "panalSponser", panalSponser);
    Visit(v, "panalWellcomeback", panalWellcomeback);
    Visit(v, "textWellcomeBackReward", textWellcomeBackReward);
    Visit(v, "panalPopupRing", panalPopupRing);
    Visit(v, "ringPopupBar", ringPopupBar);
    Visit(v, "iconRingPopupBar", iconRingPopupBar);
    Visit(v, "panelBandGroup", panelBandGroup);
    Visit(v, "textBandGroupName", textBandGroupName);
    // The adapter lives on the stack and ends with this call, so a visitor must finish with it
    // before Record returns.
    LocalDateFields date(currentDate);
    v.Record("currentDate", date);
    Visit(v, "stringpopup", stringpopup);
    Visit(v, "spritRingPop", spritRingPop);
    Visit(v, "wellcomeBackRewardCoins", wellcomeBackRewardCoins);
    Visit(v, "info", info);
    Visit(v, "question", question);
    Visit(v, "gameplay", gameplay);
    Visit(v, "donation", donation);
    Visit(v, "shop", shop);
}

void GameManager::DeclareOperations(OperationTable& table)
{
    // Settings and services
    table.Add("SetSetting", &GameManager::SetSetting);
    table.Add("SetMusic", &GameManager::SetMusic);
    table.Add("SetSound", &GameManager::SetSound);
    table.Add("SetVibration", &GameManager::SetVibration);
    table.Add("ButtonSoundPlay", &GameManager::ButtonSoundPlay);
    table.Add("Vibrate", &GameManager::Vibrate);
    // SetBandName has two overloads, one for a string and one for a Label; the cast picks the
    // Label one, which also applies the length limit and restarts the popup timer.
    table.Add("SetBandName", static_cast<void (GameManager::*)(Label&)>(&GameManager::SetBandName));
    // Levels and rewards
    table.Add("CheckLevelComplete", &GameManager::CheckLevelComplete);
    table.Add("RewardLevelComplete", &GameManager::RewardLevelComplete);
    table.Add("CollectAnswerReward", &GameManager::CollectAnswerReward);
    table.Add("CollectSponserReward", &GameManager::CollectSponserReward);
    table.Add("CollectDonationReward", &GameManager::CollectDonationReward);
    table.Add("CollectWellcomeBackReward", &GameManager::CollectWellcomeBackReward);
    // Popup ring, quiz and welcome-back reward
    table.Add("popupringNotification", &GameManager::popupringNotification);
    table.Add("PopupWindowopen", &GameManager::PopupWindowopen);
    table.Add("InvokeResetPopupringNotification", &GameManager::InvokeResetPopupringNotification);
    table.Add("SetPopUpWindowState", &GameManager::SetPopUpWindowState);
    table.Add("OpenQuesitonWindow", &GameManager::OpenQuesitonWindow);
    table.Add("CheckAnswer", &GameManager::CheckAnswer);
    table.Add("welcomeBackReward", &GameManager::welcomeBackReward);
    // Windows of the main screen
    table.Add("OpenBandGroupWindow", &GameManager::OpenBandGroupWindow);
    table.Add("OpenInstrumentWindow", &GameManager::OpenInstrumentWindow);
    table.Add("OpenDecorationWindow", &GameManager::OpenDecorationWindow);
    table.Add("OpenInfoWindow", &GameManager::OpenInfoWindow);
    table.Add("OpenRankWindow", &GameManager::OpenRankWindow);
}

void GameManager::Validate(SceneCheck& check) const
{
    // The shops and popups pay through it on every purchase.
    check.NotNull("coinsManager", coinsManager);
    // At least one kind is required, and the loop below then checks the spelling of each entry.
    // "Sponsor" would fail, because the accepted word is "Sponser".
    check.AtLeast("stringpopup", stringpopup.size(), 1);
    for (size_t i = 0; i < stringpopup.size(); ++i) {
        const std::string& kind = stringpopup[i];
        if (kind != "Question" && kind != "Sponser" && kind != "Donation")
            check.Fail(fmt::format("stringpopup[{}]", i),
                       fmt::format("is \"{}\"; a popup kind is Question, Sponser or Donation", kind));
    }
    // Pictures go by entry, not by kind: the default list of six entries needs six pictures
    // although it names only three kinds.
    check.AtLeast("spritRingPop", spritRingPop.size(), stringpopup.size());

    // The quiz asks ten questions in turn.
    constexpr size_t kQuestions = 10;
    // The question texts, the three answer lists and the correct answers run in parallel, so each
    // needs its own ten entries; nine in one of them fails the check.
    check.AtLeast("question.strQuestion", question.strQuestion.size(), kQuestions);
    check.AtLeast("question.strAnswer1", question.strAnswer1.size(), kQuestions);
    check.AtLeast("question.strAnswer2", question.strAnswer2.size(), kQuestions);
    check.AtLeast("question.strAnswer3", question.strAnswer3.size(), kQuestions);
    check.AtLeast("question.CorrenctAns", question.CorrenctAns.size(), kQuestions);
    // One label for each of the three answer lists.
    check.AtLeast("question.textAnswer", question.textAnswer.size(), 3);
    check.AtLeast("question.strNames", question.strNames.size(), 1);
    // Each name needs a picture at the same index; spare pictures are allowed, missing ones are
    // not.
    check.AtLeast("question.iconPeople", question.iconPeople.size(), question.strNames.size());

    check.AtLeast("donation.strName", donation.strName.size(), 1);
    // Same rule as for the quiz people: four donation names need at least four icons.
    check.AtLeast("donation.sprtDonationIcon", donation.sprtDonationIcon.size(), donation.strName.size());
}

// --- saved game state -------------------------------------------------------

namespace {

// These strings are the keys of existing saves. Changing one makes the old value unreachable, and
// its getter falls back to the default.
constexpr std::string_view kCurrentLevelKey = "CurrentLevel";
constexpr std::string_view kArrivedKey = "TotalTargetFansPerLevelArrieved";
constexpr std::string_view kQuestionNumberKey = "QuestionNumber";
constexpr std::string_view kPopupIndexKey = "popupIndex";
constexpr std::string_view kPopUpWindowShowKey = "IsPopUpWindowShow";
constexpr std::string_view kBandNameKey = "BandName";
constexpr std::string_view kOfflineTimerKey = "OfflineTimer";
constexpr std::string_view kCurrentSceneKey = "CurrentScene";
constexpr std::string_view kVibrationKey = "Vibration";
constexpr std::string_view kSoundKey = "IsSoundOn";
constexpr std::string_view kMusicKey = "IsMusicOn";

constexpr std::string_view kDefaultBandName = "DORE STAR";
// The name field's limit when the scene has no field to say it.
constexpr int32_t kBandNameLimit = 24;

// The first `limit` characters of a UTF-8 text, never cutting one in two.
std::string FirstCharacters(const std::string& text, int32_t limit)
{
    // Counts lead bytes only, as UTF-8 continuation bytes have the form 10xxxxxx. With limit 1,
    // "éa" is the bytes C3 A9 61: C3 is counted, A9 is skipped, and at 61 the count has reached 1,
    // so the first two bytes come back whole. Callers pass limits above zero.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (characters == static_cast<size_t>(limit)) return text.substr(0, i);
        ++characters;
    }
    // The text has no more characters than the limit, or is empty, and comes back unchanged.
    return text;
}

}  // namespace

int32_t GameManager::CurrentLevel() const
{
    // Levels are stored from 0, so a new save starts on the level the caption shows as 1.
    return engine().store().GetInt(kCurrentLevelKey, 0);
}
void GameManager::SetCurrentLevel(int32_t value)
{
    engine().store().SetInt(kCurrentLevelKey, value);
}
int32_t GameManager::TotalTargetFansPerLevelArrieved() const
{
    return engine().store().GetInt(kArrivedKey, 0);
}
void GameManager::SetTotalTargetFansPerLevelArrieved(int32_t value)
{
    engine().store().SetInt(kArrivedKey, value);
}
int32_t GameManager::QuestionNumber() const
{
    return engine().store().GetInt(kQuestionNumberKey, 0);
}
void GameManager::SetQuestionNumber(int32_t value)
{
    engine().store().SetInt(kQuestionNumberKey, value);
}
int32_t GameManager::popupIndex() const
{
    return engine().store().GetInt(kPopupIndexKey, 0);
}
void GameManager::SetpopupIndex(int32_t value)
{
    engine().store().SetInt(kPopupIndexKey, value);
}
std::string GameManager::IsPopUpWindowShow() const
{
    // Stored as text, "Yes" or "No", and kept between runs; Awake sets it back to "No" at each
    // start.
    return engine().store().GetString(kPopUpWindowShowKey, "No");
}
void GameManager::SetIsPopUpWindowShow(const std::string& value)
{
    engine().store().SetString(kPopUpWindowShowKey, value);
}
std::string GameManager::BandName() const
{
    // The default only covers a read. Whether a name was ever stored is a separate question, which
    // Awake asks with HasKey.
    return engine().store().GetString(kBandNameKey, kDefaultBandName);
}
void GameManager::SetBandName(const std::string& value)
{
    engine().store().SetString(kBandNameKey, value);
}
std::string GameManager::OfflineTimer() const
{
    return engine().store().GetString(kOfflineTimerKey, "");
}
void GameManager::SetOfflineTimer(const std::string& value)
{
    engine().store().SetString(kOfflineTimerKey, value);
}
std::string GameManager::CurrentScene() const
{
    return engine().store().GetString(kCurrentSceneKey, "Scene_1");
}
void GameManager::SetCurrentScene(const std::string& value)
{
    engine().store().SetString(kCurrentSceneKey, value);
}
std::string GameManager::IsVibration() const
{
    // Vibration, sound and music all default to "Yes", so a new save starts with everything
    // switched on.
    return engine().store().GetString(kVibrationKey, "Yes");
}
void GameManager::SetIsVibration(const std::string& value)
{
    engine().store().SetString(kVibrationKey, value);
}
std::string GameManager::IsSoundOn() const
{
    return engine().store().GetString(kSoundKey, "Yes");
}
void GameManager::SetIsSoundOn(const std::string& value)
{
    engine().store().SetString(kSoundKey, value);
}
std::string GameManager::IsMusicOn() const
{
    return engine().store().GetString(kMusicKey, "Yes");
}
void GameManager::SetIsMusicOn(const std::string& value)
{
    engine().store().SetString(kMusicKey, value);
}

// --- start of a run -----------------------------------------------------------

void GameManager::Awake()
{
    Instance = this;
    RecordAnalyticsHere();

    if (gameplay.textLevelNumber != nullptr) gameplay.textLevelNumber->text = LevelText(CurrentLevel());
    // A longer name (from a hand-edited save) is shown cut, and kept as it is
    // until the player renames the band.
    if (textBandGroupName != nullptr) textBandGroupName->text = FirstCharacters(BandName(), BandNameLimit());

    if (engine().store().HasKey(kBandNameKey)) {
        StartPopupTimer();
    } else {
        // First run: the timer waits until the player has named the band.
        SetBandName(std::string(kDefaultBandName));
        SetShown(panelBandGroup, true);
        SetOfflineTimer(std::to_string(EncodeDateValue(engine().clock().Now())));
    }

    SetIsPopUpWindowShow("No");
    CheckLevelComplete();
    welcomeBackReward();
}

void GameManager::Start()
{
    // Settings are applied here, one step after Awake, when the locators and the saved state are
    // already in place.
    SetSetting();
    AnalyticsReporter& reporter = AnalyticsInstance();
    // Sends the stored index, so the level shown as "Level: 1" is reported as 0.
    reporter.Report("Level Start", {{"Current Level", int64_t{CurrentLevel()}}});
    reporter.Flush();
}

// A game that is killed (as phones do with apps in the background) never
// runs its quit steps; the leave time follows the game while it plays, so
// time away counts from its last second. Written only in frames that commit
// anyway, at most once a second, and without the quit's haptic pulse.
void GameManager::Update()
{
    // Wall-clock time, because time away must go on counting while the game is not running. The
    // player can change this clock, which the check below allows for.
    const WallTime now = engine().clock().Now();
    // Only a frame that saves anyway carries the leave time, so it costs no
    // commit of its own (writes still waiting for a batched commit do not count).
    if (!engine().FrameSaved()) return;
    // The first test handles a clock that was set back. With the last write at 100 s, 100.4 s is
    // skipped and 101 s is written, but so is 90 s; without it, writes would pause until the clock
    // passed 101 s again.
    if (now >= leaveTimeKept_ && now - leaveTimeKept_ < std::chrono::seconds{1}) return;
    engine().store().SetString(kOfflineTimerKey, std::to_string(EncodeDateValue(now)));
    // Kept in memory only. It starts at the epoch, so the first saved frame of a run normally
    // writes at once.
    leaveTimeKept_ = now;
}

void GameManager::OnApplicationQuit()
{
    // Written without Update's once-a-second limit, so a regular quit stores its exact moment.
    SetOfflineTimer(std::to_string(EncodeDateValue(engine().clock().Now())));
    // Pays out what the running count-ups still owe, as no further frame will do it.
    FinishRewardCountUps();
}

// --- settings and services ----------------------------------------------------

void GameManager::SetSetting()
{
    // The toggles start on as placed; switching one off runs its handler,
    // which stores the same setting again.
    if (IsVibration() == "No" && toggleVibration != nullptr) toggleVibration->SetIsOn(false);
    if (IsSoundOn() == "No" && toggleSound != nullptr) toggleSound->SetIsOn(false);
    // Null when there is no audio manager or no vocalist source; Play and Pause skip a null
    // source.
    AudioSource* const vocalist = audioManager != nullptr ? audioManager->MusicVocalist : nullptr;
    if (IsMusicOn() == "No") {
        if (toggleMusic != nullptr) toggleMusic->SetIsOn(false);
        // Needed even after the toggle was switched off, since a scene without that toggle has no
        // handler to pause the music.
        Pause(vocalist);
    } else {
        Play(vocalist);
    }
    // Comes last, when the toggle handler has run and the vocalist is already playing or paused.
    if (audioManager != nullptr) audioManager->CheckMusicOn();
}

void GameManager::SetMusic(Toggle& toggle)
{
    AudioSource* const vocalist = audioManager != nullptr ? audioManager->MusicVocalist : nullptr;
    if (toggle.isOn()) {
        // Stored before CheckMusicOn is called below, so a read of the setting from there gets the
        // new value.
        SetIsMusicOn("Yes");
        Play(vocalist);
    } else {
        SetIsMusicOn("No");
        Pause(vocalist);
    }
    if (audioManager != nullptr) audioManager->CheckMusicOn();
}

void GameManager::SetSound(Toggle& toggle)
{
    if (toggle.isOn()) {
        // Has to be stored before the click: ButtonSoundPlay reads the setting and would stay
        // silent on the old "No".
        SetIsSoundOn("Yes");
        ButtonSoundPlay();  // the click confirms the change
    } else {
        SetIsSoundOn("No");
    }
}

void GameManager::SetVibration(Toggle& toggle)
{
    if (toggle.isOn()) {
        // Same order as for sound, as Vibrate returns early unless the stored setting is "Yes".
        SetIsVibration("Yes");
        Vibrate();  // a pulse confirms the change
    } else {
        SetIsVibration("No");
    }
}

void GameManager::ButtonSoundPlay()
{
    // Reads the setting at each click, so a change takes effect with the next button.
    if (IsSoundOn() == "Yes" && audioManager != nullptr) Play(audioManager->Button);
}

void GameManager::Vibrate()
{
    // Haptics need exactly "Yes"; any other stored text counts as off.
    if (IsVibration() != "Yes") return;
    // Android gets the selection pulse, every other platform the pop vibration.
    if (engine().platform() == RuntimePlatform::Android) {
        engine().haptics().SelectionPulse();
    } else {
        engine().haptics().PopVibration();
    }
}

int32_t GameManager::BandNameLimit() const
{
    // Looks for the input field below the band panel. Without a panel, a field or a positive
    // maxLength, the limit is 24 characters, so the result is always above zero.
    const TextInput* const field =
        panelBandGroup != nullptr ? panelBandGroup->GetComponentInChildren<TextInput>() : nullptr;
    return field != nullptr && field->maxLength > 0 ? field->maxLength : kBandNameLimit;
}

void GameManager::SetBandName(Label& label)
{
    // Typing stops at the field's limit, but a label's text can come from
    // anywhere: the stored name never holds more.
    const TextInput* const field = label.gameObject().GetComponent<TextInput>();
    SetBandName(FirstCharacters(
        label.text, field != nullptr && field->maxLength > 0 ? field->maxLength : BandNameLimit()));
    // Shown at once: a main screen that kept the old name until the next
    // start read as a name that was lost.
    if (textBandGroupName != nullptr) textBandGroupName->text = FirstCharacters(BandName(), BandNameLimit());
    InvokeResetPopupringNotification();
}

// --- analytics ----------------------------------------------------------------

namespace {

// Published once the reporter exists, so that callers after the first skip
// the lock (double-checked creation).
std::atomic<AnalyticsReporter*> publishedReporter{nullptr};

// Stands in when no controller is live to supply the platform's reporters.
class DiscardingReporter final : public AnalyticsReporter {
public:
    // Passes no record, because the overrides below drop every event and never write one.
    DiscardingReporter() : AnalyticsReporter(nullptr) {}
    void Report(std::string_view, const EventParams&) override {}
    void Flush() override {}
};

}  // namespace

AnalyticsReporter& GameManager::AnalyticsInstance()
{
    if (AnalyticsReporter* const ready = publishedReporter.load(std::memory_order_acquire)) return *ready;

    // Released on every way out, an exception from the client included.
    const std::lock_guard<std::mutex> lock(syncRoot);
    // Only a game manager sets the locator, in its creation step.
    const GameManager* const live = static_cast<const GameManager*>(Instance);
    if (!analyticsReporter_ && live != nullptr && live->engine().platform() == RuntimePlatform::Android)
        analyticsReporter_ = live->engine().MakeAndroidAnalytics();
    if (!analyticsReporter_) {
        if (live != nullptr) {
            analyticsReporter_ = live->engine().MakeNullAnalytics();
        } else {
            analyticsReporter_ = std::make_unique<DiscardingReporter>();
        }
    }
    // A reporter made just now writes to the live controller's record.
    if (live != nullptr && analyticsRecordOwner_ == nullptr) analyticsRecordOwner_ = live;
    publishedReporter.store(analyticsReporter_.get(), std::memory_order_release);
    return *analyticsReporter_;
}

void GameManager::RecordAnalyticsHere()
{
    const std::lock_guard<std::mutex> lock(syncRoot);
    if (!analyticsReporter_) return;  // made at first use, for this engine
    // Matters from the second controller of a process on: the reporter made earlier moves to the
    // new engine's record.
    analyticsReporter_->RecordTo(&engine().events());
    // Changing the owner in the same locked step stops the previous controller's destructor from
    // disconnecting this record.
    analyticsRecordOwner_ = this;
}

void GameManager::ResetAnalyticsInstance()
{
    const std::lock_guard<std::mutex> lock(syncRoot);
    // Cleared before the reporter is destroyed, so new callers go to the lock and not to a dead
    // object. References handed out earlier end here and must no longer be in use.
    publishedReporter.store(nullptr, std::memory_order_release);
    analyticsReporter_.reset();
    analyticsRecordOwner_ = nullptr;
}

// --- levels -------------------------------------------------------------------

int32_t GameManager::TotalTargetFansPerLevel() const
{
    // Works out as level * 6 + 10: 10 fans for level 0, 16 for level 1, 22 for level 2. The
    // saturating steps hold a huge level at the 32-bit maximum instead of turning the target
    // negative.
    const int32_t level = CurrentLevel();
    return SaturatingAdd(SaturatingAdd(level, SaturatingMultiply(level, 5)), 10);
}

float GameManager::LevelBarPercentage() const
{
    // A fraction, not a percentage: 8 of 16 fans gives 0.5, and 20 of 16 gives 1.25. The casts
    // prevent integer division, and from level 0 up the target is at least 10, so the divisor is
    // not zero.
    return static_cast<float>(TotalTargetFansPerLevelArrieved()) /
           static_cast<float>(TotalTargetFansPerLevel());
}

void GameManager::CheckLevelComplete()
{
    const float progress = LevelBarPercentage();
    // A full bar is not enough: while another window is marked open, the code falls through to the
    // bar, and the button waits for a later call with the flag back at "No".
    if (progress >= 1.0f && IsPopUpWindowShow() == "No") {
        // Claims the window, so a repeated call does not offer the same level again, and other
        // code that reads the flag sees a window open.
        SetIsPopUpWindowShow("Yes");
        SetShown(gameplay.buttonLevelUp, true);
        SetShown(gameplay.panelLevelBar, false);
        return;
    }

    // A local copy lets the tween callback capture the image alone and not the controller; the
    // image must still exist whenever the tween calls back.
    Image* const bar = gameplay.imageLevelBar;
    if (bar == nullptr) return;
    // A fill above 1 draws as a full bar; a new tween leaves a running one be.
    engine().tweens().Float(bar->fill, progress, 1.0f, [bar](float fill) { bar->fill = fill; });
}

// --- popup timer ----------------------------------------------------------------

void GameManager::StartPopupTimer()
{
    // The first wait and the interval are both 30. The method goes by name, and
    // InvokeResetPopupringNotification cancels by the same string, so change both together.
    engine().scheduler().InvokeRepeating(*this, "popupringNotification", 30, 30);
}

void GameManager::InvokeResetPopupringNotification()
{
    // Cancels first, so that the old repeat does not run on beside the new one; with no timer
    // running, as in a first run, this simply starts it.
    engine().scheduler().CancelInvoke(*this, "popupringNotification");
    StartPopupTimer();
}

std::string GameManager::PriceToString(int32_t price)
{
    // Uses the totals form, not the shop form: 12345 stays plain here, while ShopAmountText would
    // shorten it to thousands.
    return TotalsAmountText(price);
}

}  // namespace encore

#pragma once

// The central controller: start of a run, settings, levels, ranks, rewards,
// popups and the windows of the main screen. Its code is all in core/, one
// source file per concern: GameManager.cpp (start-up, settings, levels),
// RankWindow.cpp, Rewards.cpp, PopupRing.cpp, Quiz.cpp, WelcomeBack.cpp and
// Windows.cpp (window navigation).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/GameManagerServices.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Engine.h"
#include "platform/services/Clock.h"

namespace encore {

class AudioManager;
class CoinsManager;
class ShopDecorationScene1;
class ShopDecorationScene2;
class ShopInstrument;
class ShopModels;

// The controllers below core/ see it through GameManagerServices.
class GameManager : public ComponentOf<GameManager>, public GameManagerServices {
public:
    static constexpr std::string_view kType = "GameManager";

    // --- groups of scene references
    struct InFo {
        Label* textTotalCoins = nullptr;
        Label* textTotalFans = nullptr;
        Label* textTotalSponser = nullptr;
        Label* textTicketPrice = nullptr;
        void Reflect(FieldVisitor& v);
    };
    struct Question {
        GameObject* panelQuestion = nullptr;
        GameObject* panelAnswer = nullptr;
        Label* textName = nullptr;
        Label* textQuestion = nullptr;
        std::vector<Label*> textAnswer;
        Image* imagePeople = nullptr;
        std::vector<Picture> iconPeople;
        std::vector<std::string> strNames;
        std::vector<std::string> strQuestion;
        std::vector<std::string> strAnswer1;
        std::vector<std::string> strAnswer2;
        std::vector<std::string> strAnswer3;
        std::vector<int32_t> CorrenctAns;
        void Reflect(FieldVisitor& v);
    };
    struct Shop {
        ShopModels* shopBandModels = nullptr;
        ShopInstrument* shopInstrument = nullptr;
        ShopDecorationScene1* shopDecoration1 = nullptr;
        ShopDecorationScene2* shopDecoration2 = nullptr;
        GameObject* PanelShopScene1 = nullptr;
        GameObject* PanelShopScene2 = nullptr;
        void Reflect(FieldVisitor& v);
    };
    struct GamePlay {
        GameObject* buttonLevelUp = nullptr;
        GameObject* panelLevelBar = nullptr;
        Image* imageLevelBar = nullptr;
        Label* textLevelNumber = nullptr;
        void Reflect(FieldVisitor& v);
    };
    struct Donation {
        GameObject* panelDonation = nullptr;
        Image* imageDonationIcon = nullptr;
        std::vector<Picture> sprtDonationIcon;
        Label* textname = nullptr;
        std::vector<std::string> strName;
        void Reflect(FieldVisitor& v);
    };

    // --- fields, set in the scene unless noted
    CoinsManager* coinsManager = nullptr;
    AudioManager* audioManager = nullptr;
    GameObject* BundleCoinsEffect = nullptr;
    Toggle* toggleSound = nullptr;
    Toggle* toggleMusic = nullptr;
    Toggle* toggleVibration = nullptr;
    Label* textRank = nullptr;
    Label* textRankBarMin = nullptr;
    Label* textRankBarMax = nullptr;
    Label* textRankNumberMin = nullptr;
    Label* textRankNumberMax = nullptr;
    Image* RankBar = nullptr;
    GameObject* panalSponser = nullptr;
    GameObject* panalWellcomeback = nullptr;
    Label* textWellcomeBackReward = nullptr;
    GameObject* panalPopupRing = nullptr;
    Image* ringPopupBar = nullptr;
    Image* iconRingPopupBar = nullptr;
    GameObject* panelBandGroup = nullptr;
    Label* textBandGroupName = nullptr;
    LocalDateTime currentDate;  // set by the welcome-back check
    std::vector<std::string> stringpopup{"Question", "Question", "Sponser",
                                         "Question", "Donation", "Sponser"};
    std::vector<Picture> spritRingPop;
    int32_t wellcomeBackRewardCoins = 0;  // set by the welcome-back check
    InFo info;
    Question question;
    GamePlay gameplay;
    Donation donation;
    Shop shop;

    ~GameManager() override;

    // --- links, for the controllers below core/
    CoinsManager* Coins() const override { return coinsManager; }
    AudioManager* Audio() const override { return audioManager; }

    // --- saved game state (read and written at each use, never cached)
    int32_t CurrentLevel() const override;
    void SetCurrentLevel(int32_t value);
    int32_t TotalTargetFansPerLevelArrieved() const override;
    void SetTotalTargetFansPerLevelArrieved(int32_t value) override;
    int32_t QuestionNumber() const;
    void SetQuestionNumber(int32_t value);
    int32_t popupIndex() const;
    void SetpopupIndex(int32_t value);
    std::string IsPopUpWindowShow() const;
    void SetIsPopUpWindowShow(const std::string& value) override;
    std::string BandName() const;
    void SetBandName(const std::string& value);
    std::string OfflineTimer() const;
    void SetOfflineTimer(const std::string& value);
    std::string CurrentScene() const override;
    void SetCurrentScene(const std::string& value) override;
    std::string IsVibration() const;
    void SetIsVibration(const std::string& value);
    std::string IsSoundOn() const override;
    void SetIsSoundOn(const std::string& value);
    std::string IsMusicOn() const override;
    void SetIsMusicOn(const std::string& value);

    // --- levels
    int32_t TotalTargetFansPerLevel() const;
    float LevelBarPercentage() const;
    void CheckLevelComplete() override;

    // --- lifecycle
    void Awake() override;   // creation step
    void Start() override;   // before the first frame
    void Update() override;  // keeps the leave time current
    // A frame passed over saves nothing, so the leave time waits for one that does.
    int64_t QuietFrames(double /*deltaTime*/, int64_t limit) const override { return limit; }
    void OnApplicationQuit() override;  // stores the leave time

    // --- settings and services
    void SetSetting();
    void SetMusic(Toggle& toggle);
    void SetSound(Toggle& toggle);
    void SetVibration(Toggle& toggle);
    void ButtonSoundPlay();
    void Vibrate() override;
    void SetBandName(Label& label);
    // The analytics reporter, created on first use and kept for the process
    // (one client per process); each run's controller points it at its own
    // engine's record, and the record is let go with the engine.
    static AnalyticsReporter& AnalyticsInstance();
    // Lets a test start over with a fresh client (beside its own save).
    static void ResetAnalyticsInstance();

    // --- rank window
    void OpenRankWindow();

    // --- rewards
    void RewardLevelComplete();
    void CollectAnswerReward();
    void CollectSponserReward();
    void CollectDonationReward();
    void CollectWellcomeBackReward();

    // --- popup ring and windows
    void popupringNotification();
    void PopupWindowopen();
    void InvokeResetPopupringNotification() override;
    void SetPopUpWindowState(const std::string& state);

    // --- quiz
    void OpenQuesitonWindow();
    void CheckAnswer(int32_t answer);

    // --- welcome-back reward
    void welcomeBackReward();

    // --- window navigation
    void OpenBandGroupWindow();
    void OpenInstrumentWindow();
    void OpenDecorationWindow();
    void OpenInfoWindow();

    // Amount text, totals variant.
    static std::string PriceToString(int32_t price);

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
    void Validate(SceneCheck& check) const override;

private:
    // The reward count-up: after 0.5 s the coin total counts up by `amount`
    // over 2 s while the counter sound plays.
    void StartRewardCountUp(int32_t amount);
    // Pays what the running count-ups have not counted yet (at quit).
    void FinishRewardCountUps();
    void StartPopupTimer();
    // Characters a band name may have: the name field's limit.
    int32_t BandNameLimit() const;

    struct RewardCountUp;
    std::vector<std::weak_ptr<RewardCountUp>> countUps_;
    WallTime leaveTimeKept_{};  // when Update last wrote the leave time

    // Points the process's reporter at this run's record (creation step).
    void RecordAnalyticsHere();

    static std::unique_ptr<AnalyticsReporter> analyticsReporter_;
    static const GameManager* analyticsRecordOwner_;  // whose engine's record the reporter writes to
    static std::mutex syncRoot;
};

}  // namespace encore

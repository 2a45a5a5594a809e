/*
 * Plays a scripted game through a headless session and files what happened as ReportData.
 * PlayReport makes a throwaway save, reads the scene file's buttons, and lets Player alternate
 * between advancing the game by up to a second and acting on what the screen then shows. Player
 * changes the game by sending driver lines through Run, and learns the results from the save's
 * counters and from fields of the running scene. The session has to be started before controls can
 * be found and closed before the save is copied. Each copy then feeds a second, short session that
 * shows the welcome-back reward after one absence.
 */
#include "app/ReportPlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "app/Headless.h"
#include "platform/base/Quoted.h"
#include "platform/draw/Widgets.h"
#include "platform/load/FieldPath.h"
#include "platform/save/Store.h"
#include "platform/sqlite/SqliteStore.h"

namespace encore {

namespace {

constexpr int32_t kFps = 60;
constexpr double kLookEvery = 1.0;  // seconds between two looks at the screen
constexpr int kTapsPerSecond = 5;
constexpr int kMostActionsPerLook = 40;  // a runaway scene cannot stall a look
// Minutes away: one hour, eight hours and a whole day.
constexpr int32_t kAbsences[] = {60, 8 * 60, 24 * 60};

// A control of the scene and the operations it calls, read from the scene file.
struct SceneButton {
    // The object names from the root down, each after a slash, as in "/Canvas/Shop/Buy". The same
    // text finds the object in the running scene and names it in a press line.
    std::string path;
    // Marks a control that closes its window; CloseWindows presses these.
    bool cancel = false;
    std::vector<std::pair<std::string, std::optional<int32_t>>> calls;  // "Class.Operation", int argument
    // Null until FindControls has run, and afterwards too when the scene has no such object or
    // button. Pressable counts null as not pressable.
    const Button* control = nullptr;                                    // in the running scene

    // The first call whose operation name ends with `suffix` (".BuyModel"...).
    const std::pair<std::string, std::optional<int32_t>>* CallEndingWith(std::string_view suffix) const
    {
        // The suffixes start with the dot, so ".BuyModel" matches "ShopModels.BuyModel" but not
        // "ShopModels.BuyUpModel". The size test also demands a class name before the dot. The
        // result points into calls and lasts as long as that list is left alone.
        for (const auto& call : calls)
            if (call.first.size() > suffix.size() && call.first.ends_with(suffix)) return &call;
        return nullptr;
    }
};

// Walks the object tree depth first, a parent before its children, and adds one entry for each
// Button component. The resulting file order matters later: where several controls would do, the
// first in this order is taken.
void CollectButtons(const nlohmann::json& object, const std::string& parent,
                    std::vector<SceneButton>& buttons)
{
    const std::string path = parent + "/" + object.value("name", "");
    for (const nlohmann::json& component : object.value("components", nlohmann::json::array())) {
        if (component.value("type", "") != "Button") continue;
        SceneButton button;
        button.path = path;
        button.cancel = component.value("cancel", false);
        for (const nlohmann::json& entry : component.value("onClick", nlohmann::json::array())) {
            if (!entry.contains("call")) continue;
            std::optional<int32_t> arg;
            // A missing or non-integer argument leaves arg empty. An empty argument equals no
            // number, so such a call matches no venue row and no quiz answer, while Buy reads it
            // as row 0.
            if (entry.contains("intArg") && entry["intArg"].is_number_integer())
                arg = entry["intArg"].get<int32_t>();
            button.calls.emplace_back(entry["call"].get<std::string>(), arg);
        }
        buttons.push_back(std::move(button));
    }
    for (const nlohmann::json& child : object.value("children", nlohmann::json::array()))
        CollectButtons(child, path, buttons);
}

// The venues' names, from the environments the venue list shows.
std::vector<std::string> VenueNames(const nlohmann::json& object)
{
    for (const nlohmann::json& component : object.value("components", nlohmann::json::array())) {
        if (component.value("type", "") != "Location") continue;
        std::vector<std::string> names;
        for (const nlohmann::json& row : component.value("listScene", nlohmann::json::array())) {
            const std::string environment = row.value("Environment", "");
            // Keeps what follows the last slash, so "Rooms/Garage" gives "Garage". Without a slash
            // rfind returns npos, and npos + 1 wraps to 0, which keeps the whole name.
            names.push_back(environment.substr(environment.rfind('/') + 1));
        }
        return names;
    }
    // An empty list counts as not found, so the search moves on to the next child.
    for (const nlohmann::json& child : object.value("children", nlohmann::json::array()))
        if (auto names = VenueNames(child); !names.empty()) return names;
    return {};
}

struct SceneControls {
    std::vector<SceneButton> buttons;
    std::vector<std::string> venues;
};

SceneControls ReadControls(const std::filesystem::path& scene)
{
    std::ifstream file(scene);
    // With exceptions turned off, a file that cannot be read or parsed gives a discarded value.
    // That is not an object, so the caller gets empty lists instead of an exception.
    const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    SceneControls controls;
    if (!document.is_object()) return controls;
    for (const nlohmann::json& object : document.value("objects", nlohmann::json::array())) {
        CollectButtons(object, "", controls.buttons);
        if (controls.venues.empty()) controls.venues = VenueNames(object);
    }
    return controls;
}

// The shop a purchase operation belongs to, in the words of the shop buttons.
std::string ShopName(std::string_view controller)
{
    // Any controller other than the two named here is filed under Stage.
    if (controller == "ShopModels") return "Band";
    if (controller == "ShopInstrument") return "Gear";
    return "Stage";
}

// The coins a price label asks for: "950" or "12k" (whole thousands).
int64_t PriceOf(std::string_view text)
{
    // Characters other than digits are skipped, so "1,250" reads as 1250; a k after a digit
    // multiplies by 1000 and ends the reading, so "12k" gives 12000. A text without digits gives
    // INT64_MAX, which BuyCheapest can never find cheaper than another price.
    int64_t value = 0;
    bool digits = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digits = true;
        } else if ((c == 'k' || c == 'K') && digits) {
            value *= 1000;
            break;
        }
    }
    return digits ? value : INT64_MAX;
}

}  // namespace

std::filesystem::path ReportTemporaryFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        // The variable is read only to name the folder in the message, because the path returned
        // along with an error is empty.
        const char* named = std::getenv("TMPDIR");
        throw ReportError(fmt::format("cannot use the temporary folder {}: {}",
                                      Quoted(named ? named : "/tmp"), error.message()));
    }
    return folder;
}

namespace {

// A new save in a folder of its own, removed with it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (ReportTemporaryFolder() / "encore-report-XXXXXX").string();
        // mkdtemp creates the folder and writes its final name over the X's, so it needs a
        // writable string, and path_ is set only after it succeeds.
        if (mkdtemp(pattern.data()) == nullptr)
            throw ReportError(fmt::format("cannot make a temporary folder: {}", std::strerror(errno)));
        path_ = pattern;
    }
    ~TemporaryFolder()
    {
        // The overload taking an error code keeps the destructor from throwing on a file that
        // cannot be removed, even while another exception is unwinding.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string LocalTimeText(WallTime instant)
{
    const LocalDateTime local = ToLocal(instant);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.year, local.month, local.day, local.hour,
                       local.minute, local.second);
}

// Shared by the played game and the visits after it, so all run with the same scene, assets, seed
// and frame rate; only the save and the clock differ.
HeadlessOptions DriverOptions(const ReportOptions& options, const std::filesystem::path& save, WallTime clock)
{
    HeadlessOptions driver;
    driver.save = save;
    driver.scene = options.scene;
    driver.assets = options.assets;
    driver.seed = options.seed;
    driver.fps = kFps;
    driver.clock = clock;
    driver.commitEachCommand = false;  // the save is thrown away after play
    return driver;
}

// The scripted player: looks at the screen as the driver shows it, and acts
// only through the driver's words, as a player would through the controls.
class Player {
public:
    // Options and session are kept by reference and must outlive the player. A null script means
    // that no driver lines are recorded.
    Player(const ReportOptions& options, HeadlessSession& session, SceneControls controls,
           std::ostream* script)
        : options_(options), session_(session), controls_(std::move(controls)), script_(script)
    {
        data_.options = options;
    }

    void Play()
    {
        // The start line comes first because the lookups below read the running scene. The pool
        // size in turn must be known before the first Advance, which divides by it.
        Run("start");
        FindControls();
        poolSize_ = static_cast<int64_t>(Look("CoinsManager.CoinsList").value("children", 0));
        // Advance counts awards modulo the pool size less one, so a pool of one would mean
        // dividing by zero.
        if (poolSize_ < 2) throw ReportError("the scene's CoinsManager.CoinsList has no coin pops");
        EnterLevel(0);
        // A first look at time zero deals with whatever the game shows on starting, before any
        // frame is played.
        LookAndAct();
        // Time is counted in whole frames, so half an hour is 1800 seconds or 108000 frames, and
        // no rounding error builds up from step to step.
        const int64_t end = std::llround(options_.hours * 3600 * kFps);
        const int64_t lookFrames = std::llround(kLookEvery * kFps);
        while (frames_ < end) {
            // The last step is cut short when less than a second remains, so play ends exactly on
            // the requested frame.
            const int64_t step = std::min(lookFrames, end - frames_);
            if (options_.player == ReportPlayer::Tapper && OnMainScreen()) {
                TapThrough(step);
            } else {
                Advance(step, false);
            }
            LookAndAct();
        }
        // Advance has already filed each whole minute; only a last, partial one is still open
        // here.
        if (frames_ % (60 * kFps) != 0) FinishMinute();
        data_.bandName = session_.store().GetString("BandName", "");
        Run("quit");
    }

    // Moves the data out, so it is to be called once, after Play.
    ReportData Take() { return std::move(data_); }

private:
    // --- talking to the driver

    std::string Run(const std::string& line)
    {
        // The line is recorded before it runs, so the script also holds a line that then fails.
        if (script_ != nullptr) *script_ << line << '\n';
        try {
            return session_.Run(line);
        } catch (const HeadlessError& error) {
            throw ReportError(error.what());
        }
    }

    const Engine& Scene() const { return *session_.engine(); }

    // Resolves the path afresh at each call, so the value is the current one. A path the scene
    // does not have ends the report with a ReportError.
    nlohmann::ordered_json Look(std::string_view path) const
    {
        try {
            return RenderTarget(ResolvePath(Scene(), path));
        } catch (const PathError& error) {
            throw ReportError(error.what());
        }
    }

    // The text field of a rendered object; a value of another shape, or one without that field,
    // reads as empty.
    std::string Text(std::string_view path) const
    {
        const nlohmann::ordered_json value = Look(path);
        return value.is_object() ? value.value("text", "") : "";
    }

    // Anything that is not a number reads as 0.
    int64_t Int(std::string_view path) const
    {
        const nlohmann::ordered_json value = Look(path);
        return value.is_number() ? value.get<int64_t>() : 0;
    }

    bool Flag(std::string_view path) const
    {
        const nlohmann::ordered_json value = Look(path);
        return value.is_boolean() && value.get<bool>();
    }

    // An image a controller field names, found once: the scene's
    // references do not change during a run.
    bool ImageOn(std::string_view path)
    {
        auto found = images_.find(path);
        if (found == images_.end()) {
            const Image* image = nullptr;
            try {
                image = dynamic_cast<const Image*>(ResolvePath(Scene(), path).component);
            } catch (const PathError&) {
                // A scene without that field has no such dot.
            }
            // A field that is missing or is no image is stored as null, so it is not looked up
            // again and its dot simply counts as unlit.
            found = images_.emplace(std::string(path), image).first;
        }
        return found->second != nullptr && found->second->enabled;
    }

    int64_t Saved(std::string_view key, int32_t fallback) const
    {
        return session_.store().GetInt(key, fallback);
    }

    bool Pressable(const SceneButton& button) const
    {
        return button.control != nullptr && button.control->Interactable();
    }

    // The scene's controls live as long as the run, so each is found once.
    void FindControls()
    {
        // The index stores pointers into controls_.buttons, so that vector must not grow, shrink
        // or be reordered after this. Buttons sharing an operation stay in file order.
        for (SceneButton& button : controls_.buttons) {
            const GameObject* const object = Scene().Find(button.path);
            button.control = object != nullptr ? object->GetComponent<Button>() : nullptr;
            for (const auto& call : button.calls) calling_[call.first].push_back(&button);
        }
    }

    // Returns the first control in file order that calls the operation and can be pressed now.
    // Null means that the screen does not offer the operation at present, which is how ActOnce
    // tells what is open.
    const SceneButton* PressableCalling(std::string_view operation) const
    {
        const auto found = calling_.find(operation);
        if (found == calling_.end()) return nullptr;
        for (const SceneButton* const button : found->second)
            if (Pressable(*button)) return button;
        return nullptr;
    }

    void Press(const SceneButton& button) { Run("press " + Quoted(button.path)); }

    static std::string Quoted(std::string_view text)
    {
        // Wraps the path in quotes and puts a backslash before each quote or backslash inside it,
        // so a name with spaces or quotes stays one argument of the press line.
        std::string quoted = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return quoted + '"';
    }

    // --- time

    // Five taps a second, each followed by a fifth of a second of play.
    void TapThrough(int64_t frames)
    {
        // 60 frames over 5 taps gives 12 frames a tap, so a full one-second step holds five taps.
        // A shorter last step still begins each piece with a tap: 30 frames play as 12, 12 and 6,
        // with three taps.
        const int64_t tapFrames = kFps / kTapsPerSecond;
        while (frames > 0) {
            const int64_t step = std::min(tapFrames, frames);
            Run("tap");
            Advance(step, true);
            frames -= step;
        }
    }

    // Plays `frames` frames and files what came in by its source: the coin
    // pops counted through the pool's cursor are the income tick's and the
    // tap's awards, the fans gained bought their tickets, and what remains
    // of the change came from rewards counting up.
    void Advance(int64_t frames, bool tapped)
    {
        const int64_t coinsBefore = Saved("TotalCoins", 0);
        const int64_t fansBefore = Saved("TotalFans", 0);
        // Both prices are read before the frames run and applied to the whole step. The player's
        // own presses fall between steps, so a purchase does not change the price halfway through
        // one. The fallbacks serve while the save has no such key.
        const int64_t awardPrice = Saved("Coins", 10);
        const int64_t ticketPrice = Saved("TicketPrice", 50);
        const int64_t cursorBefore = Int("CoinsManager.coinIndex");
        const bool tapping = options_.player == ReportPlayer::Tapper;
        const bool pendingBefore = tapping && Flag("CoinsManager.isTouchDown");

        // The driver takes seconds, so a tap's 12 frames are sent as 0.2.
        Run(fmt::format("advance {}", static_cast<double>(frames) / kFps));
        frames_ += frames;

        const int64_t cycle = poolSize_ - 1;
        // The cursor wraps, so its difference is brought back into the range from 0 to cycle - 1.
        // With a pool of 11 the cycle is 10, and a cursor going from 8 to 1 gives -7, then 3
        // awards. The count holds only while a step brings fewer awards than one cycle, which is
        // why steps must stay short.
        const int64_t awards = ((Int("CoinsManager.coinIndex") - cursorBefore) % cycle + cycle) % cycle;
        const bool pendingAfter = tapping && Flag("CoinsManager.isTouchDown");
        // A press waiting for its award ends in exactly one award; a tap made
        // while one waits is ignored.
        const int64_t tapAwards = ((pendingBefore || tapped) && !pendingAfter && awards > 0) ? 1 : 0;
        const int64_t fansGained = Saved("TotalFans", 0) - fansBefore;
        const int64_t change = Saved("TotalCoins", 0) - coinsBefore;

        ReportMinute& minute = CurrentMinute();
        const int64_t income = (awards - tapAwards) * awardPrice;
        const int64_t taps = tapAwards * awardPrice;
        const int64_t tickets = fansGained * ticketPrice;
        minute.income += income;
        minute.taps += taps;
        minute.tickets += tickets;
        // What the known sources do not explain is taken as rewards. With 4 awards of 10, one of
        // them a tap's, and 2 new fans at 50, income is 30, taps 10 and tickets 100; if the total
        // rose by 190, rewards get 50. Purchases do not disturb this, since Buy runs outside the
        // measured step.
        minute.rewards += change - income - taps - tickets;
        // Full steps of 60 frames and tap steps of 12 both divide the 3600 frames of a minute, so
        // the count lands exactly on each boundary. A step length that does not divide it would
        // skip boundaries and leave minutes open.
        if (frames_ % (60 * kFps) == 0) FinishMinute();
    }

    // The minute in progress: what happens between its start and its end,
    // purchases made right at its end included.
    ReportMinute& CurrentMinute() { return open_; }

    // Closes the minute in progress with the counters as they stand, and
    // opens the next.
    void FinishMinute()
    {
        open_.coins = Saved("TotalCoins", 0);
        open_.fans = Saved("TotalFans", 0);
        // The save counts levels from 0, the report from 1.
        open_.level = static_cast<int32_t>(Saved("CurrentLevel", 0)) + 1;
        data_.minutes.push_back(open_);
        const int32_t next = open_.minute + 1;
        open_ = ReportMinute{};
        open_.minute = next;
    }

    double Seconds() const { return static_cast<double>(frames_) / kFps; }

    // --- looking and acting

    bool OnMainScreen() const { return session_.store().GetString("IsPopUpWindowShow", "No") == "No"; }

    void LookAndAct()
    {
        // Acts until nothing is left to do, since one press may bring up the next window, but
        // stops at the limit.
        for (int i = 0; i < kMostActionsPerLook; ++i)
            if (!ActOnce()) break;
        // The level is compared after the actions, so a new level's venue check waits for the next
        // look. If the level rose by several at once, only the last one gets an entry.
        const int32_t level = static_cast<int32_t>(Saved("CurrentLevel", 0));
        if (level != level_) EnterLevel(level);
    }

    // One thing a player does on seeing the screen; false when nothing is left.
    bool ActOnce()
    {
        // The order is a priority: windows waiting for an answer come first, then offers, and
        // spending last. Each call presses for one thing and returns, so the next one judges the
        // changed screen anew.
        for (std::string_view operation : {"GameManager.SetBandName", "GameManager.CollectWellcomeBackReward",
                                           "GameManager.RewardLevelComplete"}) {
            if (const SceneButton* button = PressableCalling(operation)) {
                Press(*button);
                return true;
            }
        }
        // The prize button shows that the quiz was answered right, so the right answer is counted
        // here and not when AnswerQuiz presses one.
        if (const SceneButton* prize = PressableCalling("GameManager.CollectAnswerReward")) {
            Press(*prize);
            ++data_.offers.taken;
            ++data_.offers.answeredRight;
            return true;
        }
        if (AnswerQuiz()) return true;
        for (std::string_view operation :
             {"GameManager.CollectSponserReward", "GameManager.CollectDonationReward"}) {
            if (const SceneButton* collect = PressableCalling(operation)) {
                Press(*collect);
                ++data_.offers.taken;
                return true;
            }
        }
        if (const SceneButton* ring = PressableCalling("GameManager.PopupWindowopen")) {
            // The offer counts as having come when its ring is pressed; its reward is counted as
            // taken on a later pass, when a collect button can be pressed.
            ++data_.offers.came;
            Press(*ring);
            return true;
        }
        // A passive player collects what is offered but buys nothing and does not move to another
        // venue.
        if (options_.player == ReportPlayer::Passive) return false;
        // Looked for ahead of the main-screen test, which would otherwise return before a
        // confirmation shown in a window could be pressed.
        for (std::string_view operation :
             {"ShopModels.InstantiatenewModel", "ShopInstrument.InstantiatenewModel"}) {
            if (const SceneButton* confirm = PressableCalling(operation)) {
                Press(*confirm);
                return true;
            }
        }
        if (!OnMainScreen()) return false;
        // Moving on comes before shopping, so a new level's venue is tried before coins are spent
        // in that look.
        if (MoveToNextVenue()) return true;
        return BuyCheapest();
    }

    // Finds the question shown among the scene's questions and presses the
    // answer its list marks right.
    bool AnswerQuiz()
    {
        // Gathers the answers that can be pressed now; none means that no quiz is on screen.
        std::vector<const SceneButton*> answers;
        if (const auto found = calling_.find("GameManager.CheckAnswer"); found != calling_.end())
            for (const SceneButton* const button : found->second)
                if (Pressable(*button)) answers.push_back(button);
        if (answers.empty()) return false;
        ++data_.offers.came;
        ++data_.offers.quizzes;
        const std::string question = Text("GameManager.question.textQuestion");
        const int64_t count = Look("GameManager.question.strQuestion").value("length", 0);
        for (int64_t q = 0; q < count; ++q) {
            if (Look(fmt::format("GameManager.question.strQuestion[{}]", q)) != question) continue;
            // The stored number is matched against the buttons' integer arguments, not their
            // positions: if it is 2, the button calling CheckAnswer with 2 is pressed. When no
            // shown button carries it, the search goes on to later questions with the same text.
            const int64_t right = Int(fmt::format("GameManager.question.CorrenctAns[{}]", q));
            for (const SceneButton* answer : answers) {
                for (const auto& [call, arg] : answer->calls) {
                    if (call == "GameManager.CheckAnswer" && arg == right) {
                        Press(*answer);
                        return true;
                    }
                }
            }
        }
        // A question the player cannot place: it guesses the first answer.
        Press(*answers.front());
        return true;
    }

    // The level before ends at the very second the new one begins, while the last level reached
    // keeps left empty. Clearing the venue flag allows one new try at moving.
    void EnterLevel(int32_t level)
    {
        if (!data_.levels.empty()) data_.levels.back().left = Seconds();
        data_.levels.push_back({level + 1, Seconds(), std::nullopt});
        level_ = level;
        venueChecked_ = false;
    }

    // Once per level: opens the venue list and goes to the next venue when
    // its go button is there.
    bool MoveToNextVenue()
    {
        if (venueChecked_) return false;
        // Set before anything is tried, so a list that cannot be opened or has no button for the
        // next venue is not tried again until the level changes.
        venueChecked_ = true;
        const SceneButton* const list = PressableCalling("Location.OpenList");
        if (list == nullptr) return false;
        Press(*list);
        const std::string scene = session_.store().GetString("CurrentScene", "Scene_1");
        // The scene's number counts from 1, so taken as a 0-based row it already points one
        // further: "Scene_3" gives row 3, the fourth venue.
        const int32_t next =
            scene.starts_with("Scene_") ? std::atoi(scene.c_str() + 6) : 1;  // 0-based row of the next
        for (const SceneButton& button : controls_.buttons) {
            const auto* go = button.CallEndingWith(".GoButton");
            if (go == nullptr || go->second != next || !Pressable(button)) continue;
            Press(button);
            // A row beyond the names read from the scene file gets a made-up name counted from 1,
            // so row 3 becomes "venue 4".
            const std::string name = static_cast<size_t>(next) < controls_.venues.size()
                                         ? controls_.venues[next]
                                         : fmt::format("venue {}", next + 1);
            data_.venues.push_back({Seconds(), name});
            CloseWindows();
            return true;
        }
        CloseWindows();
        return false;
    }

    // A control together with the button that opens its shop, because the shop is closed again
    // before the choice is made. The pointers refer to entries of controls_.buttons.
    struct Candidate {
        const SceneButton* opener = nullptr;
        const SceneButton* button = nullptr;
        int64_t price = INT64_MAX;
    };

    // Opens each shop whose dot is lit, notes the cheapest control it may
    // press there, and buys the cheapest of all.
    bool BuyCheapest()
    {
        static constexpr std::pair<std::string_view, std::string_view> kShops[] = {
            {"CoinsManager.notificationBandGroup", "GameManager.OpenBandGroupWindow"},
            {"CoinsManager.notificationInstrument", "GameManager.OpenInstrumentWindow"},
            {"CoinsManager.notificationSceneProbs", "GameManager.OpenDecorationWindow"},
        };
        Candidate best;
        for (const auto& [dot, opening] : kShops) {
            if (!ImageOn(dot)) continue;
            const SceneButton* const opener = PressableCalling(opening);
            if (opener == nullptr) continue;
            Press(*opener);
            for (const SceneButton& button : controls_.buttons) {
                if (!button.CallEndingWith(".BuyModel") && !button.CallEndingWith(".BuyUpModel")) continue;
                if (!Pressable(button)) continue;
                const int64_t price = PriceOf(PriceLabel(button));
                // The comparison is strict, so the first of two equal prices wins and a label
                // without a readable price is not chosen.
                if (price < best.price) best = {opener, &button, price};
            }
            CloseWindows();
        }
        if (best.button == nullptr) return false;
        // The survey closed each shop it visited, so the chosen one is opened again before its
        // control is pressed.
        Press(*best.opener);
        Buy(*best.button);
        CloseWindows();
        return true;
    }

    // The text of the first label on the control or below it.
    std::string PriceLabel(const SceneButton& button) const
    {
        // Searches level by level, so a label on the control itself beats one on a child, and a
        // child's beats a grandchild's. A control or label that is not found gives an empty text,
        // which PriceOf turns into the highest price.
        const GameObject* const object = Scene().Find(button.path);
        if (object == nullptr) return {};
        std::vector<const GameObject*> open{object};
        while (!open.empty()) {
            const GameObject* const next = open.front();
            open.erase(open.begin());
            if (const Label* label = next->GetComponent<Label>()) return label->text;
            for (const auto& child : next->children()) open.push_back(child.get());
        }
        return {};
    }

    // The button must call an operation ending in ".BuyModel" or ".BuyUpModel", as BuyCheapest
    // makes sure; otherwise call would be null below. The upgrade is looked for first and wins if
    // a control has both.
    void Buy(const SceneButton& button)
    {
        const auto* call = button.CallEndingWith(".BuyUpModel");
        const bool upgrade = call != nullptr;
        if (!upgrade) call = button.CallEndingWith(".BuyModel");
        const std::string controller = call->first.substr(0, call->first.find('.'));
        const int32_t row = call->second.value_or(0);
        // The controller and row come from the call itself: "ShopModels.BuyModel" with 3 reads
        // ShopModels.modelInfo[3].name.
        const std::string item =
            Look(fmt::format("{}.modelInfo[{}].name", controller, row)).get<std::string>();
        const int64_t coinsBefore = Saved("TotalCoins", 0);
        Press(button);
        ReportPurchase purchase;
        purchase.seconds = Seconds();
        purchase.shop = ShopName(controller);
        purchase.item = item;
        purchase.action = upgrade ? "upgraded" : "bought";
        // The price is what the total lost across the press, not what the label said, so the
        // record agrees with the save even where the label is rounded.
        purchase.price = coinsBefore - Saved("TotalCoins", 0);
        // The key is the item's name followed by a fixed ending, so "Drum" is looked up as
        // "DrumLevelNumberModel". An item without that key reports level 0.
        purchase.levelAfter = static_cast<int32_t>(Saved(item + "LevelNumberModel", 0));
        CurrentMinute().purchases += purchase.price;
        data_.purchases.push_back(std::move(purchase));
    }

    // Presses the close control of every window still open.
    void CloseWindows()
    {
        for (int i = 0; i < kMostActionsPerLook; ++i) {
            // Searches again after each press, because closing one window can change which other
            // controls may be pressed. The limit ends the loop if a close control stays pressable.
            const auto open = std::find_if(controls_.buttons.begin(), controls_.buttons.end(),
                                           [&](const SceneButton& b) { return b.cancel && Pressable(b); });
            if (open == controls_.buttons.end()) return;
            Press(*open);
        }
    }

    const ReportOptions& options_;
    HeadlessSession& session_;
    SceneControls controls_;
    std::ostream* script_;
    ReportData data_;
    ReportMinute open_{.minute = 1};
    // Operation name to the buttons that call it. The transparent comparison allows lookups by
    // string_view without building a string.
    std::map<std::string, std::vector<const SceneButton*>, std::less<>> calling_;
    std::map<std::string, const Image*, std::less<>> images_;
    // Frames played so far, the only clock of the player: seconds, minute ends and the end of play
    // are all worked out from it.
    int64_t frames_ = 0;
    int64_t poolSize_ = 0;
    int32_t level_ = 0;
    bool venueChecked_ = false;
};

// SQLite may keep committed changes in the -wal file beside the database, so copying the main file
// alone could lose the latest ones. Side files that do not exist are skipped.
void CopySave(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    for (const char* side : {"-wal", "-shm", "-recent"}) {
        const std::filesystem::path sideFile = from.string() + side;
        if (std::filesystem::exists(sideFile))
            std::filesystem::copy_file(sideFile, to.string() + side,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

// What the game offers when the player comes back after `minutes` away
// from the end of play, each on a copy of the save.
std::optional<int64_t> WelcomeBackAfter(const ReportOptions& options, const std::filesystem::path& save,
                                        WallTime left, int32_t minutes, const std::filesystem::path& folder)
{
    // Each absence gets a copy named after its minutes, such as away-60.db, so one visit cannot
    // alter the save that the next starts from.
    const std::filesystem::path copy = folder / fmt::format("away-{}.db", minutes);
    CopySave(save, copy);
    // The new session's clock starts at the end of play plus the absence, so the time away passes
    // without being played.
    HeadlessSession session(DriverOptions(options, copy, left + std::chrono::minutes(minutes)));
    session.Run("start");
    const nlohmann::ordered_json window =
        RenderTarget(ResolvePath(*session.engine(), "GameManager.panalWellcomeback"));
    std::optional<int64_t> reward;
    // The window counts only when it is really showing, which depends on its parents too;
    // otherwise reward stays empty, which the report tells apart from a reward of 0.
    if (window.is_object() && window.value("activeInHierarchy", false)) {
        const nlohmann::ordered_json label =
            RenderTarget(ResolvePath(*session.engine(), "GameManager.textWellcomeBackReward"));
        reward = PriceOf(label.is_object() ? label.value("text", "") : "");
    }
    session.Run("quit");
    return reward;
}

}  // namespace

ReportData PlayReport(const ReportOptions& options)
{
    // Declared before the sessions, so it is destroyed after them and the folder is removed only
    // once they are gone.
    const TemporaryFolder folder;
    const std::filesystem::path save = folder.path() / "save.db";
    std::ofstream script;
    if (!options.script.empty()) {
        script.open(options.script.string() + ".part");
        if (!script) throw ReportError(fmt::format("cannot write {}", options.script.string()));
        // The first line records the seed, frame rate and local starting time, the settings that
        // the recorded lines were played with.
        script << fmt::format("# encore headless --seed {} --fps {} --clock {}\n", options.seed, kFps,
                              LocalTimeText(options.clock));
    }
    ReportData data;
    try {
        HeadlessSession session(DriverOptions(options, save, options.clock));
        Player player(options, session, ReadControls(options.scene), script.is_open() ? &script : nullptr);
        player.Play();
        // The copies below are made from the files on disk, so the session that writes them is
        // closed first.
        session.Close();
        data = player.Take();
        // The moment play ended, rounded to a whole second: 1.5 hours adds 5400 seconds to the
        // starting clock.
        const WallTime left = options.clock + std::chrono::seconds(std::llround(options.hours * 3600));
        for (const int32_t minutes : kAbsences)
            data.welcomeBack.push_back(
                {minutes, WelcomeBackAfter(options, save, left, minutes, folder.path())});
    } catch (const SaveError& error) {
        throw ReportError(error.what());
    } catch (const HeadlessError& error) {
        throw ReportError(error.what());
    }
    if (script.is_open()) {
        script.close();
        std::error_code failed;
        // Closing first flushes the text, so a failed last write shows in the stream's state. The
        // rename is tried only if that state is good, and the comma expression then yields the
        // rename's own error.
        if (!script ||
            (std::filesystem::rename(options.script.string() + ".part", options.script, failed), failed))
            throw ReportError(fmt::format("cannot write {}", options.script.string()));
    }
    return data;
}

}  // namespace encore

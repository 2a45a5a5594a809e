// Passing over quiet frames changes nothing anyone can see: the same long
// scripts played frame by frame and fast-forwarded leave the same save, the
// same answers and the same events after every command.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/FrameStepper.h"
#include "support/RunEncore.h"
#include "support/SceneRig.h"

namespace encore {
namespace {

using test::RunEncore;
using test::RunResult;
using test::TempDir;

// The default scene's shops: the button that opens each, its window, its rows.
struct Shop {
    const char* button;
    const char* window;
    int rows;
    bool upgrades;
};
constexpr Shop kShops[] = {{"/Canvas/BandButton", "/Canvas/BandShop", 5, true},
                           {"/Canvas/GearButton", "/Canvas/GearShop", 5, true},
                           {"/Canvas/DecorButton", "/Canvas/DecorShop1", 6, false},
                           {"/Canvas/DecorButton", "/Canvas/DecorShop2", 6, false}};

// The presses of every row's buy (and upgrade) control of an open shop.
std::string PressEveryRow(const Shop& shop)
{
    std::string lines;
    for (int row = 1; row <= shop.rows; ++row) {
        const std::string at = std::string(shop.window) + "/Panel/Rows/Row" + std::to_string(row);
        lines += "press " + at + "/Buy\n";
        if (shop.upgrades) lines += "press " + at + "/Upgrade\n";
    }
    return lines;
}

// A player's long session on the default scene, drawn from `seed`: idle
// stretches from a frame to half an hour, taps, every popup answered or let
// go, shop rounds, venue switches, quits with time away, the clock moved,
// the save written from outside. After each command the whole save and a
// few of the fields a tester reads.
std::string LongSession(uint32_t seed, int commands)
{
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    const std::vector<std::string> watched = {
        "GameManager.gameplay.textLevelNumber",
        "/Canvas/QuizWindow",
        "/Canvas/PopupRing",
        "/Canvas/HudTop/LevelUp",
        "/Canvas/CoinPops/Pop1",
        "/Canvas/CoinPops/Pop2",
        "/Venues/Garage/StageLights",
        "/Venues/Arena/Beams",
        "/Canvas/SponsorWindow",
        "/Canvas/WelcomeBackWindow",
        "/Canvas/BundleCoins",
        "GameManager.gameplay.imageLevelBar",
        "CoinsManager.textTotalCoins",
        "CoinsManager.isTouchDown",
        "GameManager.ringPopupBar",
        "UvScroll.rend",
    };
    const std::vector<std::string> presses = {
        "/Canvas/PopupRing",
        "/Canvas/SponsorWindow/Panel/Collect",
        "/Canvas/DonationWindow/Panel/Collect",
        "/Canvas/PrizeWindow/Panel/Collect",
        "/Canvas/QuizWindow/Panel/Answer1",
        "/Canvas/QuizWindow/Panel/Answer2",
        "/Canvas/QuizWindow/Panel/Close",
        "/Canvas/HudTop/LevelUp",
        "/Canvas/WelcomeBackWindow/Panel/Collect",
        "/Canvas/BandCongrats/Panel/Confirm",
        "/Canvas/GearCongrats/Panel/Confirm",
    };

    std::string script = "start\nadvance 1\npress /Canvas/BandNamePanel/Panel/Confirm\n";
    const auto line = [&](const std::string& text) { script += text + '\n'; };
    for (int i = 0; i < commands; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        if (kind < 35) {
            line("advance " + pick({"0", "0.01", "0.37", "1", "1.5", "2.25", "6", "7.3", "20", "31", "60",
                                    "125.5", "600"}));
        } else if (kind < 50) {
            line("tap");
            line("advance " + pick({"0.02", "0.5", "1", "3"}));
        } else if (kind < 70) {
            line("press " + pick(presses));
        } else if (kind < 80) {
            const Shop& shop = kShops[std::uniform_int_distribution<size_t>(0, 3)(random)];
            line(std::string("press ") + shop.button);
            script += PressEveryRow(shop);
            line("advance 0.5");
            line(std::string("press ") + shop.window + "/Panel/Close");
        } else if (kind < 85) {
            line("press /Canvas/VenueButton");
            line("press /Canvas/VenueWindow/Panel/Venue" + pick({"1", "2"}) + "/Go");
            line("press /Canvas/VenueWindow/Panel/Close");
        } else if (kind < 90) {
            line("quit");
            line("clock +" + pick({"0.5", "30", "61", "600", "3000"}));
            line("start");
        } else if (kind < 93) {
            line("pref set TotalCoins int " + pick({"100000", "5000000", "2147000000"}));
        } else if (kind < 96) {
            line("events");
        } else {
            line("clock +" + pick({"1", "90"}));
        }
        line("pref dump");
        for (int g = 0; g < 3; ++g) line("get " + pick(watched));
    }
    line("events");
    line("quit");
    line("pref dump");
    return script;
}

struct Session {
    uint32_t seed;
    int fps;
    int commands;
};

// Plays `script` on the default scene at `fps` both ways and checks that
// every answer is the same; `printed` gets what frame by frame printed.
void ExpectSameBothWays(const std::string& script, int fps, const char* clock, std::string* printed = nullptr)
{
    const auto play = [&](const std::vector<std::string>& stepping) {
        const TempDir dir;
        std::vector<std::string> args = {"headless",
                                         "--save",
                                         (dir / "save.db").string(),
                                         "--scene",
                                         ENCORE_SOURCE_ASSETS "/scene.json",
                                         "--assets",
                                         ENCORE_SOURCE_ASSETS,
                                         "--fps",
                                         std::to_string(fps),
                                         "--clock",
                                         clock};
        args.insert(args.end(), stepping.begin(), stepping.end());
        return RunEncore(dir, args, script);
    };
    const RunResult skipping = play({});
    const RunResult stepping = play({"--frame-by-frame"});
    ASSERT_EQ(stepping.status, 0) << stepping.err;
    ASSERT_EQ(skipping.status, 0) << skipping.err;

    // Line by line, so that a difference names the answer it is in.
    const std::vector<std::string> expected = stepping.OutLines();
    const std::vector<std::string> actual = skipping.OutLines();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "answer " << i + 1;
    if (printed != nullptr) *printed = stepping.out;
}

TEST(FastForward, LongSessionsEndAsFrameByFrame)
{
    const Session sessions[] = {{1, 60, 100}, {2, 30, 80}, {3, 7, 80}, {4, 144, 40}};
    for (const Session& session : sessions) {
        SCOPED_TRACE(::testing::Message() << "seed " << session.seed << " at " << session.fps << " fps");
        std::string printed;
        ExpectSameBothWays(LongSession(session.seed, session.commands), session.fps, "2026-03-14T12:00:00",
                           &printed);
        EXPECT_THAT(printed, ::testing::HasSubstr(R"("value":{"text")")) << "the script reads labels";
    }
}

// What a tester reads of a running game: the save, the coin label, the
// shops' dots, a price, what was recorded.
const char* const kLookAround =
    "pref dump\n"
    "get CoinsManager.textTotalCoins\n"
    "get /Canvas/BandButton/Dot\n"
    "get /Canvas/GearButton/Dot\n"
    "get /Canvas/DecorButton/Dot\n"
    "get /Canvas/GearShop/Panel/Rows/Row5/Upgrade\n"
    "events\n";

// A save with everything bought (coins enough, a high level, both venues),
// then hours of idle income, long and short advances, a tap, coins set just
// under the dearest prices.
TEST(FastForward, ASettledSavesHoursEndAsFrameByFrame)
{
    std::string script =
        "pref set CurrentLevel int 9\nstart\nadvance 1\npress /Canvas/BandNamePanel/Panel/Confirm\n";
    const auto line = [&](const std::string& text) { script += text + '\n'; };
    for (int round = 0; round < 64; ++round) {
        line("advance 20");
        line("press /Canvas/HudTop/LevelUp");
        line("pref set TotalCoins int 2000000000");
        for (const Shop& shop : kShops) {
            line(std::string("press ") + shop.button);
            script += PressEveryRow(shop);
            line("press /Canvas/BandCongrats/Panel/Confirm");
            line("press /Canvas/GearCongrats/Panel/Confirm");
            line(std::string("press ") + shop.window + "/Panel/Close");
        }
        if (round == 20 || round == 63)
            line(std::string("press /Canvas/VenueButton\npress /Canvas/VenueWindow/Panel/Venue") +
                 (round == 20 ? "2" : "1") + "/Go\npress /Canvas/VenueWindow/Panel/Close");
    }
    script += kLookAround;
    for (const char* const stretch : {"3600", "1", "0.5", "7200", "61.5", "3600"}) {
        line(std::string("advance ") + stretch);
        script += kLookAround;
    }
    line("pref set TotalCoins int 24990");
    line("tap");
    line("advance 600");
    script += kLookAround;
    line("quit");
    line("pref dump");
    ExpectSameBothWays(script, 60, "2026-01-05T10:00:00");
}

// Three hours as the report's buyer plays them through the driver (offers
// taken, everything bought as it comes within reach), read every few
// hundred commands.
TEST(FastForward, APlayedDayThroughTheDriverEndsAsFrameByFrame)
{
    const TempDir sandbox;
    const RunResult report =
        RunEncore(sandbox,
                  {"report", "--hours", "3", "--player", "buyer", "--out", (sandbox / "page.html").string(),
                   "--script", (sandbox / "run.txt").string(), "--clock", "2026-01-05T10:00:00"},
                  "", {}, ENCORE_BINARY);
    ASSERT_EQ(report.status, 0) << report.err;
    std::istringstream played(test::ReadFile(sandbox / "run.txt"));
    std::string script;
    int commands = 0;
    for (std::string line; std::getline(played, line);) {
        if (line == "quit") script += kLookAround;
        script += line + '\n';
        if (++commands % 300 == 0) script += kLookAround;
    }
    EXPECT_GT(commands, 10000) << "the buyer plays through the driver";
    ExpectSameBothWays(script, 60, "2026-01-05T10:00:00");
}

// --- the stepper itself -------------------------------------------------------------

using testing::AddComponent;
using testing::AddObject;
using testing::Journal;
using testing::SceneRig;

// Something happens every 0.75 s, a preset runs 0.5 s of each period, a
// texture scrolls all the while.
class Metronome : public ComponentOf<Metronome> {
public:
    static constexpr std::string_view kType = "Metronome";
    Journal* journal = nullptr;
    TweenPreset* pop = nullptr;
    void Start() override { engine().scheduler().InvokeRepeating(*this, "Beat", 0.75, 0.75); }
    void DeclareOperations(OperationTable& table) override { table.Add("Beat", &Metronome::Beat); }
    void Beat()
    {
        pop->gameObject().SetActive(true);
        pop->Restart();
        journal->push_back("beat at " + std::to_string(engine().time()) + " alpha " +
                           std::to_string(pop->gameObject().alpha));
    }
};

Journal PlayMetronome(Stepping stepping, int64_t& framesRun)
{
    Journal journal;
    SceneRig rig;
    GameObject& popObject = AddObject(rig.root(), "Pop");
    TweenPreset& pop = AddComponent<TweenPreset>(popObject);
    pop.kind = "fade";
    pop.from = 1;
    pop.to = 0;
    pop.duration = 0.5f;
    pop.hideOnComplete = true;
    Metronome& metronome = AddComponent<Metronome>(AddObject(rig.root(), "Metronome"));
    metronome.journal = &journal;
    metronome.pop = &pop;
    rig.Begin();

    FrameStepper stepper(rig.engine, FrameRate{60}, stepping);
    for (const int64_t frames : {1, 44, 1, 200, 3600}) {
        stepper.Advance(frames);
        journal.push_back("after " + std::to_string(stepper.frames()) + " alpha " +
                          std::to_string(popObject.alpha) + (popObject.activeSelf() ? " shown" : " hidden"));
    }
    framesRun = stepper.framesRun();
    return journal;
}

TEST(FrameStepper, PassesOverQuietFramesWithTheSameOutcome)
{
    int64_t everyFrame = 0, skipping = 0;
    const Journal expected = PlayMetronome(Stepping::EveryFrame, everyFrame);
    const Journal actual = PlayMetronome(Stepping::SkipQuietFrames, skipping);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(everyFrame, 3846);
    // A beat, the end of its fade, and the last frame of each advance.
    EXPECT_LT(skipping, everyFrame / 10) << "quiet frames are passed over";
}

// A guess of where a condition begins to hold only spares the search: right,
// a frame off either way or far off, the answer is the same.
TEST(FrameRate, AGuessedFirstFrameGivesTheSameCountAsTheSearch)
{
    const FrameRate rate{60};
    const int64_t next = 100, limit = 50;
    for (const int64_t holdsFrom :
         {int64_t{0}, next, next + 1, next + 17, next + limit - 1, next + limit, int64_t{1000}}) {
        const auto reached = [&](int64_t frame) { return frame >= holdsFrom; };
        const int64_t expected = rate.FramesBefore(next, limit, reached);
        for (const double guess :
             {-5.0, 0.0, 1.0, 99.0, 100.0, 116.0, 117.0, 118.0, 149.0, 150.0, 151.0, 1e9}) {
            SCOPED_TRACE(::testing::Message() << "holds from " << holdsFrom << ", guessed " << guess);
            EXPECT_EQ(rate.FramesBefore(next, limit, reached, guess / rate.fps), expected);
        }
    }
}

}  // namespace
}  // namespace encore

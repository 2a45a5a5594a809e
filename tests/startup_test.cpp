// The start of a run: first run and later runs, the popup timer, the leave
// time, and the start-of-run report.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/GameManager.h"
#include "tests/support/GameFixture.h"

namespace encore {
namespace {

using testing::CoreScene;
using testing::GameFixture;

// Most tests here launch the core scene in a GameFixture, step frames or press buttons, and then
// read back labels, saved keys and recorded events. Launching, quitting and launching again on one
// fixture plays a later run over the same save. The analytics reporter belongs to the process and
// outlives a fixture, so tests that need it created afresh reset it first. Tests that check the
// leave time start from this fixed noon, so that the expected stamps can be worked out exactly.
const WallTime kStart = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours{12};

// Gives an instant as the decimal text the game saves under OfflineTimer, so that a test can
// compare the saved string directly.
std::string StampAt(WallTime instant)
{
    return std::to_string(EncodeDateValue(instant));
}

bool QuestionOffered(const GameFixture& game)
{
    return game.Shown("/Canvas/Question");
}

TEST(StartUp, FirstRunNamesTheBandAndOffersNothingUntilTheNameIsConfirmed)
{
    GameFixture game(RuntimePlatform::Other, kStart);
    game.Launch(CoreScene());

    EXPECT_EQ(game.Text("/Canvas/BandName"), "DORE STAR");
    EXPECT_EQ(game.Text("/Canvas/Level"), "Level: 1");
    EXPECT_TRUE(game.Shown("/Canvas/BandPanel"));
    EXPECT_EQ(game.store.GetString("BandName", ""), "DORE STAR");
    // Written before the welcome-back check, which therefore finds no absence.
    EXPECT_EQ(game.store.GetString("OfflineTimer", ""), StampAt(kStart));
    EXPECT_FALSE(game.Shown("/Canvas/WelcomeBack"));
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No");

    // One second past the 30 s at which an offer would otherwise come: while the name panel waits,
    // neither the question nor the ring appears and popupIndex stays at 0.
    game.Run(31);
    EXPECT_FALSE(QuestionOffered(game));
    EXPECT_FALSE(game.Shown("/Canvas/PopupRing"));
    EXPECT_EQ(game.store.GetInt("popupIndex", 0), 0);

    game.Widget<Label>("/Canvas/BandPanel/NameEntry").text = "The Loud Ones";
    game.Press("/Canvas/BandPanel/Confirm");
    EXPECT_EQ(game.store.GetString("BandName", ""), "The Loud Ones");
    EXPECT_FALSE(game.Shown("/Canvas/BandPanel"));
    EXPECT_EQ(game.Text("/Canvas/BandName"), "The Loud Ones") << "the main screen shows the new name at once";

    // The 31 s spent before the name was confirmed count for nothing: the offer is still absent at
    // 29.5 s after the press and there at 30 s.
    game.Run(29.5);
    EXPECT_FALSE(QuestionOffered(game));
    game.Run(0.5);
    EXPECT_TRUE(QuestionOffered(game)) << "the first offer comes 30 s after the name";
}

TEST(StartUp, AnEmptyBandNameIsStoredAsTyped)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Widget<Label>("/Canvas/BandPanel/NameEntry").text = "";
    game.Press("/Canvas/BandPanel/Confirm");
    EXPECT_TRUE(game.store.HasKey("BandName"));
    // The fallback differs from the empty string, so a missing key could not pass for a stored
    // empty name.
    EXPECT_EQ(game.store.GetString("BandName", "absent"), "");
}

TEST(StartUp, AStartAfterAnUnconfirmedFirstRunTakesTheNormalPath)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(5);
    game.Quit();

    game.Launch(CoreScene());
    EXPECT_FALSE(game.Shown("/Canvas/BandPanel"));
    EXPECT_EQ(game.Text("/Canvas/BandName"), "DORE STAR");
    // Had the 5 s of the first run counted, the offer would have come 25 s into this one; its
    // absence at 29.5 s shows that the timer starts afresh with each launch.
    game.Run(29.5);
    EXPECT_FALSE(QuestionOffered(game));
    game.Run(0.5);
    EXPECT_TRUE(QuestionOffered(game)) << "the popup timer first fires 30 s after creation";
}

TEST(StartUp, EveryStartShowsTheSavedNameAndLevelAndClosesThePopupState)
{
    GameFixture game;
    game.store.SetString("BandName", "Night Owls");
    // The saved level counts from 0 and the label from 1, so 6 is shown as "Level: 7".
    game.store.SetInt("CurrentLevel", 6);
    // Stands for a run that ended with a popup open; the launch must put it back to "No".
    game.store.SetString("IsPopUpWindowShow", "Yes");
    game.Launch(CoreScene());

    EXPECT_EQ(game.Text("/Canvas/BandName"), "Night Owls");
    EXPECT_EQ(game.Text("/Canvas/Level"), "Level: 7");
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No");
    EXPECT_FALSE(game.Shown("/Canvas/BandPanel"));
}

// A killed game never runs its quit steps: the frames keep the leave time
// current instead, at most once a second.
TEST(StartUp, FramesKeepTheLeaveTimeWithinASecondAndTheQuitStoresItExactly)
{
    // Passes the expected instants through the same encoding as the saved value, so both sides are
    // compared in the same unit and precision.
    const auto ticks = [](WallTime instant) { return *ParseDateValue(StampAt(instant)); };
    GameFixture game(RuntimePlatform::Other, kStart);
    game.Launch(CoreScene());
    int changes = 0;
    std::string last = game.store.GetString("OfflineTimer", "");
    // 5400 frames at 60 a second make 90 s of play.
    for (int frame = 0; frame < 90 * 60; ++frame) {
        game.Frames(1);
        const std::string now = game.store.GetString("OfflineTimer", "");
        changes += now != last ? 1 : 0;
        last = now;
    }
    const std::optional<int64_t> kept = ParseDateValue(last);
    ASSERT_TRUE(kept.has_value()) << last;
    // The last write made by a frame may be up to a second old, so after 90 s the kept time lies
    // between 89 s and 90 s.
    EXPECT_GE(*kept, ticks(kStart + std::chrono::seconds{89}));
    EXPECT_LE(*kept, ticks(kStart + std::chrono::seconds{90}));
    // One write a second gives about 90 changes: fewer would leave the kept time stale, and many
    // more would mean writing on nearly every frame.
    EXPECT_GE(changes, 89);
    EXPECT_LE(changes, 90);

    game.Quit();
    EXPECT_EQ(game.store.GetString("OfflineTimer", ""), StampAt(kStart + std::chrono::seconds{90}));
}

TEST(StartUp, ReportsLevelStartWithTheSavedLevelIndexThenFlushes)
{
    // Level 4 shows that the report carries the saved index itself, not the number on the label,
    // which would be 5.
    for (const int32_t level : {0, 4}) {
        GameFixture game;
        game.store.SetInt("CurrentLevel", level);
        game.Launch(CoreScene());

        std::vector<nlohmann::json> reported;
        // Keeps the order of recording while dropping other kinds, so the positions below prove
        // that the flush follows the report.
        for (nlohmann::json& event : game.TakeEvents())
            if (event["kind"] == "analytics" || event["kind"] == "flush") reported.push_back(event);
        ASSERT_EQ(reported.size(), 2u) << "level " << level;
        EXPECT_EQ(reported[0]["name"], "Level Start");
        EXPECT_EQ(reported[0]["params"], (nlohmann::json{{"Current Level", level}}));
        EXPECT_EQ(reported[1]["kind"], "flush");
    }
}

TEST(StartUp, AndroidKeepsOneAnalyticsClientThatWritesBesideTheSave)
{
    // The client is the process's: start from none, so that it is made
    // beside this test's save rather than an earlier test's.
    GameManager::ResetAnalyticsInstance();
    GameFixture game(RuntimePlatform::Android);
    game.Launch(CoreScene());
    AnalyticsReporter* const first = &GameManager::AnalyticsInstance();
    game.Quit();
    game.Launch(CoreScene());
    EXPECT_EQ(&GameManager::AnalyticsInstance(), first) << "kept for the rest of the process";

    std::ifstream file(game.folder.path() / "events.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(nlohmann::json::parse(line));
    // One line from each of the two launches: the second start adds to the file instead of
    // replacing it.
    ASSERT_EQ(lines.size(), 2u);
    for (const nlohmann::json& line : lines) {
        EXPECT_EQ(line["event"], "Level Start");
        EXPECT_EQ(line["params"], (nlohmann::json{{"Current Level", 0}}));
    }
}

TEST(StartUp, EachGameInTheProcessReportsToItsOwnRecord)
{
    // The reporter outlives the first game, whose record is freed with it;
    // the second game's start must land in the second game's record.
    for (int run = 0; run < 3; ++run) {
        // On the heap, so that each game's record has an address of its own.
        const auto game = std::make_unique<GameFixture>();
        game->Launch(CoreScene());
        const std::vector<nlohmann::json> reported = game->TakeEvents("analytics");
        // A reporter still tied to the previous game's record would leave this one empty.
        ASSERT_EQ(reported.size(), 1u) << "game " << run;
        EXPECT_EQ(reported[0]["name"], "Level Start");
    }
}

TEST(StartUp, OtherPlatformsAcceptEveryAnalyticsCallAndSendNothing)
{
    GameFixture game(RuntimePlatform::Other);
    game.Launch(CoreScene());
    GameManager::AnalyticsInstance().Report("LevelUp", {{"Next Level", int64_t{3}}});
    GameManager::AnalyticsInstance().Flush();
    // Checked after the flush, so an event merely held back in a buffer would have reached the
    // file by now.
    EXPECT_FALSE(std::filesystem::exists(game.folder.path() / "events.jsonl"));
}

TEST(StartUp, ConcurrentFirstCallersGetTheSameReporter)
{
    GameFixture game(RuntimePlatform::Android);
    game.Launch(CoreScene());
    // Reset after the launch, because the launch itself reports and so creates the reporter; the
    // threads below must be the first to ask for it.
    GameManager::ResetAnalyticsInstance();

    constexpr int kCallers = 8;
    // The count equals the number of threads, so none goes on until all have arrived and their
    // first calls fall as close together as possible.
    std::latch go(kCallers);
    std::vector<AnalyticsReporter*> seen(kCallers, nullptr);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            go.arrive_and_wait();
            // Each thread writes only its own element of a vector sized beforehand, so no lock is
            // needed; the joins below make the results visible to this thread.
            seen[static_cast<size_t>(i)] = &GameManager::AnalyticsInstance();
        });
    }
    for (std::thread& caller : callers) caller.join();

    for (AnalyticsReporter* const reporter : seen) EXPECT_EQ(reporter, seen.front());
    // A later call must also return the instance that the racing threads were given.
    EXPECT_EQ(&GameManager::AnalyticsInstance(), seen.front());
}

}  // namespace
}  // namespace encore

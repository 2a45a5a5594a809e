// The reward for time away: minutes on the wall clock between the last quit
// and this start, turned into coins.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "core/GameManager.h"
#include "core/WelcomeBack.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScopedTimeZone.h"

namespace encore {
namespace {

using namespace std::chrono_literals;
using testing::CoreScene;
using testing::GameFixture;

constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
const WallTime kNow = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours{12};

// Starts a game that was last left at `leftAt`, with this absence bonus.
void StartAfterLeaving(GameFixture& game, WallTime leftAt, int32_t bonus = 0)
{
    game.store.SetString("BandName", "The Testers");
    game.store.SetString("OfflineTimer", std::to_string(EncodeDateValue(leftAt)));
    game.store.SetInt("AFKincome", bonus);
    game.Launch(CoreScene());
}

std::string Offer(const GameFixture& game)
{
    return game.Shown("/Canvas/WelcomeBack") ? game.Text("/Canvas/WelcomeBack/Amount") : "nothing";
}

TEST(WelcomeBack, AmountByMinutesAway)
{
    struct Case {
        int32_t minutes;
        int32_t bonus;
        int32_t coins;
    };
    const Case cases[] = {
        {0, 0, 0},
        {60, 0, 0},
        {61, 0, 500},
        {3600, 0, 500},
        {3601, 0, 1000},
        {7200, 0, 2000},
        {61, 300, 800},
        {3600, 300, 800},
        {3601, 300, 1300},
        {7200, 300, 2300},
        {-90, 0, 0},
        // A thousand coins a minute no longer fits 32 bits past 2147483 minutes.
        {2147484, 0, 596523},
        {kLargest, 0, 596523235},
        {kLargest, kLargest, kLargest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WelcomeBackAmount(c.minutes, c.bonus), c.coins)
            << c.minutes << " minutes, bonus " << c.bonus;
}

TEST(WelcomeBack, AnHourAndAMinuteAwayOffersFiveHundred)
{
    GameFixture game(RuntimePlatform::Other, kNow);
    StartAfterLeaving(game, kNow - 61min);
    EXPECT_EQ(Offer(game), "+500");
    const int32_t before = game.store.GetInt("TotalCoins", 0);
    game.Press("/Canvas/WelcomeBack/Collect");
    game.Run(2.5);
    EXPECT_EQ(game.store.GetInt("TotalCoins", 0), before + 500 + 20) << "the reward and two income ticks";
}

TEST(WelcomeBack, TheTimeAwayCountsFromTheLastQuit)
{
    GameFixture game(RuntimePlatform::Other, kNow);
    game.Launch(CoreScene());
    game.Run(5);
    game.Quit();
    game.Away(61min);
    game.Launch(CoreScene());
    EXPECT_EQ(Offer(game), "+500");
}

// Phones kill apps in the background: a killed game must not offer the same
// reward again at its next start.
TEST(WelcomeBack, AKilledGameCountsTimeAwayFromItsLastSecondOfPlay)
{
    GameFixture game(RuntimePlatform::Other, kNow);
    StartAfterLeaving(game, kNow - 2h);
    ASSERT_EQ(Offer(game), "+500");
    game.Run(30);
    game.Kill();
    game.Launch(CoreScene());
    EXPECT_EQ(Offer(game), "nothing");

    game.Run(30);
    game.Kill();
    game.Away(61min);
    game.Launch(CoreScene());
    EXPECT_EQ(Offer(game), "+500");
}

TEST(WelcomeBack, TheDecorationsBonusComesOnTop)
{
    GameFixture game(RuntimePlatform::Other, kNow);
    StartAfterLeaving(game, kNow - 7200min, 300);
    EXPECT_EQ(Offer(game), "+2300");
    const int32_t before = game.store.GetInt("TotalCoins", 0);
    game.Press("/Canvas/WelcomeBack/Collect");
    game.Run(2.5);
    EXPECT_EQ(game.store.GetInt("TotalCoins", 0), before + 2300 + 20)
        << "the amount shown, and two income ticks";
}

TEST(WelcomeBack, AnHourOrLessOffersNothing)
{
    GameFixture game(RuntimePlatform::Other, kNow);
    StartAfterLeaving(game, kNow - 60min - 59s);
    EXPECT_EQ(Offer(game), "nothing") << "60 minutes 59 seconds are 60 whole minutes";
}

TEST(WelcomeBack, TheOfferStopsThePopupsUntilItIsCollected)
{
    GameFixture game(RuntimePlatform::Other, kNow);
    StartAfterLeaving(game, kNow - 90min);
    ASSERT_EQ(Offer(game), "+500");
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No")
        << "the offer is no window that holds back the level-up";
    game.Run(120);
    EXPECT_FALSE(game.Shown("/Canvas/Question"));
    EXPECT_EQ(game.store.GetInt("popupIndex", 0), 0);

    game.Press("/Canvas/WelcomeBack/Collect");
    game.Run(30);
    EXPECT_TRUE(game.Shown("/Canvas/Question")) << "offers start again 30 s after the collection";
}

TEST(WelcomeBack, ABadStampOffersNothingAndLeavesTheTimerRunning)
{
    const char* stamps[] = {"", "yesterday", "12 34", "-", "99999999999999999999999",
                            // A leave time in the future: the clock was set back.
                            nullptr};
    for (const char* stamp : stamps) {
        GameFixture game(RuntimePlatform::Other, kNow);
        game.store.SetString("BandName", "The Testers");
        game.store.SetString("OfflineTimer",
                             stamp != nullptr ? stamp : std::to_string(EncodeDateValue(kNow + 3h)));
        game.Launch(CoreScene());
        EXPECT_EQ(Offer(game), "nothing") << (stamp ? stamp : "future");
        game.Run(30);
        EXPECT_TRUE(game.Shown("/Canvas/Question")) << (stamp ? stamp : "future");
    }
}

TEST(WelcomeBack, MinutesAwayAreWallClockMinutes)
{
    test::ScopedTimeZone berlin("Europe/Berlin");
    using std::chrono::sys_days;
    using std::chrono::year;
    // Spring: at 02:00 local the clocks jump to 03:00. Leaving at 01:30 local
    // (00:30 UTC) and coming back 50 real minutes later shows 110 minutes on
    // the wall clock.
    {
        const WallTime leftAt = sys_days{year{2026} / 3 / 29} + 30min;
        GameFixture game(RuntimePlatform::Other, leftAt + 50min);
        StartAfterLeaving(game, leftAt);
        EXPECT_EQ(Offer(game), "+500");
    }
    // Autumn: at 03:00 local the clocks go back to 02:00. Leaving at 02:30
    // summer time (00:30 UTC) and coming back 100 real minutes later shows
    // 40 minutes.
    {
        const WallTime leftAt = sys_days{year{2026} / 10 / 25} + 30min;
        GameFixture game(RuntimePlatform::Other, leftAt + 100min);
        StartAfterLeaving(game, leftAt);
        EXPECT_EQ(Offer(game), "nothing");
    }
}

}  // namespace
}  // namespace encore

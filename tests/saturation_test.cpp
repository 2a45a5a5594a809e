// Saved counters at the 32-bit limit: every addition stops at 2147483647
// rather than wrapping to a negative number, and the screen still reads.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "tests/support/GameFixture.h"

namespace encore {
namespace {

using testing::CoreScene;
using testing::GameFixture;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(Saturation, EveryCounterStopsAtTheLimit)
{
    // The saved values are stored before the launch, act causes the addition, and key names the
    // counter that must then stand exactly at the limit.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> saved;
        std::function<void(GameFixture&)> act;
        const char* key;
    };
    // The inner functions capture by value because they are called after the outer ones have
    // returned, when a reference to the parameter would dangle.
    const auto run = [](double seconds) { return [seconds](GameFixture& game) { game.Run(seconds); }; };
    const auto call = [](const char* operation) {
        return [operation](GameFixture& game) {
            // A failure here leaves only this inner function, so the check of the counter after
            // act still runs.
            ASSERT_TRUE(game.engine().Call(game.Controller<GameManager>(), operation, std::monostate{}));
            game.Run(3);
        };
    };
    // Most cases start just below the limit, such as kMax - 5 plus a tick of 10. For the tickets
    // the product alone, 100000 x 100000, is beyond 32 bits, so it has to be worked out in a wider
    // type before it is limited.
    const Case cases[] = {
        {"income tick", {{"TotalCoins", kMax - 5}}, run(1), "TotalCoins"},
        {"income at a huge award", {{"TotalCoins", 1000}, {"Coins", kMax}}, run(1), "TotalCoins"},
        {"tap award",
         {{"TotalCoins", kMax - 5}},
         [](GameFixture& game) {
             game.Tap();
             // Stops before the first income tick at 1 s, so the tap award alone has to reach the
             // limit.
             game.Run(0.9);
         },
         "TotalCoins"},
        {"ticket income",
         {{"TotalCoins", 1000}, {"FansCounter", 100000}, {"TicketPrice", 100000}},
         run(15),
         "TotalCoins"},
        {"fans", {{"TotalFans", kMax - 1}, {"FansCounter", 5}}, run(15), "TotalFans"},
        {"level steps",
         {{"TotalTargetFansPerLevelArrieved", kMax}},
         run(15),
         "TotalTargetFansPerLevelArrieved"},
        {"sponsor rewards", {{"TotalSponser", kMax}}, call("CollectSponserReward"), "TotalSponser"},
        {"reward count-up", {{"TotalCoins", kMax - 100}}, call("CollectDonationReward"), "TotalCoins"},
        {"level", {{"CurrentLevel", kMax}}, call("RewardLevelComplete"), "CurrentLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case, so no saved counter carries over to the next one.
        GameFixture game;
        for (const auto& [key, value] : c.saved) game.store.SetInt(key, value);
        game.Launch(CoreScene());
        c.act(game);
        EXPECT_EQ(game.store.GetInt(c.key, 0), kMax);
    }
}

TEST(Saturation, TheCoinTotalNeverGoesNegativeWhileACountUpRuns)
{
    GameFixture game;
    // The rewards of 550 and 450 fill the gap of 1000 exactly, and the income ticks during the
    // count-up go beyond it.
    game.store.SetInt("TotalCoins", kMax - 1000);
    game.Launch(CoreScene());
    game.Controller<GameManager>().CollectSponserReward();
    game.Controller<GameManager>().CollectDonationReward();
    for (int frame = 0; frame < 200; ++frame) {
        game.Frames(1);
        // Checked after each frame, since a total that wrapped for a moment could look right again
        // at the end.
        ASSERT_GT(game.store.GetInt("TotalCoins", 0), 0) << "frame " << frame;
    }
    EXPECT_EQ(game.store.GetInt("TotalCoins", 0), kMax);
    EXPECT_EQ(game.Text("/Canvas/Coins"), "2147483.65k");
}

TEST(Saturation, TheTopLevelStillReadsAndKeepsAPositiveTarget)
{
    GameFixture game;
    game.store.SetString("BandName", "Night Owls");
    // The label shows the saved level plus one, so this one reads 2147483647.
    game.store.SetInt("CurrentLevel", kMax - 1);
    game.Launch(CoreScene());
    EXPECT_EQ(game.Text("/Canvas/Level"), "Level: 2147483647");
    EXPECT_EQ(game.Controller<GameManager>().TotalTargetFansPerLevel(), kMax);

    game.Controller<GameManager>().RewardLevelComplete();
    // The saved level now stands at the limit, and the label is one more than 32 bits can hold, so
    // that sum has to be made in a wider type.
    EXPECT_EQ(game.Text("/Canvas/Level"), "Level: 2147483648");
    EXPECT_EQ(game.Controller<GameManager>().TotalTargetFansPerLevel(), kMax);
    // A target that wrapped to a negative number could push the bar below zero.
    EXPECT_GE(game.Controller<GameManager>().LevelBarPercentage(), 0.0f);
}

TEST(Saturation, TotalsAtTheLimitReadInThousands)
{
    GameFixture game;
    game.store.SetInt("TotalCoins", kMax);
    game.store.SetInt("TotalFans", kMax);
    game.Launch(CoreScene());
    // 2147483.647 thousands, rounded to two decimals.
    EXPECT_EQ(game.Text("/Canvas/Coins"), "2147483.65k");
    EXPECT_EQ(game.Text("/Canvas/Fans"), "2147483.65k");
    // One income tick at the limit, after which the text must not change.
    game.Run(1);
    EXPECT_EQ(game.Text("/Canvas/Coins"), "2147483.65k");
}

}  // namespace
}  // namespace encore

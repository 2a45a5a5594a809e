// Reward collection: every reward counts up on the coin total after a short
// pause, closes the popup state and gives the next offer a full 30 s.

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "tests/support/GameFixture.h"
#include "venue/AudioManager.h"

namespace encore {
namespace {

using testing::CoreScene;
using testing::CountAudio;
using testing::CountHaptics;
using testing::GameFixture;

// The names under which the two sounds appear in the recorded events: the counter runs along with
// a count-up, and the click answers the button.
constexpr const char* kCounter = "AudioManager.Counter";
constexpr const char* kClick = "AudioManager.Button";

int32_t Coins(const GameFixture& game)
{
    return game.store.GetInt("TotalCoins", 0);
}

// A later run (the popup timer runs) whose income ticks pay nothing, so that
// the coin total moves by rewards alone.
void LaunchWithoutIncome(GameFixture& game)
{
    // Both values have to be stored before the launch. Coins is the award of one income tick, and
    // an explicit 0 differs from a missing entry, which leaves the usual 10.
    game.store.SetString("BandName", "Night Owls");
    game.store.SetInt("Coins", 0);
    game.Launch(CoreScene());
}

TEST(Rewards, EachCollectionPaysItsAmountThroughTheCountUp)
{
    struct Case {
        const char* operation;
        int32_t amount;
        int32_t sponsorsAdded;
        size_t pulses;
    };
    // Only the sponsor reward adds to TotalSponser, and only the level reward comes without a
    // pulse.
    const Case cases[] = {
        {"CollectAnswerReward", 500, 0, 1},   {"CollectSponserReward", 550, 1, 1},
        {"CollectDonationReward", 450, 0, 1}, {"CollectWellcomeBackReward", 777, 0, 1},
        {"RewardLevelComplete", 1100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        GameFixture game;
        LaunchWithoutIncome(game);
        GameManager& manager = game.Controller<GameManager>();
        // The welcome back reward pays whatever this field holds, so the test sets an amount that
        // no other case uses.
        manager.wellcomeBackRewardCoins = 777;
        game.Object("/Canvas/Answer").SetActive(true);
        // Puts the collection at 0.1 s, so that a restarted timer, due at 30.1 s, can be told from
        // the original one, due at 30 s.
        game.Run(0.1);
        // Marks a window open first, so the "No" below has to come from the collection.
        manager.SetIsPopUpWindowShow("Yes");
        game.TakeEvents();

        // The operation is called by its name, which lets one table drive all five. A false result
        // ends the test.
        ASSERT_TRUE(game.engine().Call(manager, c.operation, std::monostate{}));
        EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No");
        EXPECT_EQ(game.store.GetInt("TotalSponser", 0), c.sponsorsAdded) << "counted at once";
        EXPECT_TRUE(game.Shown("/Canvas/CoinsBurst"));
        const auto collected = game.TakeEvents();
        EXPECT_EQ(CountHaptics(collected), c.pulses);
        EXPECT_EQ(CountAudio(collected, kClick, "play"), 1u);

        game.Run(0.45);
        EXPECT_EQ(Coins(game), 0) << "nothing during the pause";
        game.Run(2.15);  // 2.7 s
        // Checked 2.6 s after the collection, when the pause and the whole count-up are over.
        EXPECT_EQ(Coins(game), c.amount);
        EXPECT_EQ(game.Text("/Canvas/Coins"), std::to_string(c.amount));
        const auto counted = game.TakeEvents();
        EXPECT_EQ(CountAudio(counted, kCounter, "play"), 1u);
        EXPECT_EQ(CountAudio(counted, kCounter, "pause"), 1u);

        // The timer was re-armed at 0.1 s: no offer at 30 s, the next at 30.1 s.
        game.Run(27.35);  // 30.05 s
        EXPECT_FALSE(game.Shown("/Canvas/Question"));
        game.Run(0.15);
        EXPECT_TRUE(game.Shown("/Canvas/Question"));
    }
}

TEST(Rewards, TheAnswerRewardHidesTheAnswerPanelAndTheLevelUpTheButton)
{
    GameFixture game;
    LaunchWithoutIncome(game);
    game.Object("/Canvas/Answer").SetActive(true);
    game.Controller<GameManager>().CollectAnswerReward();
    EXPECT_FALSE(game.Shown("/Canvas/Answer"));

    game.Object("/Canvas/LevelUp").SetActive(true);
    // Both objects start in the opposite of their expected state, so the checks can pass only if
    // the press changed them.
    game.Object("/Canvas/LevelBar").SetActive(false);
    game.Press("/Canvas/LevelUp");
    EXPECT_FALSE(game.Shown("/Canvas/LevelUp"));
    EXPECT_TRUE(game.Shown("/Canvas/LevelBar"));
}

TEST(Rewards, IncomeDuringACountUpIsKept)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(0.1);
    game.Controller<GameManager>().CollectDonationReward();
    game.Run(2.6);  // ticks at 1 s and 2 s
    // The ticks at 1 and 2 s pay 10 each while the reward is counted. A count-up that wrote totals
    // worked out from the starting value would lose those 20.
    EXPECT_EQ(Coins(game), 450 + 20);
}

TEST(Rewards, QuittingDuringACountUpKeepsTheWholeReward)
{
    // One moment inside the opening pause, when nothing has been paid yet, and two later ones with
    // the rewards partly counted. In each case quitting has to pay what is left of both.
    for (const double counted : {0.2, 1.4, 2.4}) {
        GameFixture game;
        LaunchWithoutIncome(game);
        game.Controller<GameManager>().RewardLevelComplete();
        game.Controller<GameManager>().CollectSponserReward();
        game.Run(counted);
        game.Quit();
        EXPECT_EQ(Coins(game), 1100 + 550) << "quit " << counted << " s after collecting";

        // Nothing is paid twice when the game starts again.
        game.Launch(CoreScene());
        // Long enough for a complete count-up, so a reward still waiting after the restart would
        // show in the total.
        game.Run(3);
        EXPECT_EQ(Coins(game), 1100 + 550);
    }
}

TEST(Rewards, TheCounterSoundPlaysWithSoundSwitchedOff)
{
    GameFixture game;
    game.store.SetString("IsSoundOn", "No");
    LaunchWithoutIncome(game);
    game.TakeEvents();
    game.Controller<GameManager>().CollectSponserReward();
    game.Run(1);
    const auto events = game.TakeEvents();
    EXPECT_EQ(CountAudio(events, kClick, "play"), 0u);
    EXPECT_EQ(CountAudio(events, kCounter, "play"), 1u);
}

TEST(Rewards, OverlappingCountUpsPayBothAndTheFirstToEndSilencesTheCounter)
{
    GameFixture game;
    LaunchWithoutIncome(game);
    GameManager& manager = game.Controller<GameManager>();
    // Both count-ups share this one source, and the test asks for its live state rather than for
    // recorded events.
    const AudioSource& counter = *game.Controller<AudioManager>().Counter;

    manager.CollectSponserReward();
    game.Run(1);
    manager.CollectDonationReward();
    // The second reward is 1.6 s old here, so the total is 550 plus a part of its 450. The sound
    // is already off because the first count-up paused the shared source when it ended.
    game.Run(1.6);  // 2.6 s: the first has ended, the second counts on
    EXPECT_FALSE(counter.IsPlaying());
    EXPECT_GT(Coins(game), 550);
    EXPECT_LT(Coins(game), 1000);
    game.Run(1);
    EXPECT_EQ(Coins(game), 1000);
    EXPECT_EQ(game.store.GetInt("TotalSponser", 0), 1);
}

TEST(Rewards, EveryCollectionPaysWhetherOrNotARewardIsPending)
{
    GameFixture game;
    LaunchWithoutIncome(game);
    GameManager& manager = game.Controller<GameManager>();
    manager.CollectSponserReward();
    // No time passes between the two calls, and nothing merges or refuses the second: 2 x 550 =
    // 1100 coins and two sponsors.
    manager.CollectSponserReward();
    game.Run(3);
    EXPECT_EQ(Coins(game), 1100);
    EXPECT_EQ(game.store.GetInt("TotalSponser", 0), 2);
}

}  // namespace
}  // namespace encore

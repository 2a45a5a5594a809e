// Level progression: the level target, the level bar, the level-up offer and
// the level-up itself.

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

// Plays the game through simulated time and checks how counted fans become bar progress, an offer
// and a paid level-up. A test may seed the store, launches the scene, advances time with Run or
// Frames, then compares the bar's fill, what is shown and the stored keys. Fan ticks come at 15 s
// and 20 s apart after that, so the run lengths are chosen to land just before or after one. On a
// tick the bar trails the stored counter by one fan: ten stored fans show as 0.9, and the offer
// comes with the eleventh.
float BarFill(const GameFixture& game)
{
    return game.Widget<Image>("/Canvas/LevelBar/Fill").fill;
}
bool OfferShown(const GameFixture& game)
{
    return game.Shown("/Canvas/LevelUp");
}

// The stored level index counts from zero and the target is 10 + 6 * index, so index 9 gives 10 +
// 54 = 64. A new fixture for each case keeps one saved index out of the next case.
TEST(Levels, TheTargetGrowsBySixFanTicksPerLevel)
{
    struct Case {
        int32_t levelIndex, target;
    };
    const Case cases[] = {{0, 10}, {1, 16}, {2, 22}, {3, 28}, {4, 34}, {5, 40}, {9, 64}, {19, 124}};
    for (const Case c : cases) {
        GameFixture game;
        game.store.SetInt("CurrentLevel", c.levelIndex);
        game.Launch(CoreScene());
        EXPECT_EQ(game.Controller<GameManager>().TotalTargetFansPerLevel(), c.target) << c.levelIndex;
    }
}

TEST(Levels, FreshInstallFillsTheBarAndOffersTheLevelUpOnTheEleventhFanTick)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(196);  // ten fan ticks, at 15 s, 35 s ... 195 s, and the bar's second to move
    EXPECT_EQ(game.store.GetInt("TotalTargetFansPerLevelArrieved", 0), 10);
    EXPECT_FLOAT_EQ(BarFill(game), 0.9f);
    EXPECT_FALSE(OfferShown(game));
    EXPECT_TRUE(game.Shown("/Canvas/LevelBar"));

    // 196 + 18.98 = 214.98 s, one frame short of the eleventh tick, so the checks on both sides
    // pin the offer to that tick's own frame.
    game.Run(18.98);
    EXPECT_FALSE(OfferShown(game));
    game.Frames(1);  // 215 s
    EXPECT_TRUE(OfferShown(game));
    EXPECT_FALSE(game.Shown("/Canvas/LevelBar"));
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "Yes");
    EXPECT_EQ(game.store.GetInt("TotalTargetFansPerLevelArrieved", 0), 11);
}

TEST(Levels, TheBarGlidesFromWhereItStandsToTheNewProgressInASecond)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(36);  // the fan tick at 35 s took the bar to 0.1
    ASSERT_FLOAT_EQ(BarFill(game), 0.1f);

    // 36 + 19 = 55 s lands on the third tick itself, where the glide has barely begun. At 55.6 s
    // it is part way, and at 56.1 s its second is over.
    game.Run(19);  // the fan tick at 55 s: on to 0.2
    EXPECT_GE(BarFill(game), 0.1f) << "the bar moves on from where it stood";
    EXPECT_LT(BarFill(game), 0.2f);
    game.Run(0.6);
    EXPECT_GT(BarFill(game), 0.1f);
    EXPECT_LT(BarFill(game), 0.2f) << "still on its way after 0.6 s";
    game.Run(0.5);
    EXPECT_FLOAT_EQ(BarFill(game), 0.2f);
}

TEST(Levels, PressingTheLevelUpPaysThroughTheCountUpAndReportsTheNewLevel)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(215);
    ASSERT_TRUE(OfferShown(game));
    const int32_t before = game.store.GetInt("TotalCoins", 0);
    const AudioSource& counter = *game.Controller<AudioManager>().Counter;
    // Drops the events of the first 215 s, so that the next TakeEvents holds what the press
    // caused.
    game.TakeEvents();

    game.Press("/Canvas/LevelUp");
    EXPECT_EQ(game.Text("/Canvas/Level"), "Level: 2");
    EXPECT_EQ(game.store.GetInt("CurrentLevel", 0), 1);
    // The fallback of -1 tells a counter stored as 0 from a key that is not there.
    EXPECT_EQ(game.store.GetInt("TotalTargetFansPerLevelArrieved", -1), 0);
    EXPECT_EQ(BarFill(game), 0.0f) << "emptied at once";
    EXPECT_FALSE(OfferShown(game));
    EXPECT_TRUE(game.Shown("/Canvas/LevelBar"));
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No");
    EXPECT_TRUE(game.Shown("/Canvas/CoinsBurst"));

    const auto pressed = game.TakeEvents();
    EXPECT_EQ(CountHaptics(pressed), 0u) << "the level-up gives no pulse";
    EXPECT_EQ(CountAudio(pressed, "AudioManager.Button", "play"), 1u);
    std::vector<nlohmann::json> reported;
    for (const nlohmann::json& event : pressed)
        if (event["kind"] == "analytics" || event["kind"] == "flush") reported.push_back(event);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0]["name"], "LevelUp");
    EXPECT_EQ(reported[0]["params"], (nlohmann::json{{"Next Level", 1}}));
    EXPECT_EQ(reported[1]["kind"], "flush");

    // A half-second pause, then two seconds of counting; income ticks at
    // 216 s and 217 s add their own coins meanwhile.
    game.Run(0.45);
    EXPECT_EQ(game.store.GetInt("TotalCoins", 0), before);
    EXPECT_FALSE(counter.IsPlaying());
    game.Run(0.65);  // 216.1 s
    EXPECT_TRUE(counter.IsPlaying());
    // The income tick at 216 s has paid 10 by now. Without it, what is left is the level-up's own
    // share, which must be part way to 1100.
    const int32_t counting = game.store.GetInt("TotalCoins", 0) - before - 10;
    EXPECT_GT(counting, 0);
    EXPECT_LT(counting, 1100);
    game.Run(1.45);  // 217.55 s
    EXPECT_EQ(game.store.GetInt("TotalCoins", 0), before + 1100 + 20);
    EXPECT_EQ(game.Text("/Canvas/Coins"), std::to_string(before + 1120));
    EXPECT_FALSE(counter.IsPlaying());
}

TEST(Levels, TheOfferWaitsWhileAWindowIsOpenAndTheCounterKeepsRising)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(200);
    GameManager& manager = game.Controller<GameManager>();
    // This stored flag holds the offer back: while it reads Yes, a tick still counts its fan but
    // puts up no offer.
    manager.SetIsPopUpWindowShow("Yes");  // a shop window opened

    game.Run(40);  // fan ticks at 215 s and 235 s
    EXPECT_FALSE(OfferShown(game));
    EXPECT_EQ(game.store.GetInt("TotalTargetFansPerLevelArrieved", 0), 12);
    EXPECT_GE(BarFill(game), 1.0f) << "the hidden bar animates on past full";

    manager.SetIsPopUpWindowShow("No");  // the window closed
    game.Run(14);
    EXPECT_FALSE(OfferShown(game)) << "nothing until the next fan tick";
    game.Run(1);  // 255 s
    EXPECT_TRUE(OfferShown(game));
}

TEST(Levels, QuittingWithTheOfferShownOffersItAgainAtTheNextStart)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(215);
    ASSERT_TRUE(OfferShown(game));
    game.Quit();

    // The store outlives Quit, and its 11 fans against a target of 10 bring the offer back with no
    // Run in between.
    game.Launch(CoreScene());
    EXPECT_TRUE(OfferShown(game)) << "shown during the creation step";
    EXPECT_FALSE(game.Shown("/Canvas/LevelBar"));
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "Yes");
}

TEST(Levels, TheFirstCheckAnimatesTheBarToTheSavedProgress)
{
    GameFixture game;
    game.store.SetString("BandName", "Night Owls");
    game.store.SetInt("CurrentLevel", 5);  // target 40
    game.store.SetInt("TotalTargetFansPerLevelArrieved", 10);
    game.Launch(CoreScene());
    EXPECT_EQ(BarFill(game), 0.0f);
    // No fan tick comes before 15 s, so this fill stems from the saved count alone: 10 / 40 =
    // 0.25, without the one-fan lag of a tick.
    game.Run(1.1);
    EXPECT_FLOAT_EQ(BarFill(game), 0.25f);
    EXPECT_FALSE(OfferShown(game));
}

}  // namespace
}  // namespace encore

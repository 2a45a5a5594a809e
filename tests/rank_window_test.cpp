// The rank window: the rank of the displayed level and the next one.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/GameManager.h"
#include "tests/support/GameFixture.h"

namespace encore {
namespace {

using testing::CoreScene;
using testing::CountAudio;
using testing::CountHaptics;
using testing::GameFixture;

TEST(RankWindow, ShowsTheRankOfEveryLevel)
{
    // One opening of the window. The texts from and to are the ends of the five-level step that
    // holds the displayed level.
    struct Case {
        int32_t displayedLevel;
        const char* rank;
        const char* next;
        float bar;
        const char* from;
        const char* to;
    };
    // Each rank is tried at its first and last level, where a wrong boundary would show. The bar
    // moves by a quarter per rank and not within one: levels 5 and 9 both give 0.25. From 20 on,
    // rank and bar stay the same while the numbers go on, so 25 shows "25" to "30". The last row
    // needs sums wider than 32 bits, as 2147483645 + 5 is above the limit.
    const Case cases[] = {
        {1, "BEGINNER", "TRAINEE", 0.0f, "0", "5"},
        {4, "BEGINNER", "TRAINEE", 0.0f, "0", "5"},
        {5, "TRAINEE", "MASTER", 0.25f, "5", "10"},
        {9, "TRAINEE", "MASTER", 0.25f, "5", "10"},
        {10, "MASTER", "PROFESSIONAL", 0.5f, "10", "15"},
        {14, "MASTER", "PROFESSIONAL", 0.5f, "10", "15"},
        {15, "PROFESSIONAL", "HERO", 0.75f, "15", "20"},
        {19, "PROFESSIONAL", "HERO", 0.75f, "15", "20"},
        {20, "HERO", "LEGEND", 1.0f, "20", "25"},
        {24, "HERO", "LEGEND", 1.0f, "20", "25"},
        {25, "HERO", "LEGEND", 1.0f, "25", "30"},
        {27, "HERO", "LEGEND", 1.0f, "25", "30"},
        // The top level: the numbers keep their steps of five without wrapping.
        {std::numeric_limits<int32_t>::max(), "HERO", "LEGEND", 1.0f, "2147483645", "2147483650"},
    };
    GameFixture game;
    game.Launch(CoreScene());
    GameManager& manager = game.Controller<GameManager>();
    for (const Case& c : cases) {
        // The saved level is one below the displayed one, so 5 is saved as 4. The limit is saved
        // unchanged, and the 2147483648 it leads to lies in the same step, 2147483645 to
        // 2147483650.
        game.store.SetInt("CurrentLevel", c.displayedLevel == std::numeric_limits<int32_t>::max()
                                              ? c.displayedLevel
                                              : c.displayedLevel - 1);
        // The same game serves every case, so the window has to read the level afresh each time it
        // is opened.
        manager.OpenRankWindow();
        const std::string at = "displayed level " + std::to_string(c.displayedLevel);
        EXPECT_EQ(game.Text("/Canvas/Rank/Name"), c.rank) << at;
        EXPECT_EQ(game.Text("/Canvas/Rank/BarMin"), c.rank) << at;
        EXPECT_EQ(game.Text("/Canvas/Rank/BarMax"), c.next) << at;
        EXPECT_FLOAT_EQ(game.Widget<Image>("/Canvas/Rank/Bar").fill, c.bar) << at;
        EXPECT_EQ(game.Text("/Canvas/Rank/NumberMin"), c.from) << at;
        EXPECT_EQ(game.Text("/Canvas/Rank/NumberMax"), c.to) << at;
    }
}

TEST(RankWindow, OpeningItMarksAWindowOpenWithAClickAndAPulse)
{
    GameFixture game;
    game.Launch(CoreScene());
    // Clears what the launch recorded, leaving only the click and pulse of this opening to be
    // counted.
    game.TakeEvents();
    game.Controller<GameManager>().OpenRankWindow();
    const auto events = game.TakeEvents();
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "Yes");
    EXPECT_EQ(CountAudio(events, "AudioManager.Button", "play"), 1u);
    EXPECT_EQ(CountHaptics(events), 1u);

    // Both switches change while the game runs, so they have to be looked up at each opening and
    // not just at launch.
    game.store.SetString("IsSoundOn", "No");
    game.store.SetString("Vibration", "No");
    game.Controller<GameManager>().OpenRankWindow();
    const auto silent = game.TakeEvents();
    EXPECT_EQ(CountAudio(silent, "AudioManager.Button", "play"), 0u);
    EXPECT_EQ(CountHaptics(silent), 0u);
}

}  // namespace
}  // namespace encore

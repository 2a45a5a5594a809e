// The crowd: fan figures placed as the fan total grows, their walk to the
// stage, the rebuild of the saved crowd, and the speech bubbles.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "economy/FansControll.h"
#include "platform/draw/Visuals.h"
#include "tests/support/ShopsScene.h"

namespace encore {
namespace {

using testing::GameFixture;
using testing::ShopsScene;
using testing::ShopsSetup;

// Runs whole scenes in game time and checks what stands on stage afterwards. A test that needs a
// saved crowd fills the store before Launch, because the rebuild reads it at the start; Run then
// moves the clock. Fan ticks fall at 15 s and then 20 s apart, bubbles at 5 s and then 10 s apart,
// so the run lengths are chosen to land on these moments or just short of them. The helpers find
// figures by name, /Fan0, /Fan1 and so on, and compare them with the marks under /Crowd.
ShopsSetup Crowd(int32_t templates, int32_t bubbleSlots = -1)
{
    ShopsSetup setup;
    setup.fans = templates;
    setup.bubbleSlots = bubbleSlots;
    return setup;
}

void Launch(GameFixture& game, const ShopsSetup& setup)
{
    game.LoadText(ShopsScene(setup));
    game.Begin();
}

std::string Fan(int k)
{
    return "/Fan" + std::to_string(k);
}

// Spawned figures stand at the top of the scene under their template's name.
int FiguresStanding(const GameFixture& game)
{
    int n = 0;
    for (const auto& child : game.engine().root().children())
        if (child->name().rfind("Fan", 0) == 0) ++n;
    return n;
}

int32_t SavedFigures(const GameFixture& game)
{
    return game.store.GetInt("TotalNumbersOfFansShow", 0);
}

const std::string& State(const GameFixture& game, int k)
{
    return game.Object(Fan(k)).GetComponent<Animator>()->state();
}

// The caller passes the mark the figure was placed at, so the direction does not depend on where
// it stands now. That mark must differ from the stage centre, or there is no direction to
// normalise.
void ExpectFacing(const GameFixture& game, int k, Vec3 from)
{
    const GameObject& fan = game.Object(Fan(k));
    const Vec3 toStage = game.Object("/Crowd/StageCenter").position() - from;
    const Vec3 want = toStage * (1.0f / Length(toStage));
    // A figure looks along its local z axis, so turning (0, 0, 1) by its rotation gives the unit
    // vector to compare.
    const Vec3 forward = fan.rotation() * Vec3{0, 0, 1};
    EXPECT_NEAR(forward.x, want.x, 1e-4) << "fan " << k;
    EXPECT_NEAR(forward.y, want.y, 1e-4) << "fan " << k;
    EXPECT_NEAR(forward.z, want.z, 1e-4) << "fan " << k;
}

void ExpectAt(const GameFixture& game, int k, std::string_view mark)
{
    const Vec3 at = game.Object(Fan(k)).position();
    const Vec3 want = game.Object("/Crowd/" + std::string(mark)).position();
    EXPECT_LT(Length(at - want), 1e-3f) << "fan " << k << " is not at " << mark;
}

// The bubbles showing now, by figure.
std::vector<int> BubblesShown(const GameFixture& game, int figures)
{
    std::vector<int> shown;
    // Each index below figures must name a standing fan, so callers pass no more than the number
    // that stand.
    for (int k = 0; k < figures; ++k)
        if (game.Object(Fan(k) + "/Bubble").activeSelf()) shown.push_back(k);
    return shown;
}

TEST(Crowd, AFigureComesOnEveryEvenFanTotal)
{
    GameFixture game;
    Launch(game, Crowd(3));

    game.Run(15);  // the first fan tick: 1 fan
    EXPECT_EQ(game.store.GetInt("TotalFans", 0), 1);
    EXPECT_EQ(FiguresStanding(game), 0);

    game.Run(20);  // 2 fans
    ASSERT_EQ(FiguresStanding(game), 1);
    EXPECT_EQ(SavedFigures(game), 1);
    EXPECT_EQ(State(game, 0), "walk");
    ExpectFacing(game, 0, game.Object("/Crowd/Start0").position());
    // The figure must begin well away from its final mark, or finding it there after the walk
    // would prove nothing.
    EXPECT_GT(Length(game.Object(Fan(0)).position() - game.Object("/Crowd/Final0").position()), 1.0f);

    game.Run(2.9);
    EXPECT_EQ(State(game, 0), "walk") << "the walk takes 3 s";
    game.Run(0.1);
    ExpectAt(game, 0, "Final0");
    EXPECT_EQ(State(game, 0), "idle");

    // The clock stands at 38 s (35 + 2.9 + 0.1), so 17 s more reaches the third tick at 55 s. A
    // total of 3 is odd and adds no figure.
    game.Run(17);  // 3 fans
    EXPECT_EQ(FiguresStanding(game), 1);
    game.Run(20);  // 4 fans
    EXPECT_EQ(game.store.GetInt("TotalFans", 0), 4);
    EXPECT_EQ(FiguresStanding(game), 2);
    EXPECT_EQ(SavedFigures(game), 2);
    game.Run(3);
    ExpectAt(game, 1, "Final1");
}

TEST(Crowd, EvenFansPerTickOnAnOddTotalNeverPlaceAFigure)
{
    GameFixture game;
    game.store.SetInt("FansCounter", 2);
    game.store.SetInt("TotalFans", 1);
    Launch(game, Crowd(3));
    // Adding 2 to 1 at 15, 35, 55 and 75 s gives 3, 5, 7 and 9, so no tick meets an even total.
    game.Run(76);  // four ticks
    EXPECT_EQ(game.store.GetInt("TotalFans", 0), 9);
    EXPECT_EQ(FiguresStanding(game), 0);
    EXPECT_EQ(SavedFigures(game), 0);
}

TEST(Crowd, AFullCrowdStopsGrowing)
{
    GameFixture game;
    game.store.SetInt("TotalNumbersOfFansShow", 2);
    game.store.SetInt("FansCounter", 2);  // every total even
    Launch(game, Crowd(2));
    // The totals become 2, 4 and 6, so each of these ticks would place a figure if a template were
    // left.
    game.Run(56);  // three ticks
    EXPECT_EQ(FiguresStanding(game), 2);
    EXPECT_EQ(SavedFigures(game), 2);
}

TEST(Crowd, TheSavedCrowdIsRebuiltStandingAndTheNextFanUsesTheNextTemplate)
{
    GameFixture game;
    game.store.SetInt("TotalNumbersOfFansShow", 5);
    // The first tick brings the total to 2, an even number, so the sixth figure comes on at 15 s.
    game.store.SetInt("TotalFans", 1);
    Launch(game, Crowd(7));

    ASSERT_EQ(FiguresStanding(game), 5);
    for (int k = 0; k < 5; ++k) {
        const std::string final = "Final" + std::to_string(k);
        ExpectAt(game, k, final);
        ExpectFacing(game, k, game.Object("/Crowd/" + final).position());
        EXPECT_EQ(State(game, k), "idle") << k;
    }

    game.Run(15);  // 2 fans
    ASSERT_EQ(FiguresStanding(game), 6);
    EXPECT_EQ(SavedFigures(game), 6);
    EXPECT_EQ(State(game, 5), "walk");
    game.Run(3);
    ExpectAt(game, 5, "Final5");
}

TEST(Crowd, ACountSavedForALongerListRebuildsWhatTheTemplatesAllow)
{
    // Five figures were saved, but the scene now has three templates.
    GameFixture game;
    game.store.SetInt("TotalNumbersOfFansShow", 5);
    game.store.SetInt("FansCounter", 2);
    Launch(game, Crowd(3, /*bubbleSlots=*/5));

    EXPECT_EQ(FiguresStanding(game), 3);
    EXPECT_EQ(SavedFigures(game), 5) << "the count is never lowered";
    // Every bubble comes from a figure that stands: never an empty slot.
    for (int shown = 0; shown < 10; ++shown) {
        game.Run(shown == 0 ? 5 : 10);
        EXPECT_EQ(BubblesShown(game, 3).size(), 1u) << "at " << game.time() << " s";
    }
    EXPECT_EQ(FiguresStanding(game), 3);
    EXPECT_EQ(SavedFigures(game), 5) << "nor raised";
}

TEST(Crowd, NoBubbleBeforeTheFirstFigure)
{
    GameFixture game;
    Launch(game, Crowd(3));
    // The first bubble is due at 5 s but the first fan comes at 15 s, so this turn finds nobody to
    // speak.
    game.Run(5);
    EXPECT_FALSE(game.engine().scheduler().IsInvoking(game.Controller<FansControll>(), "deactive"));
    EXPECT_EQ(game.Controller<FansControll>().lastbubbleindex, 0);
}

TEST(Crowd, BubblePicturesComeInListOrderFromEveryStart)
{
    GameFixture game;
    game.store.SetInt("TotalNumbersOfFansShow", 1);
    Launch(game, Crowd(3));
    // Both references point into the running scene and serve only until Quit; the second session
    // looks its bubble up again.
    const SpriteRenderer& bubble = *game.Object(Fan(0) + "/Bubble").GetComponent<SpriteRenderer>();
    const TweenPreset& appear = *game.Object(Fan(0) + "/Bubble").GetComponent<TweenPreset>();
    EXPECT_FALSE(game.Object(Fan(0) + "/Bubble").activeSelf());

    game.Run(4.9);
    EXPECT_FALSE(game.Object(Fan(0) + "/Bubble").activeSelf()) << "the first bubble comes after 5 s";
    std::vector<std::string> pictures;
    for (int shown = 0; shown < 4; ++shown) {
        game.Run(shown == 0 ? 0.1 : 10);
        // With one figure every bubble is its own.
        EXPECT_TRUE(game.Object(Fan(0) + "/Bubble").activeSelf()) << "at " << game.time() << " s";
        EXPECT_TRUE(appear.playing()) << "the bubble's appearing tween starts again";
        pictures.push_back(bubble.sprite.name);
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"bubble_a", "bubble_b", "bubble_c", "bubble_a"}));

    // The last picture shown was bubble_a, so an order carried over in the save would go on with
    // bubble_b. Seeing bubble_a again shows that a new start begins the list afresh.
    game.Quit();
    Launch(game, Crowd(3));
    game.Run(5);
    EXPECT_EQ(game.Object(Fan(0) + "/Bubble").GetComponent<SpriteRenderer>()->sprite.name, "bubble_a");
}

TEST(Crowd, ABubbleHidesTenSecondsLater)
{
    GameFixture game;
    game.store.SetInt("TotalNumbersOfFansShow", 1);
    Launch(game, Crowd(3));
    game.Run(5);
    ASSERT_TRUE(game.Object(Fan(0) + "/Bubble").activeSelf());
    // No next bubble, so the hide is what is seen.
    game.engine().scheduler().CancelInvoke(game.Controller<FansControll>(), "ShowBubble");
    game.Run(9.9);
    EXPECT_TRUE(game.Object(Fan(0) + "/Bubble").activeSelf());
    game.Run(0.1);
    EXPECT_FALSE(game.Object(Fan(0) + "/Bubble").activeSelf());
}

TEST(Crowd, TheFigurePlacedLastNeverShowsABubble)
{
    GameFixture game;
    // The three figures use up the three templates, so nobody joins during the run and figure 2
    // stays the one placed last.
    game.store.SetInt("TotalNumbersOfFansShow", 3);
    Launch(game, Crowd(3));
    std::set<int> speakers;
    for (int shown = 0; shown < 20; ++shown) {
        game.Run(shown == 0 ? 5 : 10);
        const std::vector<int> now = BubblesShown(game, 3);
        ASSERT_EQ(now.size(), 1u) << "the hide of the last bubble comes before the next";
        speakers.insert(now[0]);
    }
    // The sets must be equal, so the twenty bubbles also have to reach both figure 0 and figure 1.
    EXPECT_EQ(speakers, (std::set<int>{0, 1}));
}

}  // namespace
}  // namespace encore

// The venue list: locked, current and reachable venues, the switch between
// them, and which decoration shop serves the venue the player is in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "tests/support/ShopsScene.h"
#include "venue/Location.h"

namespace encore {
namespace {

using testing::GameFixture;
using testing::ShopsScene;
using testing::ShopsSetup;

// Venue 1 is always open; venue 2 opens at the displayed level 2, venue 3
// at 5. Venue 1's decoration costs 500, venue 2's 700.
ShopsSetup Venues()
{
    // The venues list holds the displayed level that opens each venue, in order, with -1 for one
    // that needs no level. Tests that store a level use a number one lower than the displayed one.
    ShopsSetup setup;
    setup.venues = {-1, 2, 5};
    setup.decorations1 = {{"Lights", 500}};
    setup.decorations2 = {{"Smoke", 700}};
    return setup;
}

void Launch(GameFixture& game, const ShopsSetup& setup = Venues())
{
    // Values a test puts in game.store have to be there before this call, since the opening state
    // is read from them.
    game.LoadText(ShopsScene(setup));
    game.Begin();
}

std::string Row(int row, std::string_view part)
{
    // Rows count from 0 and venues from 1, so Row(2, ...) belongs to venue 3.
    return "/Canvas/Venues/Row" + std::to_string(row) + "/" + std::string(part);
}

bool On(const GameFixture& game, const std::string& path)
{
    return game.Object(path).activeSelf();
}

// The environments shown, by venue number.
std::vector<int> EnvironmentsShown(const GameFixture& game)
{
    // Collects every match instead of stopping at the first, so a test can tell no stage, the
    // right one, and two left on at once apart.
    std::vector<int> shown;
    for (int venue = 1; venue <= 3; ++venue)
        if (On(game, "/World/Venue" + std::to_string(venue))) shown.push_back(venue);
    return shown;
}

Location& Venue(const GameFixture& game)
{
    return game.Controller<Location>();
}

const Image& DecorationDot(const GameFixture& game)
{
    return game.Widget<Image>("/Canvas/Dots/SceneProbs");
}

TEST(Venues, AFreshGameIsInTheFirstVenue)
{
    GameFixture game;
    Launch(game);
    EXPECT_EQ(EnvironmentsShown(game), std::vector<int>{1});
    EXPECT_TRUE(On(game, Row(0, "Active")));
    EXPECT_FALSE(On(game, Row(0, "Go")));
    EXPECT_FALSE(On(game, Row(0, "Locked")));
    for (const auto& [row, text] : {std::pair{1, "Level2"}, std::pair{2, "Level5"}}) {
        EXPECT_TRUE(On(game, Row(row, "Locked"))) << row;
        EXPECT_EQ(game.Text(Row(row, "Locked/Text")), text);
        EXPECT_FALSE(On(game, Row(row, "Go"))) << row;
        EXPECT_FALSE(On(game, Row(row, "Active"))) << row;
    }
}

TEST(Venues, AVenueUnlocksExactlyAtItsLevel)
{
    // Venue 3 unlocks at the displayed level 5, the stored level 4.
    struct Case {
        int32_t storedLevel;
        bool locked;
    };
    // A stored 3 is displayed as level 4, one short of the 5 that venue 3 needs; a stored 4 is
    // displayed as 5 and just meets it. The two cases pin the boundary from both sides.
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(::testing::Message() << "stored level " << c.storedLevel);
        GameFixture game;
        game.store.SetInt("CurrentLevel", c.storedLevel);
        Launch(game);
        EXPECT_EQ(On(game, Row(2, "Locked")), c.locked);
        EXPECT_EQ(On(game, Row(2, "Go")), !c.locked);
        if (c.locked) {
            EXPECT_EQ(game.Text(Row(2, "Locked/Text")), "Level5");
        }

        // A switch elsewhere judges the row the same way.
        game.Object(Row(2, "Locked")).SetActive(!c.locked);
        Venue(game).GoButton(0);
        EXPECT_EQ(On(game, Row(2, "Locked")), c.locked);
    }
}

TEST(Venues, SwitchingVenuesMovesTheStageAndTheDecorationShop)
{
    GameFixture game;
    game.store.SetString("BandName", "Band");
    // High enough to open all three venues, so coins alone decide what the dots show.
    game.store.SetInt("CurrentLevel", 9);
    game.store.SetInt("TotalCoins", 600);  // covers venue 1's decoration only
    Launch(game);

    game.Press(Row(1, "Go"));
    EXPECT_EQ(EnvironmentsShown(game), std::vector<int>{2});
    // The switch is saved at once, under the venue number, without waiting for a later save.
    EXPECT_EQ(game.store.GetString("CurrentScene", ""), "Scene_2");
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(On(game, Row(row, "Go"))) << "the rows wait for the next refresh";
        EXPECT_FALSE(On(game, Row(row, "Active")));
    }
    EXPECT_FALSE(DecorationDot(game).enabled) << "venue 2's decoration costs more than the coins";
    game.Run(1);  // the income tick polls venue 2's shop
    EXPECT_FALSE(DecorationDot(game).enabled);
    game.Controller<GameManager>().OpenDecorationWindow();
    EXPECT_TRUE(game.Shown("/Canvas/DecorShop2"));
    EXPECT_FALSE(game.Shown("/Canvas/DecorShop1"));
    // Closed by hand so that the check for this shop further down can only find it shown if the
    // wrong one was opened.
    game.Object("/Canvas/DecorShop2").SetActive(false);

    // Opening the list is the refresh the rows were waiting for. It marks the current venue and
    // brings back the Go button that is pressed next.
    Venue(game).OpenList();
    EXPECT_TRUE(On(game, Row(1, "Active")));
    game.Press(Row(0, "Go"));
    EXPECT_EQ(EnvironmentsShown(game), std::vector<int>{1});
    EXPECT_EQ(game.store.GetString("CurrentScene", ""), "Scene_1");
    // The same 600 coins cover the 500 of venue 1's decoration, so the dot comes on with no time
    // passing.
    EXPECT_TRUE(DecorationDot(game).enabled) << "entering the venue re-checks its own shop";
    // With the dot forced off and no further switch, only the poll during the next second can turn
    // it back on.
    game.Widget<Image>("/Canvas/Dots/SceneProbs").enabled = false;  // as if cleared
    game.Run(1);
    EXPECT_TRUE(DecorationDot(game).enabled) << "the income tick polls venue 1's shop";
    game.Controller<GameManager>().OpenDecorationWindow();
    EXPECT_TRUE(game.Shown("/Canvas/DecorShop1"));
    EXPECT_FALSE(game.Shown("/Canvas/DecorShop2"));
    EXPECT_EQ(game.Text("/Canvas/DecorShop1/List/Row0/Info/Title"), "Lights");
}

TEST(Venues, ASavedVenueThatIsLockedOrMissingShowsNoStage)
{
    // Three ways for a saved name to be unusable in a fresh game: a venue that exists but is still
    // locked, a number beyond the three venues, and a name without a number. None falls back to
    // venue 1 on its own.
    for (const char* saved : {"Scene_3", "Scene_9", "Stage"}) {
        SCOPED_TRACE(saved);
        GameFixture game;
        game.store.SetString("CurrentScene", saved);
        Launch(game);
        EXPECT_TRUE(EnvironmentsShown(game).empty());
        for (int row = 0; row < 3; ++row) EXPECT_FALSE(On(game, Row(row, "Active"))) << row;
        EXPECT_TRUE(On(game, Row(0, "Go"))) << "venue 1 can still be entered";
    }
}

}  // namespace
}  // namespace encore

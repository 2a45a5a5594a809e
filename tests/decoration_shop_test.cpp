// The decoration shops of the two venues: affordability, the indicator dot,
// purchases and the props they leave in the venue, from run to run.

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "tests/support/ShopsScene.h"

namespace encore {
namespace {

using testing::Count;
using testing::Economy;
using testing::EconomyOf;
using testing::GameFixture;
using testing::ShopsScene;
using testing::ShopsSetup;

// Two priced items for each venue. Their names also form the save keys, such as
// LightsIsModelBuyed, and the names of the props.
ShopsSetup Decorations()
{
    ShopsSetup setup;
    setup.decorations1 = {{"Lights", 500}, {"Banner", 1200}};
    setup.decorations2 = {{"Smoke", 700}, {"Screen", 2500}};
    return setup;
}

// Venues count from 1 and rows from 0: Row(1, 0, "Buy") gives /Canvas/DecorShop1/List/Row0/Buy.
std::string Row(int venue, int row, std::string_view part)
{
    return "/Canvas/DecorShop" + std::to_string(venue) + "/List/Row" + std::to_string(row) + "/" +
           std::string(part);
}

// Reads the object's own switch and not that of its parents, so a row can be checked while its
// shop window is closed.
bool On(const GameFixture& game, const std::string& path)
{
    return game.Object(path).activeSelf();
}

void Launch(GameFixture& game, const ShopsSetup& setup = Decorations())
{
    game.LoadText(ShopsScene(setup));
    game.Begin();
}

ShopDecorationScene1& Venue1Shop(const GameFixture& game)
{
    return game.Controller<ShopDecorationScene1>();
}

const Image& Dot(const GameFixture& game)
{
    return game.Widget<Image>("/Canvas/Dots/SceneProbs");
}

// Each price is compared with the coins by itself. At 1200 coins both rows are affordable although
// the two together cost 1700.
TEST(DecorationShop, ButtonsAndTheDotFollowWhatTheCoinsCover)
{
    struct Case {
        int32_t coins;
        bool lightsAffordable, bannerAffordable;
    };
    // Coins equal to a price count as enough.
    const Case cases[] = {{499, false, false}, {500, true, false}, {1200, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.coins << " coins");
        GameFixture game;
        game.store.SetInt("TotalCoins", c.coins);
        Launch(game);
        // Drops what start-up has sent, so the haptic count below belongs to the indicator check
        // alone.
        game.TakeEvents();

        Venue1Shop(game).SetButtonState();
        for (const auto& [row, affordable] :
             {std::pair{0, c.lightsAffordable}, std::pair{1, c.bannerAffordable}}) {
            // An item that is too dear keeps its button on show; only the face changes and the
            // button stops taking touches.
            const Image& face = game.Widget<Image>(Row(1, row, "Buy"));
            EXPECT_TRUE(On(game, Row(1, row, "Buy"))) << row;
            EXPECT_EQ(face.sprite.name, affordable ? testing::kNormalFace : testing::kDisableFace) << row;
            EXPECT_EQ(face.raycastTarget, affordable) << row;
        }
        const bool any = c.lightsAffordable || c.bannerAffordable;
        Venue1Shop(game).IndicatorControll();
        EXPECT_EQ(Dot(game).enabled, any);
        // Only a check that finds something refreshes the rows and pulses.
        EXPECT_EQ(game.TakeEvents("haptic").size(), any ? 1u : 0u);
        EXPECT_EQ(game.Text(Row(1, 0, "Info/Title")), any ? "Lights" : "");
    }
}

// The save holds exactly the price of Lights. The purchase is followed through the save, the
// venue, the row and the events, and then through a restart.
TEST(DecorationShop, APurchaseShowsThePropForGood)
{
    GameFixture game;
    game.store.SetString("BandName", "Band");
    game.store.SetInt("TotalCoins", 500);
    Launch(game);
    // The window is opened first, then OpenList fills the rows and SetButtonState styles the
    // buttons, so the press meets the shop as a player would.
    game.Object("/Canvas/DecorShop1").SetActive(true);
    Venue1Shop(game).OpenList();
    Venue1Shop(game).SetButtonState();
    EXPECT_FALSE(On(game, "/World/Venue1/Props/Lights"));
    // Removes a call that may be waiting since start-up. The IsInvoking check after the purchase
    // then holds only if the purchase itself scheduled the call.
    game.engine().scheduler().CancelInvoke(game.Controller<GameManager>(), "popupringNotification");
    game.TakeEvents();

    game.Press(Row(1, 0, "Buy"));
    EXPECT_EQ(game.store.GetString("LightsIsModelBuyed", ""), "Yes");
    // The price, one more coin per award and 100 more for the welcome back.
    EXPECT_EQ(EconomyOf(game.store), (Economy{0, 11, 1, 50, 100}));
    EXPECT_TRUE(On(game, "/World/Venue1/Props/Lights"));
    EXPECT_TRUE(On(game, "/World/Venue1/Props/Lights/Glow")) << "its first child shows at the purchase";
    EXPECT_FALSE(On(game, Row(1, 0, "Buy")));
    EXPECT_TRUE(On(game, Row(1, 0, "Done")));
    EXPECT_TRUE(game.Shown("/Canvas/DecorShop1")) << "no congratulation window takes its place";
    EXPECT_TRUE(
        game.engine().scheduler().IsInvoking(game.Controller<GameManager>(), "popupringNotification"));
    const auto events = game.TakeEvents();
    EXPECT_EQ(Count(events, "source", "AudioManager.InstrumentItem"), 1u);
    EXPECT_EQ(Count(events, "kind", "haptic"), 1u) << "nothing else is affordable";

    // The second run has the same save and the same scene, so the prop can only be showing because
    // of the saved purchase.
    game.Quit();
    Launch(game);
    EXPECT_TRUE(On(game, "/World/Venue1/Props/Lights"));
    EXPECT_FALSE(On(game, "/World/Venue1/Props/Lights/Glow"))
        << "after a restart its children are as the scene has them";
    EXPECT_FALSE(On(game, "/World/Venue1/Props/Banner"));
    Venue1Shop(game).OpenList();
    EXPECT_TRUE(On(game, Row(1, 0, "Done")));
    EXPECT_FALSE(On(game, Row(1, 0, "Buy")));
}

// Each venue has one bought and one unbought item, so showing all props or none would fail in
// either venue.
TEST(DecorationShop, BothVenuesShowTheirBoughtPropsAtEveryStart)
{
    GameFixture game;
    game.store.SetString("BannerIsModelBuyed", "Yes");
    game.store.SetString("ScreenIsModelBuyed", "Yes");
    Launch(game);
    EXPECT_FALSE(On(game, "/World/Venue1/Props/Lights"));
    EXPECT_TRUE(On(game, "/World/Venue1/Props/Banner"));
    EXPECT_FALSE(On(game, "/World/Venue2/Props/Smoke"));
    EXPECT_TRUE(On(game, "/World/Venue2/Props/Screen"));
}

TEST(DecorationShop, WithEverythingBoughtTheShopOffersNothing)
{
    GameFixture game;
    game.store.SetString("LightsIsModelBuyed", "Yes");
    game.store.SetString("BannerIsModelBuyed", "Yes");
    // Far more than any price, so a missing offer or dot cannot be put down to a lack of coins.
    game.store.SetInt("TotalCoins", 1'000'000);
    Launch(game);

    Venue1Shop(game).OpenList();
    for (int row : {0, 1}) {
        EXPECT_FALSE(On(game, Row(1, row, "Buy"))) << row;
        EXPECT_TRUE(On(game, Row(1, row, "Done"))) << row;
    }
    Venue1Shop(game).SetButtonState();
    EXPECT_FALSE(On(game, Row(1, 0, "Buy")));
    EXPECT_EQ(game.Widget<Image>(Row(1, 0, "Buy")).sprite.name, "") << "the pass styles no bought item";
    game.TakeEvents();
    Venue1Shop(game).IndicatorControll();
    EXPECT_FALSE(Dot(game).enabled);
    EXPECT_TRUE(game.TakeEvents("haptic").empty());
}

// The two passes treat a price of 0 differently: OpenList shows the row as done, and
// SetButtonState then brings its button back. The order of the calls below matters, since the
// button can be pressed only after the second pass.
TEST(DecorationShop, AFreeDecorationReadsAsBoughtButCanStillBeTaken)
{
    ShopsSetup setup;
    setup.decorations1 = {{"Flag", 0}};
    GameFixture game;
    Launch(game, setup);
    EXPECT_FALSE(On(game, "/World/Venue1/Props/Flag"));
    // The dot is shared with venue 2's shop, whose start-up may come last.
    Venue1Shop(game).IndicatorControll();
    EXPECT_TRUE(Dot(game).enabled) << "a price of 0 is covered with no coins at all";

    Venue1Shop(game).OpenList();
    EXPECT_FALSE(On(game, Row(1, 0, "Buy")));
    EXPECT_TRUE(On(game, Row(1, 0, "Done")));
    Venue1Shop(game).SetButtonState();
    EXPECT_TRUE(On(game, Row(1, 0, "Buy")));
    EXPECT_TRUE(game.Widget<Image>(Row(1, 0, "Buy")).raycastTarget);

    game.Object("/Canvas/DecorShop1").SetActive(true);
    game.Press(Row(1, 0, "Buy"));
    EXPECT_TRUE(On(game, "/World/Venue1/Props/Flag"));
    // The same result as for the paid purchase. That one began with exactly its price, so both
    // stand at 0 coins when the awards are added.
    EXPECT_EQ(EconomyOf(game.store), (Economy{0, 11, 1, 50, 100}));
}

}  // namespace
}  // namespace encore

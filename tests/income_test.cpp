// The income tick, the tap award, the fan tick, the coin pops, the totals on
// the main screen and the shops' indicator dots after each award.

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/scene/Tweens.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ShopsScene.h"

namespace encore {
namespace {

using testing::ComponentJson;
using testing::CoreScene;
using testing::CoreSceneJson;
using testing::CountHaptics;
using testing::GameFixture;

// This reads the saved total, so a test sees an award once it has been written to the store. A
// fresh install has no entry yet and reads as 0.
int32_t Coins(const GameFixture& game)
{
    return game.store.GetInt("TotalCoins", 0);
}

// Time is counted in frames of 1/60 s, so 59 frames stop just short of the first income tick and
// one more lands on it. After 14 ticks the total is 140. At 15 s the income tick adds 10 and one
// fan adds 50, which makes 200. The next fan tick is due at 35 s, which is where the last Run
// ends.
TEST(Income, FreshInstallEarnsTenAfterOneSecondAndTheFirstFanTickAt15Seconds)
{
    GameFixture game;
    game.Launch(CoreScene());
    EXPECT_EQ(game.Text("/Canvas/Coins"), "0");
    EXPECT_EQ(game.Text("/Canvas/Fans"), "0");

    game.Frames(59);
    EXPECT_EQ(Coins(game), 0);
    game.Frames(1);
    EXPECT_EQ(Coins(game), 10);
    EXPECT_EQ(game.Text("/Canvas/Coins"), "10");

    game.Run(13.98);  // to the frame before 15 s
    EXPECT_EQ(Coins(game), 140);
    EXPECT_EQ(game.store.GetInt("TotalFans", 0), 0);
    game.Frames(1);
    // The fifteenth income tick and the first fan tick: one fan at 50 coins.
    EXPECT_EQ(Coins(game), 150 + 50);
    EXPECT_EQ(game.store.GetInt("TotalFans", 0), 1);
    EXPECT_EQ(game.Text("/Canvas/Fans"), "1");
    EXPECT_EQ(game.Text("/Canvas/Coins"), "200");
    EXPECT_EQ(game.store.GetInt("TotalTargetFansPerLevelArrieved", 0), 1);

    game.Run(20);
    EXPECT_EQ(game.store.GetInt("TotalFans", 0), 2) << "fan ticks every 20 s";
}

// The presses come at 1.1, 1.2, 1.3 and 1.4 s. The first starts a wait that ends at 1.6 s, and the
// others neither add an award nor push that moment back. If each press paid for itself, the total
// at 1.85 s would be 40. If each restarted the wait, it would still be 10, since the award would
// move to 1.9 s.
TEST(Income, SeveralPressesWithinTheDelayGiveOneAward)
{
    GameFixture game;
    game.Launch(CoreScene());  // delayActiveCoins 0.5
    game.Run(1.1);
    ASSERT_EQ(Coins(game), 10);

    for (int press = 0; press < 4; ++press) {
        game.Tap();
        game.Run(0.1);
    }
    game.Run(0.35);  // 1.85 s: the award of the first press has landed
    EXPECT_EQ(Coins(game), 20);
    game.Run(0.2);
    EXPECT_EQ(Coins(game), 30) << "then the income tick at 2 s";
}

// While a press waits for its award, the income tick is dropped rather than put off. The press at
// 1.8 s is due at 2.3 s, so the tick at 2 s pays nothing and the tap award brings the total to 20.
// The next tick, at 3 s, pays as usual and makes 30.
TEST(Income, AnIncomeTickWhileAPressIsPendingPaysNothing)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(1.8);
    ASSERT_EQ(Coins(game), 10);
    CoinsManager& coins = game.Controller<CoinsManager>();
    const int32_t nextPop = coins.coinIndex;
    // This drops the pulse of the award at 1 s, so the counts below start from nothing.
    game.TakeEvents();

    game.Tap();
    game.Run(0.3);  // 2.1 s: the tick at 2 s fell inside the press's wait
    EXPECT_EQ(Coins(game), 10);
    EXPECT_EQ(coins.coinIndex, nextPop) << "no coin pop for the lost tick";
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 0u);

    game.Run(0.3);  // 2.4 s: the tap award
    EXPECT_EQ(Coins(game), 20);
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 1u);
    game.Run(0.6);
    EXPECT_EQ(Coins(game), 30);
}

TEST(Income, EachPressWaitsTheWholeDelay)
{
    GameFixture game;
    game.Launch(CoreScene());  // delayActiveCoins 0.5
    game.Run(1.1);
    ASSERT_EQ(Coins(game), 10);

    game.Tap();
    game.Run(0.45);
    EXPECT_EQ(Coins(game), 10);
    game.Run(0.1);  // 1.65 s
    EXPECT_EQ(Coins(game), 20) << "the first press";

    game.Run(0.5);  // 2.15 s, after the income tick at 2 s
    ASSERT_EQ(Coins(game), 30);
    game.Tap();
    game.Run(0.4);
    EXPECT_EQ(Coins(game), 30) << "a later press waits as long as the first";
    game.Run(0.2);  // 2.75 s
    EXPECT_EQ(Coins(game), 40);
}

TEST(Income, WithNoDelayTheTapAwardLandsInTheFrameOfThePress)
{
    GameFixture game;
    game.Load(CoreScene());
    // Loading and beginning are separate steps here, so the new delay is in place before the game
    // starts to run.
    game.Controller<CoinsManager>().delayActiveCoins = 0;
    game.Begin();
    // Half a second is short of the first income tick, so the 10 coins checked below can come only
    // from the tap.
    game.Run(0.5);
    game.Tap();
    game.Frames(1);
    EXPECT_EQ(Coins(game), 10);
}

// The index starts at 1 and wraps from 3 back to 1, so the child at index 0 is never used for a
// pop. A stored "Coins" of 25 sets the size of an award, and the pop's text shows that amount.
TEST(Income, CoinPopsCycleThroughTheChildrenAfterTheFirst)
{
    GameFixture game;
    game.store.SetInt("Coins", 25);
    game.Launch(CoreScene());  // CoinsList: Slot0, Pop1, Pop2, Pop3
    const CoinsManager& coins = game.Controller<CoinsManager>();

    std::vector<int32_t> used;
    for (int tick = 0; tick < 7; ++tick) {
        // The index is read before the second runs, so it names the pop which the coming tick will
        // use. The seventh tick uses Pop1 again, which is why the checks after the loop look at
        // that one.
        used.push_back(coins.coinIndex);
        game.Run(1);
    }
    EXPECT_EQ(used, (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(game.Text("/Canvas/CoinsList/Pop1"), "+25");
    EXPECT_TRUE(game.Shown("/Canvas/CoinsList/Pop1"));
    EXPECT_TRUE(game.Object("/Canvas/CoinsList/Pop1").GetComponent<TweenPreset>()->playing())
        << "each award replays the pop's rise";
    EXPECT_EQ(game.Object("/Canvas/CoinsList/Pop1").position().x,
              game.Object("/Canvas/CoinsStart").position().x);
}

// Three fans at 70 coins each make 210. The level counter goes up by one for the whole tick, not
// by one per fan.
TEST(Income, AFanTickPaysTicketsPerFanAndCountsOneLevelStep)
{
    GameFixture game;
    game.store.SetInt("FansCounter", 3);
    game.store.SetInt("TicketPrice", 70);
    game.store.SetInt("Coins", 0);  // income ticks pay nothing here
    game.Launch(CoreScene());
    game.Run(15);
    EXPECT_EQ(game.store.GetInt("TotalFans", 0), 3);
    EXPECT_EQ(Coins(game), 210);
    EXPECT_EQ(game.store.GetInt("TotalTargetFansPerLevelArrieved", 0), 1);
}

// The label has to show the ticket coins even though no income award follows in that frame to
// redraw it. Fourteen ticks give 140. The press at 14.7 s is due at 15.2 s, so the tick at 15 s is
// lost and the fan's 50 makes 190. The tap award then makes 200.
TEST(Income, TheTicketsShowAtOnceWhenAPressSwallowsTheIncomeTick)
{
    GameFixture game;
    game.Launch(CoreScene());
    game.Run(14.7);
    game.Tap();
    game.Run(0.3);  // 15 s: the fan tick, and an income tick lost to the pending press
    EXPECT_EQ(Coins(game), 140 + 50);
    EXPECT_EQ(game.Text("/Canvas/Coins"), "190");
    game.Run(0.3);
    EXPECT_EQ(Coins(game), 200) << "then the tap award";
}

// The cases sit on both sides of the switch to thousands. With 10 coins added, 99989 becomes 99999
// and stays plain, while 99990 becomes 100000 and reads "100.00k". The last case shows rounding to
// two decimals: 123446 reads "123.45k" and 123456 reads "123.46k".
TEST(Income, TotalsReadPlainUpTo99999ThenInThousands)
{
    struct Case {
        int32_t coins, fans;
        const char* coinsAtStart;
        const char* fansAtStart;
        const char* coinsAfterOneSecond;
    };
    const Case cases[] = {
        {99989, 99999, "99989", "99999", "99999"},
        {99990, 0, "99990", "0", "100.00k"},
        {123446, 123456, "123.45k", "123.46k", "123.46k"},
    };
    for (const Case& c : cases) {
        GameFixture game;
        game.store.SetInt("TotalCoins", c.coins);
        game.store.SetInt("TotalFans", c.fans);
        game.Launch(CoreScene());
        EXPECT_EQ(game.Text("/Canvas/Coins"), c.coinsAtStart);
        EXPECT_EQ(game.Text("/Canvas/Fans"), c.fansAtStart);
        game.Run(1);
        EXPECT_EQ(game.Text("/Canvas/Coins"), c.coinsAfterOneSecond);
    }
}

// Two decoration shops, each with one prop at 5 coins and a dot of its own,
// so that the dot that lights tells which shop was asked.
nlohmann::json SceneWithDecorationShops()
{
    nlohmann::json scene = CoreSceneJson();
    // The venue's suffix goes into the object names and the absolute paths alike, so the two shops
    // never point at each other's parts. In these nested braces a list made up of pairs that start
    // with a string becomes a JSON object and any other list an array. The extra braces around a
    // lone child therefore keep "children" an array.
    const auto shop = [](const std::string& type, const std::string& venue) {
        const std::string root = "/Decor" + venue;
        return nlohmann::json{
            {"name", "Decor" + venue},
            {"components",
             {{{"type", type},
               {"ListItem", root + "/List"},
               {"indicatorDecoration", root + "/Dot"},
               {"modelInfo",
                {{{"name", "Lamp" + venue}, {"DecorationProb", root + "/Prop"}, {"PriceModels", 5}}}}}}},
            {"children",
             {{{"name", "List"},
               {"children",
                {{{"name", "Row"},
                  {"children",
                   {{{"name", "Info"},
                     {"children", {{{"name", "Logo"}}, {{"name", "Title"}}, {{"name", "About"}}}}},
                    {{"name", "Buy"}, {"children", {{{"name", "Face"}}, {{"name", "Price"}}}}},
                    {{"name", "Done"}}}}}}}},
              {{"name", "Dot"}, {"components", {{{"type", "Image"}, {"enabled", false}}}}},
              {{"name", "Prop"}, {"active", false}}}}};
    };
    scene["objects"].push_back(shop("ShopDecorationScene1", "1"));
    scene["objects"].push_back(shop("ShopDecorationScene2", "2"));
    // The reference is taken after both shops are added, because push_back can move the array's
    // elements and leave an earlier reference dangling.
    nlohmann::json& coins = ComponentJson(scene, "Managers", "CoinsManager");
    coins["objShopDecoration1"] = "/Decor1";
    coins["objShopDecoration2"] = "/Decor2";
    return scene;
}

// The first award brings 10 coins, enough for the prop at 5 in either shop, so the dot that lights
// depends on the venue alone. Scene_3 has no shop of its own here and goes to the second one.
TEST(Income, EachAwardAsksOnlyTheCurrentVenuesDecorationShop)
{
    struct Case {
        const char* venue;
        bool firstLit, secondLit;
    };
    for (const Case c :
         {Case{"Scene_1", true, false}, Case{"Scene_2", false, true}, Case{"Scene_3", false, true}}) {
        GameFixture game;
        game.store.SetString("CurrentScene", c.venue);
        game.LoadText(SceneWithDecorationShops().dump());
        game.Begin();
        ASSERT_FALSE(game.Widget<Image>("/Decor1/Dot").enabled);
        ASSERT_FALSE(game.Widget<Image>("/Decor2/Dot").enabled);

        game.Run(1);
        EXPECT_EQ(game.Widget<Image>("/Decor1/Dot").enabled, c.firstLit) << c.venue;
        EXPECT_EQ(game.Widget<Image>("/Decor2/Dot").enabled, c.secondLit) << c.venue;
    }
}

TEST(Income, ALitDecorationDotStopsTheChecksOnAwards)
{
    GameFixture game;
    game.LoadText(SceneWithDecorationShops().dump());
    game.Begin();
    // The award looks at this dot on the main screen, while the shops in this scene light dots of
    // their own. Decor1's dot therefore stays dark although 10 coins would cover its prop at 5.
    game.Widget<Image>("/Canvas/Dots/SceneProbs").enabled = true;
    game.Run(1);
    EXPECT_FALSE(game.Widget<Image>("/Decor1/Dot").enabled);

    // A purchase elsewhere asks again whatever the dots show.
    game.Controller<CoinsManager>().CheckNotificationOnBuy();
    EXPECT_TRUE(game.Widget<Image>("/Decor1/Dot").enabled);
}

// Something to buy in every shop: the singer's and the mic's first upgrade
// steps at 400 each, and a prop in each venue at the given prices. Both are
// owned already, so the shops' checks at start see them.
std::string SceneWithEveryShop(GameFixture& game, int32_t propOfVenue1, int32_t propOfVenue2)
{
    // These entries must be in the store before the game begins. The mic's level needs none, since
    // the instrument shop starts its instruments at level 1 on a first install.
    game.store.SetString("SingerIsModelBuyed", "Yes");
    game.store.SetInt("SingerLevelNumberModel", 1);
    game.store.SetString("MicIsModelBuyed", "Yes");
    testing::ShopsSetup setup;
    setup.members = {{"Singer", 0, 0, 3}};
    setup.instruments = {{"Mic", "Singer", 0, 0, 3}};
    setup.decorations1 = {{"Lamp", propOfVenue1}};
    setup.decorations2 = {{"Stool", propOfVenue2}};
    return testing::ShopsScene(setup);
}

bool Lit(const GameFixture& game, const char* dot)
{
    return game.Widget<Image>(std::string("/Canvas/Dots/") + dot).enabled;
}

// With 1000 coins the two steps at 400 and the prop at 5 are all within reach, so the three dots
// light at the start. A check that lights a dot gives a pulse of its own, so a single pulse after
// the next tick means that no shop was asked again.
TEST(Income, LitDotsAreNotCheckedAgainOnLaterAwards)
{
    GameFixture game;
    game.store.SetInt("TotalCoins", 1000);
    game.LoadText(SceneWithEveryShop(game, 5, 5));
    game.Begin();
    ASSERT_TRUE(Lit(game, "BandGroup"));
    ASSERT_TRUE(Lit(game, "Instrument"));
    ASSERT_TRUE(Lit(game, "SceneProbs"));
    game.TakeEvents();

    game.Run(1);
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 1u) << "the coin award's own pulse, no shop's";
}

TEST(Income, APurchaseChecksTheOtherShopsDotsAndTheDecorationsOfTheVenue)
{
    // 410 coins cover every upgrade; a step at 400 leaves 10, which covers
    // the other venue's prop at 5 but not this venue's at 300.
    struct Case {
        const char* venue;
        const char* shop;  // where the step is bought
        const char* otherDot;
    };
    for (const Case c :
         {Case{"Scene_1", "ShopInstrument", "BandGroup"}, Case{"Scene_2", "ShopModels", "Instrument"}}) {
        SCOPED_TRACE(c.venue);
        GameFixture game;
        game.store.SetString("CurrentScene", c.venue);
        game.store.SetInt("TotalCoins", 410);
        const bool first = std::string(c.venue) == "Scene_1";
        // The dear prop always goes to the current venue and the cheap one to the other. If the
        // wrong decoration shop were asked, the 10 coins left would cover its prop at 5 and light
        // the dot.
        game.LoadText(SceneWithEveryShop(game, first ? 300 : 5, first ? 5 : 300));
        game.Begin();
        ASSERT_TRUE(Lit(game, c.otherDot));

        if (std::string(c.shop) == "ShopModels") {
            game.Controller<ShopModels>().BuyUpModel(0);
        } else {
            game.Controller<ShopInstrument>().BuyUpModel(0);
        }
        ASSERT_EQ(Coins(game), 10);
        EXPECT_FALSE(Lit(game, c.otherDot));
        EXPECT_FALSE(Lit(game, "SceneProbs")) << "asked of this venue's decoration shop";
    }
}

}  // namespace
}  // namespace encore

// The main screen's window buttons: the info panel and the decoration shop of
// the current venue.

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ShopsScene.h"

namespace encore {
namespace {

using testing::ComponentJson;
using testing::CoreScene;
using testing::CoreSceneJson;
using testing::CountAudio;
using testing::CountHaptics;
using testing::GameFixture;

TEST(Windows, TheInfoPanelShowsTheTotals)
{
    struct Case {
        int32_t coins;
        const char* shown;
    };
    // Amounts stay plain up to 99999 and are shown in thousands with two decimals from 100000:
    // 123456 / 1000 = 123.456, shown as 123.46k. Zero stands last because the check after the loop
    // expects its text.
    const Case cases[] = {{99999, "99999"}, {100000, "100.00k"}, {123456, "123.46k"}, {0, "0"}};
    GameFixture game;
    game.Launch(CoreScene());
    for (const Case& c : cases) {
        game.store.SetInt("TotalCoins", c.coins);
        game.store.SetInt("TotalFans", 250000);
        game.store.SetInt("TotalSponser", 3);
        game.store.SetInt("TicketPrice", 70);
        game.Controller<GameManager>().OpenInfoWindow();
        EXPECT_EQ(game.Text("/Canvas/Info/Coins"), c.shown);
        EXPECT_EQ(game.Text("/Canvas/Info/Fans"), "250.00k");
        EXPECT_EQ(game.Text("/Canvas/Info/Sponser"), "3");
        EXPECT_EQ(game.Text("/Canvas/Info/Ticket"), "70");
        EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "Yes");
    }
    // Filled once when opened: later changes wait for the next opening.
    game.store.SetInt("TotalCoins", 5);
    // A second of play would let a refresh run; the panel keeps "0" from the last case although
    // the store was set to 5.
    game.Run(1);
    EXPECT_EQ(game.Text("/Canvas/Info/Coins"), "0");
}

TEST(Windows, OpeningGivesTheClickAndThePulseWhenSwitchedOn)
{
    GameFixture game;
    game.Launch(CoreScene());
    GameManager& manager = game.Controller<GameManager>();
    // Drops what the launch produced, so the counts below hold only the four openings.
    game.TakeEvents();
    manager.OpenInfoWindow();
    manager.OpenBandGroupWindow();
    manager.OpenInstrumentWindow();
    manager.OpenDecorationWindow();
    // Taking the events also empties the list, so the later zeros are not mixed with these four.
    auto events = game.TakeEvents();
    EXPECT_EQ(CountAudio(events, "AudioManager.Button", "play"), 4u);
    EXPECT_EQ(CountHaptics(events), 4u);

    // The switches are changed while the game runs and must hold at the very next opening, without
    // a relaunch.
    game.store.SetString("IsSoundOn", "No");
    game.store.SetString("Vibration", "No");
    manager.OpenInfoWindow();
    events = game.TakeEvents();
    EXPECT_EQ(CountAudio(events, "AudioManager.Button", "play"), 0u);
    EXPECT_EQ(CountHaptics(events), 0u);
}

TEST(Windows, TheDecorationButtonOpensTheShopOfTheCurrentVenue)
{
    nlohmann::json scene = CoreSceneJson();
    // Both panels start hidden, so one that is shown afterwards was opened by the button.
    scene["objects"].push_back({{"name", "ShopScene1"}, {"active", false}});
    scene["objects"].push_back({{"name", "ShopScene2"}, {"active", false}});
    // A reference into scene: the shop links added through it are part of scene.dump() below.
    nlohmann::json& manager = ComponentJson(scene, "Managers", "GameManager");
    manager["shop"] = {{"PanelShopScene1", "/ShopScene1"}, {"PanelShopScene2", "/ShopScene2"}};

    struct Case {
        const char* venue;  // nullptr: never saved
        bool first;
    };
    // Scene_1 or no saved venue opens the first shop. The other texts tested open the second, even
    // the empty one, so a saved empty string is not treated as missing.
    const Case cases[] = {
        {nullptr, true}, {"Scene_1", true}, {"Scene_2", false}, {"Scene_3", false}, {"", false}};
    for (const Case& c : cases) {
        // A new game per case, so a panel opened for one venue cannot still be showing for the
        // next.
        GameFixture game;
        if (c.venue != nullptr) game.store.SetString("CurrentScene", c.venue);
        game.LoadText(scene.dump());
        game.Begin();
        game.Controller<GameManager>().OpenDecorationWindow();
        const std::string at = c.venue != nullptr ? c.venue : "(none)";
        EXPECT_EQ(game.Shown("/ShopScene1"), c.first) << at;
        EXPECT_EQ(game.Shown("/ShopScene2"), !c.first) << at;
    }
}

TEST(Windows, AShopOpensWithItsRowsFilledAndItsButtonsStyled)
{
    // Nothing is affordable, so that only the opening fills and styles the
    // rows: no check of a lit dot refreshes them on its own.
    struct Case {
        // Pointer to the opening method, so one loop body covers all the shops.
        void (GameManager::*open)();
        const char* venue;
        const char* row;
        const char* title;
        const char* button;
    };
    const Case cases[] = {
        {&GameManager::OpenBandGroupWindow, "Scene_1", "/Canvas/BandShop/List/Row0", "Singer", "Up"},
        {&GameManager::OpenInstrumentWindow, "Scene_1", "/Canvas/InstrumentShop/List/Row0", "Mic", "Up"},
        {&GameManager::OpenDecorationWindow, "Scene_1", "/Canvas/DecorShop1/List/Row0", "Lamp", "Buy"},
        {&GameManager::OpenDecorationWindow, "Scene_2", "/Canvas/DecorShop2/List/Row0", "Stool", "Buy"},
    };
    testing::ShopsSetup setup;
    setup.members = {{"Singer", 0, 0, 3}};
    setup.instruments = {{"Mic", "Singer", 0, 0, 3}};
    setup.decorations1 = {{"Lamp", 300}};
    setup.decorations2 = {{"Stool", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        GameFixture game;
        game.store.SetString("CurrentScene", c.venue);
        game.store.SetString("BandName", "The Testers");
        // The singer and the mic are already owned at level 1, which is why their cases look at Up
        // while the decorations look at Buy.
        game.store.SetString("SingerIsModelBuyed", "Yes");
        game.store.SetInt("SingerLevelNumberModel", 1);
        game.store.SetString("MicIsModelBuyed", "Yes");
        game.LoadText(testing::ShopsScene(setup));
        game.Begin();
        const std::string row = c.row;
        // An empty title before opening proves that the text found afterwards came from the
        // opening, not from the scene.
        ASSERT_EQ(game.Text(row + "/Info/Title"), "");

        (game.Controller<GameManager>().*c.open)();
        EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "Yes");
        EXPECT_EQ(game.Text(row + "/Info/Title"), c.title);
        EXPECT_EQ(game.Widget<Image>(row + "/" + c.button).sprite.name, testing::kDisableFace);
    }
}

}  // namespace
}  // namespace encore

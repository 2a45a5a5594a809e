// The instrument shop: starting levels, the band member each instrument
// depends on, starting prices, upgrade steps and levels, the instrument in
// the member's hands and the indicator dot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "tests/support/ShopsScene.h"

namespace encore {
namespace {

using testing::BigPicture;
using testing::Economy;
using testing::EconomyOf;
using testing::GameFixture;
using testing::ShopsScene;
using testing::ShopsSetup;

// Mic goes with the free first member; Guitar waits for the guitarist and
// asks a starting price; Tambourine depends on nobody and has two levels;
// Synth climbs all six.
ShopsSetup Instruments()
{
    ShopsSetup setup;
    setup.members = {{"Singer", 0, 0, 3}, {"Guitarist", 500, 0, 3}};
    setup.instruments = {{"Mic", "Singer", 0, 0, 3},
                         {"Guitar", "Guitarist", 300, 0, 3},
                         {"Tambourine", "", 0, 0, 2},
                         {"Synth", "", 0, 0, 6}};
    return setup;
}

std::string Row(int row, std::string_view part)
{
    return "/Canvas/InstrumentShop/List/Row" + std::to_string(row) + "/" + std::string(part);
}

bool On(const GameFixture& game, const std::string& path)
{
    return game.Object(path).activeSelf();
}

void Launch(GameFixture& game, const ShopsSetup& setup = Instruments())
{
    game.LoadText(ShopsScene(setup));
    game.Begin();
}

ShopInstrument& Shop(const GameFixture& game)
{
    return game.Controller<ShopInstrument>();
}

// The window opens: the list refresh, then the button-state pass.
void Open(GameFixture& game)
{
    game.Object("/Canvas/InstrumentShop").SetActive(true);
    Shop(game).OpenList();
    Shop(game).SetButtonState();
}

int32_t Coins(const GameFixture& game)
{
    return game.store.GetInt("TotalCoins", 0);
}

std::vector<std::string> Texts(const std::vector<nlohmann::json>& events)
{
    std::vector<std::string> texts;
    for (const auto& event : events) texts.push_back(event.value("text", ""));
    return texts;
}

TEST(InstrumentShop, TheFirstInstallStartsEveryInstrumentAtLevelOneOnce)
{
    GameFixture game;
    Launch(game);
    for (const char* name : {"Mic", "Guitar", "Tambourine", "Synth"})
        EXPECT_EQ(game.store.GetInt(std::string(name) + "LevelNumberModel", 0), 1) << name;
    EXPECT_EQ(game.store.GetString("firsttimeInstallProject", ""), "yes");
    EXPECT_EQ(Coins(game), 0);

    // Later starts rewrite nothing, and the member holds the instrument it has.
    game.store.SetInt("MicLevelNumberModel", 2);
    game.Quit();
    Launch(game);
    EXPECT_EQ(game.store.GetInt("MicLevelNumberModel", 0), 2);
    EXPECT_EQ(game.store.GetInt("GuitarLevelNumberModel", 0), 1);
    EXPECT_TRUE(game.Object("/Singer_1/Hands/Instrument2").activeSelf());
    EXPECT_FALSE(game.Object("/Singer_1/Hands/Instrument1").activeSelf());
}

TEST(InstrumentShop, AnInstrumentWaitsForTheMemberItDependsOn)
{
    GameFixture game;
    Launch(game);
    Open(game);

    // Guitar's member is not owned: the lock, the ordinary description, and
    // the pass leaves its bar and price labels alone.
    EXPECT_TRUE(On(game, Row(1, "Lock")));
    EXPECT_FALSE(On(game, Row(1, "Buy")));
    EXPECT_FALSE(On(game, Row(1, "Up")));
    EXPECT_FALSE(On(game, Row(1, "Info/Bar")));
    EXPECT_EQ(game.Text(Row(1, "Info/Description")), "Guitar sounds");
    EXPECT_EQ(game.Text(Row(1, "Up/Price")), "");
    // An instrument that depends on nobody is never locked.
    EXPECT_FALSE(On(game, Row(2, "Lock")));
    EXPECT_TRUE(On(game, Row(2, "Up")));
    EXPECT_EQ(game.Text(Row(2, "Up/Price")), "400");
    EXPECT_EQ(game.Text(Row(2, "Info/Bar/Level")), "Lvl: 1");

    // Once the guitarist is owned the unpaid guitar offers both its
    // starting price and its first upgrade.
    game.store.SetInt("GuitaristLevelNumberModel", 1);
    Open(game);
    EXPECT_FALSE(On(game, Row(1, "Lock")));
    EXPECT_TRUE(On(game, Row(1, "Buy")));
    EXPECT_TRUE(On(game, Row(1, "Up")));
    EXPECT_EQ(game.Text(Row(1, "Buy/Price")), "300");
    EXPECT_EQ(game.Text(Row(1, "Up/Price")), "400");
}

TEST(InstrumentShop, PayingTheStartingPriceOpensNoWindow)
{
    GameFixture game;
    game.store.SetInt("GuitaristLevelNumberModel", 1);
    game.store.SetInt("TotalCoins", 300);
    Launch(game);
    Open(game);
    game.TakeEvents();

    game.Press(Row(1, "Buy"));
    EXPECT_EQ(game.store.GetString("GuitarPaidStartingPrice", ""), "Yes");
    EXPECT_EQ(game.store.GetString("GuitarIsModelBuyed", ""), "Yes");
    EXPECT_EQ(game.store.GetInt("GuitarLevelNumberModel", 0), 1);
    EXPECT_EQ(EconomyOf(game.store), (Economy{0, 11, 1, 50, 0}));
    EXPECT_FALSE(On(game, Row(1, "Buy")));
    EXPECT_TRUE(On(game, Row(1, "Up")));
    EXPECT_TRUE(game.Shown("/Canvas/InstrumentShop"));
    EXPECT_FALSE(game.Shown("/Canvas/InstrumentCongrats"));
    EXPECT_EQ(Shop(game).CurrentIndexUpgrade, 0);
    const auto events = game.TakeEvents();
    std::vector<std::string> logs, sounds;
    size_t pulses = 0;
    for (const auto& event : events) {
        if (event["kind"] == "log") logs.push_back(event["text"]);
        if (event["kind"] == "audio") sounds.push_back(event["source"]);
        if (event["kind"] == "haptic") ++pulses;
    }
    EXPECT_EQ(logs, std::vector<std::string>{"is paid starting price  = Yes"});
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(pulses, 1u);
}

TEST(InstrumentShop, AnUpgradeStepRaisesTheTicketPrice)
{
    GameFixture game;
    game.store.SetInt("TotalCoins", 400);
    Launch(game);
    game.TakeEvents();

    Shop(game).BuyUpModel(2);
    // Ten more coins per fan, one more per award, and no more fans.
    EXPECT_EQ(EconomyOf(game.store), (Economy{0, 11, 1, 60, 0}));
    EXPECT_EQ(game.store.GetInt("Tambourine1", 0), 20);
    EXPECT_EQ(Texts(game.TakeEvents("log")), std::vector<std::string>{"index  = 2"});
    EXPECT_EQ(Shop(game).CurrentIndexUpgrade, 2);
}

TEST(InstrumentShop, UpgradePricesComeFromTheSameTable)
{
    struct Case {
        int32_t level, progress, price;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 400, "400"},
        {2, 80, 32200, "32k"},
        {5, 20, 220000, "220k"},
        // Only an instrument added after the first install can be at level 0;
        // it is priced at the first row rather than before the table.
        {0, 0, 400, "400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " progress " << c.progress);
        GameFixture game;
        game.store.SetString("firsttimeInstallProject", "yes");
        game.store.SetInt("SynthLevelNumberModel", c.level);
        game.store.SetInt("Synth" + std::to_string(c.level), c.progress);
        game.store.SetInt("TotalCoins", 1'000'000);
        Launch(game);
        Open(game);
        EXPECT_EQ(game.Text(Row(3, "Up/Price")), c.text);
        Shop(game).BuyUpModel(3);
        EXPECT_EQ(Coins(game), 1'000'000 - c.price);
    }
}

TEST(InstrumentShop, ACompletedLevelPutsTheNewInstrumentInTheMembersHands)
{
    GameFixture game;
    game.store.SetString("BandName", "Band");
    game.store.SetInt("Mic1", 80);
    game.store.SetInt("TotalCoins", 4500);
    Launch(game);
    Open(game);

    Shop(game).BuyUpModel(0);
    EXPECT_EQ(game.store.GetInt("MicLevelNumberModel", 0), 2);
    EXPECT_FALSE(game.store.HasKey("Mic2"));
    EXPECT_FALSE(game.Shown("/Canvas/InstrumentShop"));
    EXPECT_TRUE(game.Shown("/Canvas/InstrumentCongrats"));
    EXPECT_EQ(game.Widget<Image>("/Canvas/InstrumentCongrats/Logo").sprite.name, BigPicture("Mic", 2));
    EXPECT_TRUE(game.Object("/Singer_1/Hands/Instrument1").activeSelf())
        << "the switch waits for the confirm";

    game.store.SetString("IsPopUpWindowShow", "Yes");
    game.engine().scheduler().CancelInvoke(game.Controller<GameManager>(), "popupringNotification");
    game.TakeEvents();
    game.Press("/Canvas/InstrumentCongrats/Confirm");
    EXPECT_TRUE(game.Object("/Singer_1/Hands/Instrument2").activeSelf());
    EXPECT_FALSE(game.Object("/Singer_1/Hands/Instrument1").activeSelf());
    EXPECT_TRUE(game.Object("/Singer_1/Shine").activeSelf());
    EXPECT_FALSE(game.Shown("/Canvas/InstrumentCongrats")) << "this confirm closes its own window";
    EXPECT_FALSE(game.Shown("/Canvas/InstrumentShop"));
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No");
    EXPECT_TRUE(
        game.engine().scheduler().IsInvoking(game.Controller<GameManager>(), "popupringNotification"));
    std::vector<std::string> sounds;
    for (const auto& event : game.TakeEvents("audio")) sounds.push_back(event["source"]);
    EXPECT_EQ(sounds, std::vector<std::string>{"AudioManager.InstrumentItem"});
    EXPECT_EQ(game.store.GetInt("MicLevelNumberModel", 0), 2) << "no clamping here";
}

TEST(InstrumentShop, TheLastLevelIsFinal)
{
    GameFixture game;
    // Bought, so the indicator check prices it by its upgrade; the other
    // instruments are not and never pass the check.
    game.store.SetString("TambourineIsModelBuyed", "Yes");
    game.store.SetInt("Tambourine1", 80);
    game.store.SetInt("TotalCoins", 4500);
    Launch(game);
    game.TakeEvents();

    Shop(game).BuyUpModel(2);
    EXPECT_EQ(game.store.GetInt("TambourineLevelNumberModel", 0), 2);
    EXPECT_EQ(game.store.GetString("TambourineCanFurtherUpgradeModel", ""), "No");
    EXPECT_EQ(Texts(game.TakeEvents("log")), std::vector<std::string>{"index  = 2"})
        << "nothing else is logged";

    game.store.SetInt("TotalCoins", 1'000'000);
    Open(game);
    EXPECT_TRUE(On(game, Row(2, "Max")));
    EXPECT_FALSE(On(game, Row(2, "Up")));
    EXPECT_FALSE(On(game, Row(2, "Info/Bar")));
    EXPECT_EQ(game.Text(Row(2, "Info/Description")), "Upgraded! ");
    Shop(game).IndicatorControll();
    EXPECT_FALSE(game.Widget<Image>("/Canvas/Dots/Instrument").enabled);
}

TEST(InstrumentShop, TheButtonStatePassLightsTheDotFromWhatItShows)
{
    struct Case {
        int32_t coins;
        bool lit;
    };
    // The cheapest shown control is an upgrade at 400.
    for (const Case c : {Case{399, false}, Case{400, true}}) {
        SCOPED_TRACE(::testing::Message() << c.coins << " coins");
        GameFixture game;
        game.store.SetInt("TotalCoins", c.coins);
        Launch(game);
        game.TakeEvents();
        Shop(game).SetButtonState();
        EXPECT_EQ(game.Widget<Image>("/Canvas/Dots/Instrument").enabled, c.lit);
        EXPECT_EQ(game.Widget<Image>(Row(0, "Up")).sprite.name,
                  c.lit ? testing::kNormalFace : testing::kDisableFace);
        EXPECT_TRUE(game.TakeEvents("haptic").empty()) << "the pass never pulses";
    }
}

TEST(InstrumentShop, TheIndicatorCheckSellsOnlyByLockLevelAndUpgradesOwnedInstruments)
{
    // Guitar (row 1) waits for the guitarist, asks 300 and, here, the level
    // lock 3. The check ignores the member it depends on and its price flag.
    struct Case {
        const char* owned;
        int32_t lock, storedLevel, coins;
        bool lit;
    };
    const Case cases[] = {
        {"Yes", 0, 0, 400, true}, {"Yes", 0, 0, 399, false},   // owned: priced by its upgrade
        {"No", 3, 3, 300, true},  {"No", 3, 2, 300, false},    // for sale: needs the lock level
        {"No", 3, 3, 299, false}, {"No", 0, 9, 99999, false},  // and without a lock never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "owned " << c.owned << " lock " << c.lock << " level "
                                          << c.storedLevel << " coins " << c.coins);
        ShopsSetup setup = Instruments();
        setup.instruments[1].lock = c.lock;
        setup.instruments.resize(2);
        GameFixture game;
        // Mic has nothing left to offer.
        game.store.SetString("MicCanFurtherUpgradeModel", "No");
        game.store.SetString("GuitarIsModelBuyed", c.owned);
        game.store.SetInt("CurrentLevel", c.storedLevel);
        game.store.SetInt("TotalCoins", c.coins);
        Launch(game, setup);
        game.TakeEvents();

        Shop(game).IndicatorControll();
        EXPECT_EQ(game.Widget<Image>("/Canvas/Dots/Instrument").enabled, c.lit);
        EXPECT_EQ(game.TakeEvents("haptic").size(), c.lit ? 1u : 0u);
        EXPECT_EQ(game.Text(Row(1, "Info/Title")), c.lit ? "Guitar" : "") << "a lit dot refreshes the list";
    }
}

}  // namespace
}  // namespace encore

// What the three shops share: prices on their buttons, and purchases that
// the balance cannot cover.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shops/ShopDecorationScene1.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "tests/support/ShopsScene.h"

namespace encore {
namespace {

using testing::GameFixture;
using testing::ShopsScene;
using testing::ShopsSetup;

// One priced item in each shop: a member, its instrument and a decoration.
ShopsSetup OneOfEach(int32_t price)
{
    ShopsSetup setup;
    // The Singer and the Mic come first and carry no cost of their own, so the priced member and
    // instrument are in Row1 of their lists, while the only decoration is in Row0. The button
    // paths in the tests below depend on this order.
    setup.members = {{"Singer", 0, 0, 3}, {"Guitarist", price, 0, 3}};
    setup.instruments = {{"Mic", "Singer"}, {"Guitar", "Guitarist", price}};
    setup.decorations1 = {{"Lights", price}};
    return setup;
}

TEST(Shops, PricesOnButtonsReadInWholeThousandsFromTenThousand)
{
    struct Case {
        int32_t price;
        const char* text;
    };
    // 9999 and 10000 stand on either side of the change: the first keeps all its digits, the
    // second is divided by 1000 and reads "10k".
    const Case cases[] = {{0, "0"},       {999, "999"},     {9999, "9999"},
                          {10000, "10k"}, {142000, "142k"}, {300000, "300k"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "price " << c.price);
        GameFixture game;
        game.store.SetInt("GuitaristLevelNumberModel", 1);  // so the guitar is on offer
        game.LoadText(ShopsScene(OneOfEach(c.price)));
        game.Begin();
        // The rows are filled when a list is opened, so each shop is opened before its price text
        // is read.
        game.Controller<ShopModels>().OpenList();
        game.Controller<ShopInstrument>().OpenList();
        game.Controller<ShopDecorationScene1>().OpenList();
        EXPECT_EQ(game.Text("/Canvas/BandShop/List/Row1/Buy/Price"), c.text);
        EXPECT_EQ(game.Text("/Canvas/InstrumentShop/List/Row1/Buy/Price"), c.text);
        EXPECT_EQ(game.Text("/Canvas/DecorShop1/List/Row0/Buy/Price"), c.text);
    }
}

// A button styled while the player could pay stays pressable until the next
// button-state pass, even after the coins were spent elsewhere: the purchase
// itself refuses, and nothing changes.
TEST(Shops, APurchaseTheBalanceCannotCoverChangesNothing)
{
    struct Case {
        const char* what;
        const char* window;  // the shop's list window
        const char* button;
        int32_t price;
        // Opens the shop's list and runs its button-state pass, which is done while the player is
        // still rich.
        std::function<void(GameFixture&)> style;
    };
    const auto styleBand = [](GameFixture& game) {
        game.Controller<ShopModels>().OpenList();
        game.Controller<ShopModels>().SetButtonState();
    };
    const auto styleInstruments = [](GameFixture& game) {
        game.Controller<ShopInstrument>().OpenList();
        game.Controller<ShopInstrument>().SetButtonState();
    };
    const auto styleDecorations = [](GameFixture& game) {
        game.Controller<ShopDecorationScene1>().OpenList();
        game.Controller<ShopDecorationScene1>().SetButtonState();
    };
    // The purchases cost the 500 given to OneOfEach below. The 400 of the upgrades is not set
    // there but belongs to the shared scene, so a change of the upgrade price there has to be
    // matched here.
    const Case cases[] = {
        {"member purchase", "/Canvas/BandShop", "/Canvas/BandShop/List/Row1/Buy", 500, styleBand},
        {"member upgrade", "/Canvas/BandShop", "/Canvas/BandShop/List/Row0/Up", 400, styleBand},
        {"instrument purchase", "/Canvas/InstrumentShop", "/Canvas/InstrumentShop/List/Row1/Buy", 500,
         styleInstruments},
        {"instrument upgrade", "/Canvas/InstrumentShop", "/Canvas/InstrumentShop/List/Row0/Up", 400,
         styleInstruments},
        {"decoration purchase", "/Canvas/DecorShop1", "/Canvas/DecorShop1/List/Row0/Buy", 500,
         styleDecorations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture game;
        game.store.SetInt("GuitaristLevelNumberModel", 1);
        // Covers every price in the table, so the styling pass leaves each button pressable.
        game.store.SetInt("TotalCoins", 1'000'000);
        game.LoadText(ShopsScene(OneOfEach(500)));
        game.Begin();
        game.Object(c.window).SetActive(true);
        c.style(game);
        // Without a pressable button the press would do nothing anyway, and the test would pass
        // without reaching the purchase's own refusal.
        ASSERT_TRUE(game.Widget<Image>(c.button).raycastTarget);

        // One coin short, 499 for a price of 500, is the largest balance that must still be
        // refused. It is written straight to the store, and no button-state pass follows.
        game.store.SetInt("TotalCoins", c.price - 1);  // spent elsewhere
        // Copied after the balance was lowered, so the comparison covers the whole store: coins,
        // ownership and levels alike.
        const auto before = game.store.Entries();
        // Clears what loading and styling recorded, leaving only the press to be judged.
        game.TakeEvents();
        game.Press(c.button);
        EXPECT_EQ(game.store.Entries(), before);
        EXPECT_TRUE(game.TakeEvents().empty()) << "no sound, pulse or log line";
        // A completed purchase could close the list or open a congratulation, so the windows are
        // checked as well as the store. All of them are checked in every case, whichever shop was
        // pressed.
        EXPECT_TRUE(game.Shown(c.window));
        EXPECT_FALSE(game.Shown("/Canvas/BandCongrats"));
        EXPECT_FALSE(game.Shown("/Canvas/InstrumentCongrats"));
        EXPECT_FALSE(game.Object("/World/Venue1/Props/Lights").activeSelf());
    }
}

}  // namespace
}  // namespace encore

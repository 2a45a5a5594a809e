// The band member shop: the first member, purchases, upgrade steps and
// levels, locks, the row states, the stage figures and the indicator dot.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "tests/support/ShopsScene.h"

namespace encore {
namespace {

using testing::BigPicture;
using testing::Count;
using testing::Economy;
using testing::EconomyOf;
using testing::GameFixture;
using testing::RowPicture;
using testing::ShopsScene;
using testing::ShopsSetup;

// Member 0 is the free first member; 1 is for sale; 2 waits for level 5;
// 3 costs nothing but is not owned; 4 climbs all six levels.
ShopsSetup Band()
{
    // The fields of a member are its name, starting price, lock level and number of levels. An
    // instrument names its member second and then gives the same numbers. Both lists keep the same
    // order, because the tests use one row number for a member and its instrument.
    ShopsSetup setup;
    setup.members = {{"Singer", 0, 0, 3},
                     {"Guitarist", 500, 0, 3},
                     {"Bassist", 2000, 5, 2},
                     {"Drummer", 0, 0, 3},
                     {"Keys", 800, 0, 6}};
    setup.instruments = {{"Mic", "Singer"},
                         {"Guitar", "Guitarist", 300},
                         {"Bass", "Bassist"},
                         {"Drums", "Drummer"},
                         {"Synth", "Keys", 0, 0, 6}};
    return setup;
}

// Rows count from 0 in the order of the members, so Row(1, "Buy") is the guitarist's buy button.
std::string Row(int row, std::string_view part)
{
    return "/Canvas/BandShop/List/Row" + std::to_string(row) + "/" + std::string(part);
}

// Rows live in a closed window, so what counts is each control's own state.
bool On(const GameFixture& game, const std::string& path)
{
    return game.Object(path).activeSelf();
}

// Tests write their saved values before this call, because Begin acts on them: it grants the first
// member and places the figures of owned ones.
void Launch(GameFixture& game, const ShopsSetup& setup = Band())
{
    game.LoadText(ShopsScene(setup));
    game.Begin();
}

ShopModels& Shop(const GameFixture& game)
{
    return game.Controller<ShopModels>();
}

int32_t Coins(const GameFixture& game)
{
    return game.store.GetInt("TotalCoins", 0);
}

TEST(BandShop, FirstStartOwnsTheFirstMemberWithItsFigureOnTheStage)
{
    GameFixture game;
    Launch(game);

    EXPECT_EQ(game.store.GetString("SingerIsModelBuyed", ""), "Yes");
    EXPECT_EQ(game.store.GetInt("SingerLevelNumberModel", 0), 1);
    EXPECT_EQ(Coins(game), 0);
    // Each instrument starts at level 1, even where its member is not owned yet.
    for (const char* instrument : {"Mic", "Guitar", "Bass", "Drums", "Synth"})
        EXPECT_EQ(game.store.GetInt(std::string(instrument) + "LevelNumberModel", 0), 1) << instrument;
    // This mark is what separates a first start from later ones; tests that need a later start
    // save it themselves.
    EXPECT_EQ(game.store.GetString("firsttimeInstallProject", ""), "yes");

    GameObject* const figure = Shop(game).modelInfo[0].currentModel3DBand;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->name(), "Singer_1");
    EXPECT_EQ(figure->position(), game.Object("/Stage/Spot0").position());
    // Both shops must point at the same figure object, since the instrument shop works on the
    // figure that the band shop placed.
    EXPECT_EQ(game.Controller<ShopInstrument>().modelInfo[0].currentModel3DBand, figure);
    // It holds the instrument of level 1; the start plays no effect or sound.
    EXPECT_TRUE(game.Object("/Singer_1/Hands/Instrument1").activeSelf());
    EXPECT_FALSE(game.Object("/Singer_1/Hands/Instrument2").activeSelf());
    EXPECT_FALSE(game.Object("/Singer_1/Sparkle").activeSelf());
    for (const auto& event : game.TakeEvents("audio")) EXPECT_NE(event["source"], "AudioManager.BandMember");
    // Nobody else is owned or placed.
    for (size_t i = 1; i < Shop(game).modelInfo.size(); ++i)
        EXPECT_EQ(Shop(game).modelInfo[i].currentModel3DBand, nullptr) << i;
}

TEST(BandShop, UpgradePricesComeFromTheTable)
{
    struct Case {
        int row;
        int32_t level, progress, price;
        const char* text;
    };
    // The level picks the table row and progress / 20 the column. Level 2 at progress 40 is the
    // third price of the second row, 13200, shown as 13k; level 1 at 80 is the fifth price of the
    // first row, 4500.
    const Case cases[] = {
        {4, 1, 0, 400, "400"},    {4, 1, 80, 4500, "4500"},   {4, 2, 40, 13200, "13k"},
        {4, 3, 60, 86000, "86k"}, {4, 4, 60, 142000, "142k"}, {4, 5, 80, 300000, "300k"},
        {3, 0, 0, 400, "400"},  // a member that is not owned is priced at the first row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "row " << c.row << " level " << c.level << " progress " << c.progress);
        GameFixture game;
        const std::string name = Band().members[static_cast<size_t>(c.row)].name;
        // For level 0 nothing is saved, so the member stays unowned. Its progress is then kept
        // under the level-0 key, "Drummer0", which goes from 0 to 20.
        if (c.level > 0) {
            game.store.SetString(name + "IsModelBuyed", "Yes");
            game.store.SetInt(name + "LevelNumberModel", c.level);
            game.store.SetInt(name + std::to_string(c.level), c.progress);
        }
        game.store.SetInt("TotalCoins", 1'000'000);
        Launch(game);

        Shop(game).SetButtonState();
        // The label is read before the step is bought, because the step moves the progress on and
        // with it the price.
        EXPECT_EQ(game.Text(Row(c.row, "Up/Price")), c.text);
        Shop(game).BuyUpModel(c.row);
        EXPECT_EQ(Coins(game), 1'000'000 - c.price);
        // The key is that of the level before the step. A step from 80 finishes the level, yet
        // leaves 100 under this key, so the same sum holds for those rows too.
        EXPECT_EQ(game.store.GetInt(name + std::to_string(c.level), 0), c.progress + 20);
    }
}

TEST(BandShop, FiveUpgradeStepsRaiseTheLevelAndTheConfirmReplacesTheFigure)
{
    GameFixture game;
    // Exactly the five prices of the first table row, 12200 in total, so that the fifth step
    // leaves 0 coins.
    game.store.SetInt("TotalCoins", 400 + 1300 + 2300 + 3700 + 4500);
    Launch(game);
    game.Object("/Canvas/BandShop").SetActive(true);  // the window is open

    // Steps one to four bring the bar to 20, 40, 60 and 80; the level and both windows stay as
    // they are until the bar reaches 100.
    for (int32_t step = 1; step <= 4; ++step) {
        Shop(game).BuyUpModel(0);
        EXPECT_EQ(game.store.GetInt("Singer1", 0), 20 * step);
        EXPECT_EQ(game.store.GetInt("SingerLevelNumberModel", 0), 1);
        EXPECT_TRUE(game.Shown("/Canvas/BandShop")) << "a step inside a level keeps the window open";
        EXPECT_FALSE(game.Shown("/Canvas/BandCongrats"));
    }
    // Drops the events of the first four steps, so that the haptic count below belongs to the
    // fifth alone.
    game.TakeEvents();
    Shop(game).BuyUpModel(0);

    EXPECT_EQ(game.store.GetInt("SingerLevelNumberModel", 0), 2);
    EXPECT_EQ(game.store.GetInt("Singer1", 0), 100) << "the full bar stays behind under the finished level";
    EXPECT_FALSE(game.store.HasKey("Singer2")) << "the new level starts from 0 without a write";
    EXPECT_EQ(game.store.GetString("SingerCanFurtherUpgradeModel", "Yes"), "Yes");
    EXPECT_FALSE(game.Shown("/Canvas/BandShop"));
    EXPECT_TRUE(game.Shown("/Canvas/BandCongrats"));
    // The window already shows the picture of the level just reached, while the figure on the
    // stage changes only at the confirm.
    EXPECT_EQ(game.Widget<Image>("/Canvas/BandCongrats/Logo").sprite.name, BigPicture("Singer", 2));
    // Five steps: every coin spent, five more coins per award and five more fans per tick.
    EXPECT_EQ(EconomyOf(game.store), (Economy{0, 15, 6, 50, 0}));
    // Nothing is affordable any more, so the step's own pulse is the only one.
    EXPECT_EQ(game.TakeEvents("haptic").size(), 1u);

    Shop(game).OpenList();
    Shop(game).SetButtonState();
    EXPECT_EQ(game.Text(Row(0, "Info/Bar/Level")), "Lvl: 2");
    // The bar reads the progress under the key of the new level, "Singer2". That key is absent and
    // counts as 0, so the bar is empty although "Singer1" still holds 100.
    EXPECT_EQ(game.Widget<Image>(Row(0, "Info/Bar/Fill")).fill, 0.0f);
    EXPECT_EQ(game.Widget<Image>(Row(0, "Info/Frame/Logo")).sprite.name, RowPicture("Singer", 2));
    // The first price of the second table row, following the last price of the first row, 4500.
    EXPECT_EQ(game.Text(Row(0, "Up/Price")), "5900");

    // Set by hand so that the "No" checked after the confirm can only have been written by the
    // confirm.
    game.store.SetString("IsPopUpWindowShow", "Yes");
    game.Press("/Canvas/BandCongrats/Confirm");
    EXPECT_EQ(game.engine().Find("/Singer_1"), nullptr) << "the old figure is gone";
    GameObject* const figure = Shop(game).modelInfo[0].currentModel3DBand;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure, game.engine().Find("/Singer_2"));
    EXPECT_EQ(figure->position(), game.Object("/Stage/Spot0").position());
    // The instrument shop has to be given the new figure as well; otherwise it would keep pointing
    // at the one just removed.
    EXPECT_EQ(game.Controller<ShopInstrument>().modelInfo[0].currentModel3DBand, figure);
    // The instrument has a level of its own. It is still 1, so the level 2 figure holds the first
    // instrument.
    EXPECT_TRUE(game.Object("/Singer_2/Hands/Instrument1").activeSelf());
    EXPECT_TRUE(game.Object("/Singer_2/Sparkle").activeSelf());
    EXPECT_EQ(Count(game.TakeEvents("audio"), "source", "AudioManager.BandMember"), 1u);
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No");
    EXPECT_FALSE(game.Shown("/Canvas/BandCongrats"));
    EXPECT_FALSE(game.Shown("/Canvas/BandShop")) << "the shop stays closed until it is opened again";
    EXPECT_TRUE(
        game.engine().scheduler().IsInvoking(game.Controller<GameManager>(), "popupringNotification"));
}

TEST(BandShop, TheLastLevelIsFinal)
{
    ShopsSetup setup;
    setup.members = {{"Singer", 0, 0, 2}, {"Guitarist", 500}};
    setup.instruments = {{"Mic", "Singer"}, {"Guitar", "Guitarist"}};
    GameFixture game;
    // Progress without a saved level: the first start still grants the singer at level 1 and
    // leaves this 80 in place. One step for 4500 therefore fills the bar and reaches level 2, the
    // last one in this setup.
    game.store.SetInt("Singer1", 80);
    game.store.SetInt("TotalCoins", 4500);
    Launch(game, setup);

    game.TakeEvents();
    Shop(game).BuyUpModel(0);
    EXPECT_EQ(game.store.GetInt("SingerLevelNumberModel", 0), 2);
    EXPECT_EQ(game.store.GetString("SingerCanFurtherUpgradeModel", ""), "No");
    const auto logs = game.TakeEvents("log");
    // Reaching the last level writes exactly one log line, the one for the saved "No".
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["text"], "further upgrade  = No");
    EXPECT_EQ(game.Widget<Image>("/Canvas/BandCongrats/Logo").sprite.name, BigPicture("Singer", 2));

    Shop(game).OpenList();
    Shop(game).SetButtonState();
    // At the last level the Max control takes the place of the upgrade button, and the progress
    // bar and level text are hidden together.
    EXPECT_TRUE(On(game, Row(0, "Max")));
    EXPECT_FALSE(On(game, Row(0, "Up")));
    EXPECT_FALSE(On(game, Row(0, "Info/Bar")));
    EXPECT_EQ(game.Text(Row(0, "Info/Description")), "Upgraded! ");

    // However rich the player, the finished member lights no dot.
    game.store.SetInt("TotalCoins", 1'000'000);
    Shop(game).IndicatorControll();
    EXPECT_FALSE(game.Widget<Image>("/Canvas/Dots/BandGroup").enabled);
}

TEST(BandShop, ALockLevelHoldsTheMemberBackUntilThePlayerReachesIt)
{
    // Member 1 unlocks at the displayed level 5, that is the stored level 4;
    // the dot only counts it from the stored level 5.
    struct Case {
        int32_t storedLevel;
        bool locked, lightsDot;
    };
    // The lock compares the displayed level, which is the stored one plus 1: stored 3 gives 4 and
    // stays locked, stored 4 gives 5 and opens. The dot compares the stored level itself, so at
    // stored 4 the member can be bought while the dot is still off.
    const Case cases[] = {{3, true, false}, {4, false, false}, {5, false, true}};
    ShopsSetup setup;
    setup.members = {{"Singer", 0, 0, 2}, {"Bassist", 2000, 5, 2}};
    setup.instruments = {{"Mic", "Singer"}, {"Bass", "Bassist"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored level " << c.storedLevel);
        GameFixture game;
        // The first member has nothing left to sell.
        game.store.SetString("SingerIsModelBuyed", "Yes");
        // The singer is saved as finished at level 2 of 2, so the dot can be lit by the bassist
        // alone.
        game.store.SetInt("SingerLevelNumberModel", 2);
        game.store.SetString("SingerCanFurtherUpgradeModel", "No");
        game.store.SetInt("CurrentLevel", c.storedLevel);
        // Exactly the bassist's price, so that coins are not what holds the purchase back in any
        // of the cases.
        game.store.SetInt("TotalCoins", 2000);
        Launch(game, setup);
        // Opens the window, so that a press without effect cannot be put down to a closed window.
        game.Object("/Canvas/BandShop").SetActive(true);

        Shop(game).OpenList();
        Shop(game).SetButtonState();
        EXPECT_EQ(On(game, Row(1, "Lock")), c.locked);
        EXPECT_EQ(On(game, Row(1, "Buy")), !c.locked);
        EXPECT_FALSE(On(game, Row(1, "Up")));
        EXPECT_FALSE(On(game, Row(1, "Info/Bar")));
        EXPECT_EQ(game.Text(Row(1, "Info/Description")),
                  c.locked ? "Unlock At Level Number 5" : "Bassist plays");
        EXPECT_EQ(game.Widget<Image>("/Canvas/Dots/BandGroup").enabled, c.lightsDot);

        // While the member is locked the buy button is inactive, so the press must leave the
        // member unowned; in the other two cases the same press buys it.
        game.Press(Row(1, "Buy"));
        EXPECT_EQ(game.store.GetString("BassistIsModelBuyed", "No"), c.locked ? "No" : "Yes");
    }
}

TEST(BandShop, AFreeMemberNotYetOwnedShowsTheOwnedRowAtLevelZero)
{
    GameFixture game;
    Launch(game);
    Shop(game).OpenList();
    // A starting price of 0 is enough for the row to show the upgrade button and the bar in place
    // of the buy button, though nothing has been saved for the member.
    EXPECT_TRUE(On(game, Row(3, "Up")));
    EXPECT_TRUE(On(game, Row(3, "Info/Bar")));
    EXPECT_FALSE(On(game, Row(3, "Buy")));
    EXPECT_EQ(game.Text(Row(3, "Info/Bar/Level")), "Lvl: 0");
    EXPECT_EQ(game.Text(Row(3, "Info/Description")), "Drummer plays");
    // Level 0 has no picture of its own, so the row falls back to the picture of level 1.
    EXPECT_EQ(game.Widget<Image>(Row(3, "Info/Frame/Logo")).sprite.name, RowPicture("Drummer", 1));
}

TEST(BandShop, AButtonThePlayerCannotAffordIsGreyAndIgnoresTouches)
{
    GameFixture game;
    // One coin short of the guitarist's price of 500.
    game.store.SetInt("TotalCoins", 499);
    Launch(game);
    Shop(game).OpenList();
    Shop(game).SetButtonState();

    const Image& face = game.Widget<Image>(Row(1, "Buy"));
    // The button stays visible when the price is out of reach; only its picture and its response
    // to touches change.
    EXPECT_TRUE(On(game, Row(1, "Buy")));
    EXPECT_EQ(face.sprite.name, testing::kDisableFace);
    EXPECT_FALSE(face.raycastTarget);
    game.Object("/Canvas/BandShop").SetActive(true);
    game.Press(Row(1, "Buy"));
    EXPECT_EQ(game.store.GetString("GuitaristIsModelBuyed", "No"), "No");
    EXPECT_EQ(Coins(game), 499);

    game.store.SetInt("TotalCoins", 500);
    // The refresh is what turns the button back on after the balance has changed. 500 coins for a
    // price of 500 are enough, and the reference taken above shows the new state of the same
    // widget.
    Shop(game).SetButtonState();
    EXPECT_EQ(face.sprite.name, testing::kNormalFace);
    EXPECT_TRUE(face.raycastTarget);
    game.Press(Row(1, "Buy"));
    EXPECT_EQ(game.store.GetString("GuitaristIsModelBuyed", "No"), "Yes");
}

TEST(BandShop, BuyingAMemberPaysPlaysItsTrackAndPlacesItsFigureOnConfirm)
{
    GameFixture game;
    game.store.SetInt("TotalCoins", 500);
    Launch(game);
    game.Object("/Canvas/BandShop").SetActive(true);
    Shop(game).OpenList();
    Shop(game).SetButtonState();
    game.TakeEvents();

    game.Press(Row(1, "Buy"));
    EXPECT_EQ(game.store.GetString("GuitaristIsModelBuyed", ""), "Yes");
    EXPECT_EQ(game.store.GetInt("GuitaristLevelNumberModel", 0), 1);
    // A purchase raises the coins per award from 10 to 11 and leaves the fans per tick at 1,
    // whereas an upgrade step adds one to both.
    EXPECT_EQ(EconomyOf(game.store), (Economy{0, 11, 1, 50, 0}));
    // The purchase itself switches the row from buying to upgrading; the list is not opened again
    // in between.
    EXPECT_FALSE(On(game, Row(1, "Buy")));
    EXPECT_TRUE(On(game, Row(1, "Up")));
    EXPECT_FALSE(game.Shown("/Canvas/BandShop"));
    EXPECT_TRUE(game.Shown("/Canvas/BandCongrats"));
    EXPECT_EQ(game.Widget<Image>("/Canvas/BandCongrats/Logo").sprite.name, BigPicture("Guitarist", 1));
    // Purchase and figure are two steps. The member is already saved as owned here, but its place
    // on the stage stays empty until the confirm.
    EXPECT_EQ(Shop(game).modelInfo[1].currentModel3DBand, nullptr) << "the figure waits for the confirm";
    // Row 1 has the guitar track.
    EXPECT_EQ(game.store.GetString("IsGuitaristOn", ""), "Yes");
    const auto events = game.TakeEvents();
    EXPECT_EQ(Count(events, "text", "Buy"), 1u) << "the buy control's name goes to the log";
    // The member's track starts with the purchase, while the band member sound is heard at the
    // confirm.
    EXPECT_EQ(Count(events, "source", "AudioManager.MusicGuaitar"), 1u);
    EXPECT_EQ(Count(events, "kind", "haptic"), 1u);

    game.Press("/Canvas/BandCongrats/Confirm");
    GameObject* const figure = Shop(game).modelInfo[1].currentModel3DBand;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->name(), "Guitarist_1");
    EXPECT_EQ(figure->position(), game.Object("/Stage/Spot1").position());
    EXPECT_TRUE(game.Object("/Guitarist_1/Hands/Instrument1").activeSelf());
    EXPECT_TRUE(game.Object("/Guitarist_1/Sparkle").activeSelf());
    EXPECT_EQ(Count(game.TakeEvents("audio"), "source", "AudioManager.BandMember"), 1u);
    // The member brings its instrument, paid and owned, for nothing.
    EXPECT_EQ(game.store.GetString("GuitarPaidStartingPrice", ""), "Yes");
    EXPECT_EQ(game.store.GetString("GuitarIsModelBuyed", ""), "Yes");
    // The guitar has a price of 300 in this setup, yet the balance is 0 before and after the
    // confirm, so the member's purchase covers it.
    EXPECT_EQ(Coins(game), 0);
}

TEST(BandShop, ARefusedUpgradeLeavesAPendingConfirmWithItsMember)
{
    GameFixture game;
    game.store.SetInt("TotalCoins", 500);
    Launch(game);
    Shop(game).BuyModel(1);  // the congratulation window for the guitarist is up
    ASSERT_EQ(Coins(game), 0);

    // The refusal must come before the shop notes which row the next confirm is for. If the row
    // were noted first, the confirm below would work on the singer, and the guitarist, already
    // paid for, would be left without a figure.
    Shop(game).BuyUpModel(0);  // the singer's upgrade is refused: no coins
    EXPECT_EQ(game.store.GetInt("Singer1", 0), 0);
    // Called directly, as the confirm step: it must place the guitarist and leave the singer's
    // first figure in place.
    Shop(game).InstantiatenewModel();
    ASSERT_NE(Shop(game).modelInfo[1].currentModel3DBand, nullptr);
    EXPECT_EQ(Shop(game).modelInfo[1].currentModel3DBand->name(), "Guitarist_1");
    EXPECT_EQ(Shop(game).modelInfo[0].currentModel3DBand->name(), "Singer_1");
}

TEST(BandShop, AFigureWithoutAnInstrumentSwitcherLeavesTheInstrumentAlone)
{
    ShopsSetup setup = Band();
    // This figure has nothing that switches instruments. The confirm still places it, but the
    // effect, the sound and the gift of the guitar are skipped together.
    setup.members[1].carriesInstrument = false;
    GameFixture game;
    game.store.SetInt("TotalCoins", 500);
    Launch(game, setup);
    Shop(game).BuyModel(1);
    game.TakeEvents();
    Shop(game).InstantiatenewModel();

    ASSERT_NE(Shop(game).modelInfo[1].currentModel3DBand, nullptr);
    EXPECT_FALSE(game.Object("/Guitarist_1/Sparkle").activeSelf());
    EXPECT_EQ(game.store.GetString("GuitarPaidStartingPrice", "No"), "No");
    EXPECT_EQ(Count(game.TakeEvents("audio"), "source", "AudioManager.BandMember"), 0u);
}

TEST(BandShop, ASavedLevelPastTheListsUsesTheirLastEntries)
{
    // Guitarist has three levels of pictures and figures; a save may hold
    // more (a shortened list), and the confirm step clamps to 1..10.
    struct Case {
        int32_t saved, afterConfirm;
        const char* figure;
    };
    // The confirm keeps 4, since it lies within 1 to 10, though the lists end at 3; it lowers 12
    // to 10 and raises 0 to 1. The figure is chosen separately, as the last or first entry of the
    // list.
    const Case cases[] = {{4, 4, "Guitarist_3"}, {12, 10, "Guitarist_3"}, {0, 1, "Guitarist_1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "saved level " << c.saved);
        GameFixture game;
        game.store.SetString("GuitaristIsModelBuyed", "Yes");
        game.store.SetInt("GuitaristLevelNumberModel", c.saved);
        Launch(game);

        ASSERT_NE(Shop(game).modelInfo[1].currentModel3DBand, nullptr);
        // The start already chooses the figure within the list, before a confirm has corrected the
        // saved level.
        EXPECT_EQ(Shop(game).modelInfo[1].currentModel3DBand->name(),
                  c.saved > 3 ? "Guitarist_3" : "Guitarist_1");
        Shop(game).OpenList();
        Shop(game).SetButtonState();
        EXPECT_EQ(game.Widget<Image>(Row(1, "Info/Frame/Logo")).sprite.name,
                  RowPicture("Guitarist", c.saved > 3 ? 3 : 1));
        // Priced at the row of the last picture (level 3), not past it.
        if (c.saved > 3) {
            EXPECT_EQ(game.Text(Row(1, "Up/Price")), "40k");
        }

        // Names the row that the confirm works on. It is normally set by a purchase or a finished
        // level; here it is set by hand, because nothing was bought.
        Shop(game).CurrentIndextemp = 1;
        Shop(game).InstantiatenewModel();
        EXPECT_EQ(game.store.GetInt("GuitaristLevelNumberModel", 0), c.afterConfirm);
        EXPECT_EQ(Shop(game).modelInfo[1].currentModel3DBand->name(), c.figure);
    }
}

TEST(BandShop, EveryStartPlacesTheOwnedMembersHoldingTheirInstruments)
{
    GameFixture game;
    // Marks the save as one that has been started before, so the members and levels below come
    // from the save and not from the first start.
    game.store.SetString("firsttimeInstallProject", "yes");
    game.store.SetString("SingerIsModelBuyed", "Yes");
    game.store.SetInt("SingerLevelNumberModel", 1);
    game.store.SetInt("MicLevelNumberModel", 1);
    game.store.SetString("GuitaristIsModelBuyed", "Yes");
    game.store.SetInt("GuitaristLevelNumberModel", 2);
    // The guitar's level differs from the guitarist's on purpose: level 3 picks the third
    // instrument in the hands of the level 2 figure, which shows that the two levels are looked up
    // independently.
    game.store.SetInt("GuitarLevelNumberModel", 3);
    Launch(game);

    const auto& members = Shop(game).modelInfo;
    ASSERT_NE(members[0].currentModel3DBand, nullptr);
    ASSERT_NE(members[1].currentModel3DBand, nullptr);
    EXPECT_EQ(members[0].currentModel3DBand->name(), "Singer_1");
    EXPECT_EQ(members[1].currentModel3DBand->name(), "Guitarist_2");
    EXPECT_EQ(members[1].currentModel3DBand->position(), game.Object("/Stage/Spot1").position());
    EXPECT_TRUE(game.Object("/Guitarist_2/Hands/Instrument3").activeSelf());
    EXPECT_FALSE(game.Object("/Guitarist_2/Hands/Instrument1").activeSelf());
    // Restoring a figure at the start is silent: the effect and the band member sound belong to
    // the confirm.
    EXPECT_FALSE(game.Object("/Guitarist_2/Sparkle").activeSelf());
    for (size_t i = 2; i < members.size(); ++i) EXPECT_EQ(members[i].currentModel3DBand, nullptr) << i;
    EXPECT_EQ(Count(game.TakeEvents("audio"), "source", "AudioManager.BandMember"), 0u);
}

// A hand-edited save may hold any instrument level: no model is held for one
// outside the list, and nothing overflows on the way (the sanitizer build
// stops at signed overflow).
TEST(BandShop, AHostileSavedInstrumentLevelHoldsNoInstrument)
{
    // Level 1 is the first entry, so the index is the level minus 1. For the smallest 32-bit
    // number that subtraction has no 32-bit result, so the level has to be checked before the
    // index is worked out.
    for (const int32_t level :
         {std::numeric_limits<int32_t>::min(), -1, 0, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(::testing::Message() << "saved instrument level " << level);
        GameFixture game;
        game.store.SetString("firsttimeInstallProject", "yes");
        game.store.SetString("GuitaristIsModelBuyed", "Yes");
        game.store.SetInt("GuitaristLevelNumberModel", 2);
        game.store.SetInt("GuitarLevelNumberModel", level);
        Launch(game);

        for (const char* instrument : {"Instrument1", "Instrument2", "Instrument3"})
            EXPECT_FALSE(game.Object(std::string("/Guitarist_2/Hands/") + instrument).activeSelf())
                << instrument;
        Shop(game).CurrentIndextemp = 1;
        Shop(game).InstantiatenewModel();
        // The confirm clamps the level of the member but leaves the instrument's as it was saved,
        // even when it lies outside the list.
        EXPECT_EQ(game.store.GetInt("GuitarLevelNumberModel", 0), level);
    }
}

TEST(BandShop, TheIncomeLoopLightsTheDotOnceSomethingBecomesAffordable)
{
    ShopsSetup setup;
    setup.members = {{"Singer", 0, 0, 3}};
    setup.instruments = {{"Mic", "Singer", 0, 0, 3}};
    GameFixture game;
    game.store.SetString("BandName", "Band");  // not a first run
    // Five coins short of the first upgrade at 400, so a single income tick of 10 is enough to
    // cross the price.
    game.store.SetInt("TotalCoins", 395);
    Launch(game, setup);
    const Image& dot = game.Widget<Image>("/Canvas/Dots/BandGroup");
    EXPECT_FALSE(dot.enabled);
    // The title is filled by the refresh of the rows, so an empty title shows that the refresh has
    // not run yet.
    EXPECT_EQ(game.Text(Row(0, "Info/Title")), "") << "no refresh while nothing is affordable";
    game.TakeEvents();

    game.Run(1);  // the income tick: 405 coins, and the first upgrade costs 400
    EXPECT_TRUE(dot.enabled);
    EXPECT_EQ(game.Text(Row(0, "Info/Title")), "Singer");
    EXPECT_EQ(game.Text(Row(0, "Up/Price")), "400");
    // The coin pulse, then the band member shop's check and its pass, which
    // ends with the check again. The instrument, never bought itself, does
    // not pass the instrument shop's check; its pass lights that dot silently.
    EXPECT_EQ(game.TakeEvents("haptic").size(), 3u);
    EXPECT_TRUE(game.Widget<Image>("/Canvas/Dots/Instrument").enabled);

    game.Run(1);  // lit dots are not polled
    // Only the coin pulse is left, because neither shop is checked again while its dot is lit.
    EXPECT_EQ(game.TakeEvents("haptic").size(), 1u);
}
}  // namespace
}  // namespace encore

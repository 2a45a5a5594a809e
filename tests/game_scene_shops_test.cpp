// The shops, the venues and the crowd of the game's own scene, played
// through the headless driver with the scene's own controls: the first
// start, a purchase refused and made, the new member on the stage, a prop
// that stays after a restart, the second venue and its decoration shop.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunEncore.h"

namespace encore {
namespace {

using nlohmann::json;
using test::RunEncore;
using test::RunResult;
using test::TempDir;

// One command. For a `pref get` or a `get`, `expect` is what its line
// holds: the saved value (null when absent), or some fields of the object,
// label or image; a reference left unset reads null.
struct Step {
    const char* command;
    json expect = nullptr;
};

const json kShown = {{"active", true}};
const json kHidden = {{"active", false}};

// Plays the steps on the game's own scene in one run of the driver and
// checks every line they print.
void Play(const std::vector<Step>& steps)
{
    std::string script;
    std::vector<const Step*> printing;
    for (const Step& step : steps) {
        script += std::string(step.command) + "\n";
        const std::string command = step.command;
        if (command.rfind("get ", 0) == 0 || command.rfind("pref get ", 0) == 0) printing.push_back(&step);
    }

    const TempDir dir;
    const RunResult result = RunEncore(
        dir,
        {"headless", "--save", (dir / "save.db").string(), "--scene", ENCORE_SOURCE_ASSETS "/scene.json"},
        script);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = result.OutLines();
    ASSERT_EQ(lines.size(), printing.size()) << result.out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Step& step = *printing[i];
        const json value = json::parse(lines[i]).at("value");
        if (step.expect.is_object()) {
            for (const auto& [field, want] : step.expect.items())
                EXPECT_EQ(value.value(field, json()), want) << step.command;
        } else {
            EXPECT_EQ(value, step.expect) << step.command;
        }
    }
}

TEST(GameSceneShops, AFirstPurchaseOfEachKindThroughTheScenesControls)
{
    const std::vector<Step> steps = {
        {"start"},
        // The first member plays from the first start, for free, on the stage.
        {R"(pref get "Luna VoxIsModelBuyed")", "Yes"},
        {R"(pref get "Luna VoxLevelNumberModel")", 1},
        {R"(pref get "MicrophoneLevelNumberModel")", 1},
        {R"(pref get "Synth KeyboardLevelNumberModel")", 1},
        {"pref get TotalCoins", nullptr},
        {"get ShopModels.modelInfo[0].currentModel3DBand", kShown},
        {"get ShopModels.modelInfo[1].currentModel3DBand", nullptr},
        // Rex Riff costs 1500 from the displayed level 2: one coin short, the
        // button is grey and ignores the press.
        {"pref set TotalCoins int 1499"},
        {"pref set CurrentLevel int 2"},
        {"press /Canvas/BandButton"},
        {"get ShopModels.textPriceBuy[1]", {{"text", "1500"}}},
        {"get ShopModels.buyButton[1]", {{"activeInHierarchy", true}}},
        {"press ShopModels.buyButton[1]"},
        {R"(pref get "Rex RiffIsModelBuyed")", nullptr},
        {"pref get TotalCoins", 1499},
        // With the coins, the purchase, the window and the new figure.
        {"pref set TotalCoins int 1500"},
        {"press /Canvas/BandButton"},
        {"press ShopModels.buyButton[1]"},
        {R"(pref get "Rex RiffIsModelBuyed")", "Yes"},
        {"pref get TotalCoins", 0},
        {"pref get Coins", 11},
        {"pref get IsGuitaristOn", "Yes"},
        {"get ShopModels.windowCongratulation", kShown},
        {"press /Canvas/BandCongrats/Panel/Confirm"},
        {"get ShopModels.windowCongratulation", kHidden},
        {"get ShopModels.modelInfo[1].currentModel3DBand", kShown},
        {R"(pref get "Electric GuitarPaidStartingPrice")", "Yes"},
        {"pref get TotalCoins", 0},
        // A decoration of venue 1.
        {"pref set TotalCoins int 300"},
        {"press /Canvas/DecorButton"},
        {"get GameManager.shop.PanelShopScene1", kShown},
        {"press ShopDecorationScene1.buyButton[0]"},
        {"pref get TotalCoins", 0},
        {"pref get AFKincome", 100},
        {"get ShopDecorationScene1.modelInfo[0].DecorationProb", kShown},
        // Venue 2 waits for the displayed level 5.
        {"press /Canvas/VenueButton"},
        {"get Location.listScene[1].textUnlock", {{"text", "Level5"}}},
        {"get Location.listScene[1].goButton", kHidden},
        // The crowd: the second fan tick makes the total 2.
        {"advance 35"},
        {"pref get TotalNumbersOfFansShow", 1},
        {"quit"},
        {"start"},
        {"get ShopDecorationScene1.modelInfo[0].DecorationProb", kShown},
        {"get ShopModels.modelInfo[1].currentModel3DBand", kShown},
        {"pref set CurrentLevel int 4"},
        {"press /Canvas/VenueButton"},
        {"get Location.listScene[1].goButton", {{"activeInHierarchy", true}}},
        {"press Location.listScene[1].goButton"},
        {"pref get CurrentScene", "Scene_2"},
        {"get Location.listScene[0].Environment", kHidden},
        {"get Location.listScene[1].Environment", kShown},
        {"press /Canvas/DecorButton"},
        {"get GameManager.shop.PanelShopScene2", kShown},
        {"get GameManager.shop.PanelShopScene1", kHidden},
        {"quit"},
    };
    Play(steps);
}

// The shops' cursors, which the scene and the driver read: each operation
// leaves its own at the index it was given, each loop over the items at the
// last one, and the member shop's confirm leaves the instrument shop's too.
TEST(GameSceneShops, TheCursorsStayWhereTheShopsStepsLeaveThem)
{
    Play({
        {"start"},
        {"advance 1"},
        {"press /Canvas/BandNamePanel/Panel/Confirm"},
        {"pref set TotalCoins int 500000"},
        {"advance 1"},
        {"get ShopModels.CurrentIndex", 4},
        {"get ShopInstrument.CurrentIndex", 4},
        {"get ShopDecorationScene1.CurrentIndex", 5},
        {"call ShopModels.BuyModel 1"},
        {"get ShopModels.CurrentIndex", 1},
        {"get ShopModels.CurrentIndextemp", 1},
        {"call ShopModels.InstantiatenewModel"},
        {"get ShopModels.CurrentIndex", 1},
        {"get ShopInstrument.CurrentIndex", 1},
        {"call ShopModels.BuyUpModel 0"},
        {"get ShopModels.CurrentIndex", 0},
        {"call ShopInstrument.BuyUpModel 1"},
        {"get ShopInstrument.CurrentIndex", 1},
        {"call ShopInstrument.InstantiatenewModel"},
        {"get ShopInstrument.CurrentIndex", 1},
        {"call ShopInstrument.BuyModel 2"},
        {"get ShopInstrument.CurrentIndex", 2},
        {"call ShopDecorationScene1.BuyModel 2"},
        {"get ShopDecorationScene1.CurrentIndex", 5},
        {"call ShopModels.OpenList"},
        {"get ShopModels.CurrentIndex", 4},
        {"advance 30"},
        {"get ShopModels.CurrentIndex", 4},
        {"get ShopInstrument.CurrentIndex", 4},
        {"get ShopDecorationScene2.CurrentIndex", 5},
    });
}

}  // namespace
}  // namespace encore

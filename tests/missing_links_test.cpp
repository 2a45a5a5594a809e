// A scene the loader takes never stops the game: the default scene with
// the game manager's and the coin controller's links left out plays through
// every bound control, and the shops still sell without a sound to play.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/GameFixture.h"
#include "tests/support/PlayThrough.h"

namespace encore {
namespace {

using testing::ComponentJson;
using testing::GameFixture;

// Parses the default scene, nulls some of its links in memory and plays the result, to show that
// neither the controls nor the shops depend on them. The parse allows comments in the JSON and
// throws if the file is absent or malformed, which fails the test. The edited scene goes back to
// text through dump(), so that the fixture loads it as it would any scene text.
nlohmann::json DefaultSceneJson()
{
    std::ifstream in(std::filesystem::path(ENCORE_SOURCE_ASSETS) / "scene.json");
    return nlohmann::json::parse(in, nullptr, true, true);
}

// The name goes into the trace of a failure. The function edits the scene it is given in place, so
// each use starts from a newly parsed scene, or the cuts would add up.
struct Cut {
    const char* what;
    std::function<void(nlohmann::json&)> cut;
};

// The test of the shops takes the first entry by its index, so the cut of the audio manager has to
// stay first.
const Cut kCuts[] = {
    {"no audio manager",
     [](nlohmann::json& s) { ComponentJson(s, "Managers", "GameManager")["audioManager"] = nullptr; }},
    {"no shops for the coin controller",
     [](nlohmann::json& s) {
         nlohmann::json& coins = ComponentJson(s, "Managers", "CoinsManager");
         for (const char* field :
              {"objShopModels", "objShopInstrument", "objShopDecoration1", "objShopDecoration2"})
             coins[field] = nullptr;
     }},
    {"no shops for the game manager",
     [](nlohmann::json& s) {
         nlohmann::json& shop = ComponentJson(s, "Managers", "GameManager")["shop"];
         // items() gives access to the elements themselves, so this nulls the scene's own fields
         // and keeps their keys.
         for (auto& [field, value] : shop.items()) value = nullptr;
     }},
};

TEST(MissingLinks, TheDefaultSceneWithALinkLeftOutPlaysThroughEveryControl)
{
    for (const Cut& c : kCuts) {
        SCOPED_TRACE(c.what);
        nlohmann::json scene = DefaultSceneJson();
        c.cut(scene);
        GameFixture game;
        game.LoadText(scene.dump());
        testing::PlayThrough(game);
    }
}

TEST(MissingLinks, WithoutAnAudioManagerEveryShopStillSells)
{
    nlohmann::json scene = DefaultSceneJson();
    kCuts[0].cut(scene);
    GameFixture game;
    // Stored before the scene loads, so that the purchases are not turned down for want of coins.
    game.store.SetInt("TotalCoins", 1'000'000);
    game.LoadText(scene.dump());
    game.Begin();

    Engine& engine = game.engine();
    const struct {
        const char* controller;
        const char* operation;
        const char* boughtKey;
    } purchases[] = {
        {"ShopModels", "BuyModel", "Rex RiffIsModelBuyed"},
        {"ShopDecorationScene1", "BuyModel", nullptr},
        {"ShopInstrument", "BuyUpModel", nullptr},
    };
    for (const auto& p : purchases) {
        SCOPED_TRACE(p.controller);
        // Read again for each purchase, since the one before has already lowered the coins.
        const int32_t before = game.store.GetInt("TotalCoins", 0);
        Component* const shop = engine.FindController(p.controller);
        ASSERT_NE(shop, nullptr);
        ASSERT_TRUE(engine.Call(*shop, p.operation, int32_t{1}));
        EXPECT_LT(game.store.GetInt("TotalCoins", 0), before) << "paid";
        if (p.boughtKey != nullptr) {
            EXPECT_EQ(game.store.GetString(p.boughtKey, "No"), "Yes");
        }
    }
    // The confirm steps that play the new member's and instrument's sounds.
    for (const char* controller : {"ShopModels", "ShopInstrument"}) {
        // The loop above has found both controllers and would have ended the test on a null one,
        // so they can be dereferenced here. The monostate stands for no argument.
        EXPECT_TRUE(engine.Call(*engine.FindController(controller), "InstantiatenewModel", std::monostate{}));
    }
    // Goes on for 60 frames, so that anything the calls left running meets the missing link too.
    game.Frames(60);
}

}  // namespace
}  // namespace encore

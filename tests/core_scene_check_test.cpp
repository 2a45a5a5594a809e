// What the game core's controllers require of the scene: a scene that breaks
// a requirement stops loading with one line naming the field.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/load/SceneLoader.h"
#include "tests/support/GameFixture.h"

namespace encore {
namespace {

using nlohmann::json;
using testing::ComponentJson;
using testing::CoreSceneJson;
using testing::GameFixture;

// The unedited test scene must load, or the broken copies below could fail for a reason other than
// their edit.
TEST(CoreSceneCheck, TheTestSceneAndTheGameSceneLoad)
{
    GameFixture game;
    EXPECT_NO_THROW(game.Load(testing::CoreScene()));
    EXPECT_NO_THROW(game.Load(ENCORE_SOURCE_ASSETS "/scene.json"));
}

TEST(CoreSceneCheck, BrokenListsAreNamedByTheirField)
{
    struct Case {
        const char* what;
        std::function<void(json& manager, json& coins)> edit;
        const char* message;  // the end of the error line
    };
    // The counts in the messages depend on the sizes in the test scene: erasing index 5 of six
    // ring icons leaves five. Some minimums come from a neighbouring list, so adding a third name
    // makes iconPeople need three entries although iconPeople itself is untouched.
    const Case cases[] = {
        {"no coins manager", [](json& m, json&) { m["coinsManager"] = nullptr; },
         "/coinsManager: must be set"},
        {"no popup kinds", [](json& m, json&) { m["stringpopup"] = json::array(); },
         "/stringpopup: needs at least 1 entries, has 0"},
        {"an unknown popup kind",
         [](json& m, json&) {
             // The first entry is a valid kind, so the error has to name index 1. The accepted
             // spelling is "Sponser"; the usual one is refused.
             m["stringpopup"] = {"Question", "Sponsor"};
         },
         "/stringpopup/1: is \"Sponsor\"; a popup kind is Question, Sponser or Donation"},
        {"a ring icon short", [](json& m, json&) { m["spritRingPop"].erase(5); },
         "spritRingPop: needs at least 6 entries, has 5"},
        {"nine questions", [](json& m, json&) { m["question"]["strQuestion"].erase(9); },
         "question/strQuestion: needs at least 10 entries, has 9"},
        {"nine right answers", [](json& m, json&) { m["question"]["CorrenctAns"].erase(0); },
         "question/CorrenctAns: needs at least 10 entries, has 9"},
        {"two answer captions", [](json& m, json&) { m["question"]["textAnswer"].erase(2); },
         "question/textAnswer: needs at least 3 entries, has 2"},
        {"a fan without a portrait", [](json& m, json&) { m["question"]["strNames"].push_back("Eve"); },
         "question/iconPeople: needs at least 3 entries, has 2"},
        {"no donors", [](json& m, json&) { m["donation"]["strName"] = json::array(); },
         "donation/strName: needs at least 1 entries, has 0"},
        {"a donor without a portrait", [](json& m, json&) { m["donation"]["sprtDonationIcon"].erase(1); },
         "donation/sprtDonationIcon: needs at least 2 entries, has 1"},
        {"a negative tap delay", [](json&, json& c) { c["delayActiveCoins"] = -0.5; },
         "delayActiveCoins: must be 0 or more seconds"},
        {"a coin pool without pops", [](json&, json& c) { c["CoinsList"] = "/Canvas/CoinsList/Slot0"; },
         "CoinsList: needs at least 2 entries, has 0"},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so one broken field does not carry over into the next.
        json scene = CoreSceneJson();
        // ComponentJson yields references into the scene, so the edits show up in the dump below.
        c.edit(ComponentJson(scene, "Managers", "GameManager"),
               ComponentJson(scene, "Managers", "CoinsManager"));
        GameFixture game;
        try {
            game.LoadText(scene.dump());
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const SceneError& error) {
            const std::string line = error.what();
            // Only the end is compared, so the text before the field's name may differ without
            // failing the case.
            EXPECT_TRUE(line.ends_with(c.message)) << c.what << ": " << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << c.what;
        }
    }
}

}  // namespace
}  // namespace encore

// A fresh install played through the headless driver, on the game core's test
// scene and on the game's own scene: the first coins, the first fan tick, the
// level-up offer on the eleventh fan tick and its payout.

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

constexpr const char* kScript = R"(start
advance 1
pref get TotalCoins
get CoinsManager.textTotalCoins
advance 14
pref get TotalCoins
pref get TotalFans
get CoinsManager.textTotalFans
advance 199.98
get GameManager.gameplay.buttonLevelUp
advance 0.02
get GameManager.gameplay.buttonLevelUp
pref get TotalCoins
events
press GameManager.gameplay.buttonLevelUp
get GameManager.gameplay.textLevelNumber
advance 0.45
pref get TotalCoins
advance 2.1
pref get TotalCoins
pref get CurrentLevel
events
quit
)";

// The analytics and flush entries of an `events` line, in order.
std::vector<json> Reports(const json& line)
{
    std::vector<json> reports;
    for (const json& event : line.at("events"))
        if (event.at("kind") == "analytics" || event.at("kind") == "flush") reports.push_back(event);
    return reports;
}

class FreshInstall : public ::testing::TestWithParam<const char*> {};

TEST_P(FreshInstall, EarnsCountsFansAndPaysTheFirstLevelUp)
{
    const TempDir dir;
    const RunResult result =
        RunEncore(dir, {"headless", "--save", (dir / "save.db").string(), "--scene", GetParam()}, kScript);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<json> out;
    for (const std::string& line : result.OutLines()) out.push_back(json::parse(line));
    ASSERT_EQ(out.size(), 14u) << result.out;

    EXPECT_EQ(out[0]["value"], 10) << "after 1 s";
    EXPECT_EQ(out[1]["value"]["text"], "10");
    // 15 s: fifteen income ticks and the first fan tick, one fan at 50 coins.
    EXPECT_EQ(out[2]["value"], 200);
    EXPECT_EQ(out[3]["value"], 1);
    EXPECT_EQ(out[4]["value"]["text"], "1");
    // The eleventh fan tick, at 215 s, offers the level-up.
    EXPECT_EQ(out[5]["value"]["active"], false);
    EXPECT_EQ(out[6]["value"]["active"], true);
    EXPECT_EQ(out[7]["value"], 2150 + 11 * 50);
    EXPECT_EQ(Reports(out[8]),
              (std::vector<json>{
                  {{"kind", "analytics"}, {"name", "Level Start"}, {"params", {{"Current Level", 0}}}},
                  {{"kind", "flush"}},
              }));

    EXPECT_EQ(out[9]["value"]["text"], "Level: 2");
    EXPECT_EQ(out[10]["value"], 2700) << "the count-up waits half a second";
    EXPECT_EQ(out[11]["value"], 2700 + 1100 + 20)
        << "1100 over two seconds, with the ticks at 216 s and 217 s";
    EXPECT_EQ(out[12]["value"], 1);
    EXPECT_EQ(Reports(out[13]),
              (std::vector<json>{
                  {{"kind", "analytics"}, {"name", "LevelUp"}, {"params", {{"Next Level", 1}}}},
                  {{"kind", "flush"}},
              }));
}

INSTANTIATE_TEST_SUITE_P(Scenes, FreshInstall,
                         ::testing::Values(ENCORE_TEST_DATA "/core_scene.json",
                                           ENCORE_SOURCE_ASSETS "/scene.json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("CoreTestScene") : std::string("GameScene");
                         });

}  // namespace
}  // namespace encore

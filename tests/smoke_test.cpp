// The shipped program as a player or a tester meets it: the example of
// docs/headless.md gives the answers written there, and the demo counter
// of the tests' scenes is no part of the game.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunEncore.h"

namespace encore {
namespace {

using test::RunEncore;
using test::RunResult;
using test::TempDir;

TEST(Smoke, TheShippedGameAnswersTheDocumentedExample)
{
    const TempDir dir;
    const RunResult result = RunEncore(dir, {"headless", "--save", (dir / "save.db").string()},
                                       "start\nadvance 1\nget GameManager.gameplay.textLevelNumber\n"
                                       "press /Canvas/BandNamePanel/Panel/Confirm\nadvance 20\n"
                                       "pref get TotalFans\nquit\n",
                                       {}, ENCORE_BINARY);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "{\"path\":\"GameManager.gameplay.textLevelNumber\",\"value\":{\"text\":\"Level: 1\"}}\n"
              "{\"key\":\"TotalFans\",\"value\":1}\n");
}

TEST(Smoke, TheShippedGameKnowsNoDemoCounter)
{
    const TempDir dir;
    const RunResult result = RunEncore(
        dir,
        {"headless", "--save", (dir / "save.db").string(), "--scene", ENCORE_TEST_DATA "/demo_scene.json"},
        "start\n", {}, ENCORE_BINARY);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("unknown component type \"DemoCounter\""), std::string::npos) << result.err;
}

}  // namespace
}  // namespace encore

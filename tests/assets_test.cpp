// Finding the assets folder with no flags, from the build folder and from an
// installed copy.

#include "app/Assets.h"

#include <gtest/gtest.h>

#include "tests/support/RunEncore.h"

namespace encore {
namespace {

using test::TempDir;

TEST(Assets, ChosenFolderWins)
{
    const TempDir dir;
    std::filesystem::create_directories(InstalledAssets(dir / "bin"));
    test::WriteFile(InstalledAssets(dir / "bin") / "scene.json", "{}");
    EXPECT_EQ(FindAssets(dir / "mine", dir / "bin"), dir / "mine");
}

TEST(Assets, InstalledFolderNeedsAScene)
{
    const TempDir dir;
    const std::filesystem::path bin = dir / "bin";
    const std::filesystem::path installed = InstalledAssets(bin);
    EXPECT_TRUE(installed.string().starts_with(dir.path().string())) << installed;

    std::filesystem::create_directories(installed);
    EXPECT_EQ(FindAssets(std::nullopt, bin), ENCORE_SOURCE_ASSETS)
        << "an empty share folder is not an install";
    test::WriteFile(installed / "scene.json", "{}");
    EXPECT_EQ(FindAssets(std::nullopt, bin), installed);
    EXPECT_EQ(DefaultScene(installed), installed / "scene.json");
}

// A copy of the binary laid out as `cmake --install` lays it out finds its
// scene with no flags.
TEST(Assets, InstalledCopyFindsItsScene)
{
    const TempDir dir;
    const std::filesystem::path bin = dir / "prefix" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(ENCORE_DEMO_BINARY, bin / "encore");
    std::filesystem::create_directories(InstalledAssets(bin));
    std::filesystem::copy_file(ENCORE_TEST_DATA "/demo_scene.json", InstalledAssets(bin) / "scene.json");

    const std::vector<std::string> args = {"headless", "--save", (dir / "save.db").string()};
    const test::RunResult result =
        test::RunEncore(dir, args, "start\nget DemoCounter.step\n", {}, (bin / "encore").string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "{\"path\":\"DemoCounter.step\",\"value\":1}\n");
}

}  // namespace
}  // namespace encore

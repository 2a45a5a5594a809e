// The window front-end and the report's charts are modules that `encore`
// loads beside itself only when a window, a `shot` or a report needs them:
// the driver plays without them, a missing or broken one is told in one
// line, and the installed layout finds them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunEncore.h"

namespace encore {
namespace {

using test::ReadFile;
using test::RunEncore;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

const std::filesystem::path kBuilt = std::filesystem::path(ENCORE_BINARY).parent_path();

// A copy of the built program in `folder`, with none of the modules.
std::string ProgramIn(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "encore";
    std::filesystem::copy_file(ENCORE_BINARY, program);
    return program.string();
}

std::string ShotScript(const TempDir& dir)
{
    return "start\nadvance 1\nshot " + (dir / "shot.png").string() + "\nquit\n";
}

TEST(Modules, TheDriverPlaysWithoutThemAndAShotSaysWhichIsMissing)
{
    const TempDir dir;
    const std::string program = ProgramIn(dir / "bin");
    const std::vector<std::string> args = {"headless", "--save", (dir / "save.db").string()};

    const RunResult played =
        RunEncore(dir, args, "start\nadvance 20\npref get TotalFans\nquit\n", {}, program);
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out, "{\"key\":\"TotalFans\",\"value\":1}\n");

    const RunResult shot = RunEncore(dir, args, ShotScript(dir), {}, program);
    EXPECT_EQ(shot.status, 1);
    const std::filesystem::path installed = dir / ENCORE_INSTALL_MODULES_DIR / "encore-window.so";
    EXPECT_EQ(shot.err, "encore: line 3: the window front-end is not installed (looked for " +
                            installed.lexically_normal().string() + " and " +
                            (dir / "bin" / "encore-window.so").string() + ")\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST(Modules, AMissingOrBrokenModuleIsToldInOneLine)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* broken;  // a file of this name that is no module, or null
        const char* told;
        bool fifo = false;  // the broken file is a FIFO, which would hang dlopen
    };
    const Case cases[] = {
        {"the window", {}, nullptr, "encore: the window front-end is not installed (looked for "},
        {"the report",
         {"report", "--hours", "1"},
         nullptr,
         "encore: the report's charting is not installed (looked for "},
        {"a broken window module", {}, "encore-window.so", "encore: the window front-end cannot be loaded: "},
        {"a broken charts module",
         {"report", "--hours", "1"},
         "encore-charts.so",
         "encore: the report's charting cannot be loaded: "},
        {"a FIFO in the window module's place",
         {},
         "encore-window.so",
         "encore: the window front-end cannot be loaded: ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const std::string program = ProgramIn(dir / "bin");
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((dir / "bin" / c.broken).c_str(), 0600), 0);
        } else if (c.broken != nullptr) {
            WriteFile(dir / "bin" / c.broken, "not a module\n");
        }
        // The window plays a save of its own, the report writes a page.
        std::vector<std::string> args = c.args;
        const std::string page = (dir / "report.html").string();
        if (args.empty())
            args = {"--save", (dir / "save.db").string()};
        else
            args.insert(args.end(), {"--out", page});
        const RunResult result = RunEncore(dir, args, "", {{"DISPLAY", ":0"}}, program);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(c.told, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        if (c.fifo) {
            EXPECT_NE(result.err.find("is not a regular file"), std::string::npos) << result.err;
        }
        EXPECT_FALSE(std::filesystem::exists(page));
        EXPECT_FALSE(std::filesystem::exists(dir / "save.db"));
    }
}

TEST(Modules, AreFoundInTheInstalledLayout)
{
    const TempDir dir;
    const std::string program = ProgramIn(dir / "bin");
    const std::filesystem::path modules = dir / ENCORE_INSTALL_MODULES_DIR;
    std::filesystem::create_directories(modules);
    for (const char* module : {"encore-window.so", "encore-charts.so"})
        std::filesystem::copy_file(kBuilt / module, modules / module);

    const RunResult shot =
        RunEncore(dir, {"headless", "--save", (dir / "save.db").string()}, ShotScript(dir), {}, program);
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(ReadFile(dir / "shot.png").substr(1, 3), "PNG");

    const RunResult report =
        RunEncore(dir, {"report", "--hours", "1", "--out", (dir / "report.html").string()}, "", {}, program);
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(ReadFile(dir / "report.html").find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace encore

// The `encore` command line: options, environment settings and their errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/RunEncore.h"

namespace encore {
namespace {

using test::RunEncore;
using test::RunResult;
using test::TempDir;

const std::string kDemoScene = ENCORE_TEST_DATA "/demo_scene.json";

// Counts newline characters, not pieces of text, so a last line without its newline is missed:
// "a\nb" gives 1. An expected count of 1 therefore also asks for the message to end its line.
size_t LineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// One command line that must be refused. The args may not be empty, since the loop labels each
// case with args.back(); the environment holds settings for that run alone.
struct BadLine {
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    const char* reason;  // a piece of the message
};

// Wrong options, values and settings all end the same way: status 2, nothing on standard output
// and a single prefixed line on standard error. That line must name the culprit, so that a case
// cannot pass by failing for some other reason.
TEST(CommandLine, BadCommandLinesExitWithOneLine)
{
    const TempDir dir;
    const std::string save = (dir / "save.db").string();
    // The rows share one folder and one save path. A save opened by one row would stay there and
    // fail the later rows too, so the first failure reported is the one to look at.
    const BadLine kBad[] = {
        {{"--bogus"}, {}, "bogus"},
        {{"fly"}, {}, "fly"},
        {{"headless", "--save", save, "--fps", "0"}, {}, "fps"},
        {{"headless", "--save", save, "--fps", "fast"}, {}, "fps"},
        {{"headless", "--save", save, "--seed", "-1"}, {}, "seed"},
        {{"headless", "--save", save, "--platform", "ios"}, {}, "ios"},
        {{"headless", "--save", save, "--clock", "yesterday"}, {}, "yesterday"},
        {{"headless", "--save", save, "--clock", "2030-13-01T00:00:00"}, {}, "2030-13-01"},
        // Dates the wall clock holds, but too near its ends to run on.
        {{"headless", "--save", save, "--clock", "2262-04-01T00:00:00"}, {}, "clock"},
        {{"headless", "--save", save, "--clock", "1700-01-01T00:00:00"}, {}, "clock"},
        {{"headless", "--save", save, "--script", (dir / "none.txt").string()}, {}, "none.txt"},
        {{"headless", "--save", save, "extra"}, {}, "extra"},
        {{"headless", "--save"}, {}, "save"},
        {{"headless", "--save", save}, {{"ENCORE_PLATFORM", "ios"}}, "ENCORE_PLATFORM"},
        {{"headless", "--save", save}, {{"ENCORE_VERBOSE", "loud"}}, "ENCORE_VERBOSE"},
    };
    for (const BadLine& bad : kBad) {
        SCOPED_TRACE(bad.args.back());
        // The script on standard input is valid and would write a value if it ran. Empty output
        // and an absent save then show that the command line is judged before any command is
        // carried out.
        const RunResult result = RunEncore(dir, bad.args, "pref set Ran int 1\n", bad.environment);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(LineCount(result.err), 1u) << result.err;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(result.err.rfind("encore: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(bad.reason), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(save)) << "a bad command line opens no save";
    }
}

// Help is asked for at both levels, because the program and its subcommand each answer with a text
// of their own. Both count as success and go to standard output.
TEST(CommandLine, HelpListsTheHeadlessCommands)
{
    const TempDir dir;
    const RunResult top = RunEncore(dir, {"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("headless"), std::string::npos) << top.out;
    const RunResult headless = RunEncore(dir, {"headless", "--help"});
    EXPECT_EQ(headless.status, 0);
    for (const char* word : {"--script", "--clock", "advance SECONDS", "pref dump", "quit steps"})
        EXPECT_NE(headless.out.find(word), std::string::npos) << word;
}

TEST(CommandLine, VersionPrintsTheProgramAndItsVersion)
{
    const TempDir dir;
    const RunResult result = RunEncore(dir, {"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "encore " ENCORE_VERSION "\n");
    // The comparison above takes the version from the build, so it would hold for a malformed one
    // too. This one checks the shape: regex_match must cover the whole text, so "1.2" or
    // "1.2.3-beta" fails.
    EXPECT_TRUE(std::regex_match(result.out, std::regex("encore [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << result.out;
    EXPECT_EQ(result.err, "");
    const RunResult help = RunEncore(dir, {"--help"});
    for (const char* option : {"--version", "--save", "--scene"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, SaveDefaultsToThePlayersDataFolder)
{
    // RunEncore points XDG_DATA_HOME into the sandbox.
    const TempDir dir;
    // No --save is given, so the path has to come from the data folder. The status is asserted
    // first because a failed run would make the missing file a misleading second error.
    const RunResult result = RunEncore(dir, {"headless", "--scene", kDemoScene}, "pref set Here int 1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "xdg" / "encore" / "save.db"));
}

// No run here passes --scene, so the scene must be found in the assets folder. The second run sets
// both sources, with the environment pointing at the empty folder: if the environment won, it
// would fail just as the third run does.
TEST(CommandLine, AssetsComeFromTheFlagThenTheEnvironment)
{
    const TempDir dir;
    std::filesystem::create_directories(dir / "good");
    std::filesystem::create_directories(dir / "empty");
    // The copy is renamed because scene.json is the name looked for inside an assets folder.
    std::filesystem::copy_file(kDemoScene, dir / "good" / "scene.json");
    const std::string save = (dir / "save.db").string();
    const std::string script = "start\nget DemoCounter.countKey\n";

    const RunResult fromEnvironment =
        RunEncore(dir, {"headless", "--save", save}, script, {{"ENCORE_ASSETS", (dir / "good").string()}});
    EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
    EXPECT_NE(fromEnvironment.out.find("DemoCount"), std::string::npos);

    const RunResult flagWins =
        RunEncore(dir, {"headless", "--save", save, "--assets", (dir / "good").string()}, script,
                  {{"ENCORE_ASSETS", (dir / "empty").string()}});
    EXPECT_EQ(flagWins.status, 0) << flagWins.err;

    const RunResult noScene =
        RunEncore(dir, {"headless", "--save", save}, script, {{"ENCORE_ASSETS", (dir / "empty").string()}});
    // Status 1 and not 2: the command line is well formed, and the run fails only when the scene
    // is not there.
    EXPECT_EQ(noScene.status, 1);
    EXPECT_NE(noScene.err.find("scene.json"), std::string::npos) << noScene.err;
}

TEST(CommandLine, ScriptFileAndVerboseLog)
{
    const TempDir dir;
    test::WriteFile(dir / "script.txt", "start\ncall DemoCounter.Rename Trio\n");
    const std::vector<std::string> args = {"headless", "--save",   (dir / "save.db").string(),   "--scene",
                                           kDemoScene, "--script", (dir / "script.txt").string()};
    // The text on standard input is no command. Success with an empty error stream shows that
    // --script replaces standard input and does not add to it.
    const RunResult quiet = RunEncore(dir, args, "this standard input is ignored\n");
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    // The flag goes into a copy, so that the last run can use the plain arguments and owe its log
    // to ENCORE_VERBOSE alone.
    std::vector<std::string> verboseArgs = args;
    verboseArgs.push_back("--verbose");
    const RunResult flag = RunEncore(dir, verboseArgs);
    EXPECT_EQ(flag.status, 0);
    EXPECT_NE(flag.err.find("renamed  = Trio"), std::string::npos) << flag.err;
    const RunResult environment = RunEncore(dir, args, "", {{"ENCORE_VERBOSE", "1"}});
    EXPECT_NE(environment.err.find("renamed  = Trio"), std::string::npos) << environment.err;
}

TEST(CommandLine, NoSubcommandPlaysInAWindow)
{
    // The window quits by itself once it has written its screenshot.
    const TempDir dir;
    // SDL's dummy drivers need neither a screen nor a sound device, so the window path also runs
    // on a machine without them.
    const RunResult result = RunEncore(dir, {"--save", (dir / "save.db").string(), "--scene", kDemoScene}, "",
                                       {{"SDL_VIDEODRIVER", "dummy"},
                                        {"SDL_AUDIODRIVER", "dummy"},
                                        {"ENCORE_SCREENSHOT", (dir / "shot.png").string()},
                                        {"ENCORE_SCREENSHOT_AFTER", "1.5"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
    // A second, headless process reads the save the window left behind. It loads no scene and
    // never starts the game, so both values must have been written by the first run.
    const RunResult saved = RunEncore(dir, {"headless", "--save", (dir / "save.db").string()},
                                      "pref has DemoCount\npref get DemoQuits\n");
    EXPECT_EQ(saved.out, "{\"key\":\"DemoCount\",\"has\":true}\n{\"key\":\"DemoQuits\",\"value\":1}\n")
        << "the scene and the save reached the window, which quit through the game";
}

TEST(CommandLine, OptionsBeforeTheSubcommandCount)
{
    const TempDir dir;
    // The subcommand comes last, so both options are read before it is known. The save appearing
    // at the given path shows that the value still reaches it.
    const RunResult result =
        RunEncore(dir, {"--save", (dir / "before.db").string(), "--scene", kDemoScene, "headless"},
                  "pref set Here int 1\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "before.db"));
}

}  // namespace
}  // namespace encore

// The headless driver, run as a separate process on scripts against the demo
// scene, each test in its own save folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/RunEncore.h"
#include "tests/support/SmallDisk.h"

namespace encore {
namespace {

using nlohmann::json;
using test::RunEncore;
using test::RunResult;
using test::TempDir;

const std::string kDemoScene = ENCORE_TEST_DATA "/demo_scene.json";

// Gives each test its own folder, save path and scene. Runs within one test share the save unless
// the test reassigns it, which lets a later process check what an earlier one left on disk. Each
// run is a new process, so nothing carries over in memory.
class Headless : public ::testing::Test {
protected:
    // Uses save and scene as they are at the call, so a test changes them beforehand. The extra
    // arguments go after the fixed ones.
    RunResult Run(const std::string& script, std::vector<std::string> extra = {},
                  const std::map<std::string, std::string>& environment = {}) const
    {
        std::vector<std::string> args = {"headless", "--save", save.string(), "--scene", scene};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunEncore(dir, args, script, environment);
    }

    // Each line of standard output as JSON; fails the test on a line that is not.
    static std::vector<json> Parsed(const RunResult& result)
    {
        // A line that does not parse becomes a discarded value instead of an exception. It fails
        // the check but is still stored, so positions here match the lines of output.
        std::vector<json> objects;
        for (const std::string& line : result.OutLines()) {
            const json object = json::parse(line, nullptr, false);
            EXPECT_TRUE(object.is_object()) << line;
            objects.push_back(object);
        }
        return objects;
    }

    // The values of `pref get` lines, in order.
    static std::vector<json> PrefValues(const RunResult& result)
    {
        // An answer with a key but no value, such as one from `pref has`, comes out as null; an
        // unset key reads as null too.
        std::vector<json> values;
        for (const json& object : Parsed(result))
            if (object.contains("key")) values.push_back(object.value("value", json()));
        return values;
    }

    // Has to stay ahead of save, whose initialiser uses it; members are set up in the order they
    // are declared.
    TempDir dir;
    std::filesystem::path save = dir / "save" / "save.db";
    std::string scene = kDemoScene;
};

// --- scripts and their answers ------------------------------------------------

// A check on one answer line: the JSON at a pointer into it ("" for the whole
// line), or only that the pointer leads somewhere, or nowhere.
constexpr std::string_view kPresent = "(present)";
// Neither marker is valid JSON, so it can't be mistaken for an expected value.
constexpr std::string_view kAbsent = "(absent)";
struct Answer {
    // Counts answers from 0, not script lines: start and advance print nothing, so a script of
    // start, get, advance, get has answers 0 and 1.
    size_t line;
    const char* at;
    std::string_view is;  // JSON text, kPresent or kAbsent
    const char* why = "";
};

// One row of the table below: a script, how to run it and what it must print. The defaults mean no
// earlier run, no extra arguments and the demo scene, so a row names only what differs.
struct Answered {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string script;
    std::vector<std::string> extra = {};  // more of the command line
    // Compared exactly, so an unexpected answer fails the row even when no check in answers looks
    // at it.
    size_t lines = 0;                     // how many answer lines
    std::vector<Answer> answers = {};
    const char* scene = nullptr;  // null: the demo scene
    // A run on the same save first, and the status it ends with.
    std::string before = {};
    // Read only when before is not empty. A row whose first script ends in a bad command sets 2.
    int beforeStatus = 0;
};

// Expected values are JSON text, so a string carries its own quotes. The numbers follow from the
// steps before them: the button's 10 and the switch's 5 make 15, and a call with -20 leaves -5. In
// the clock row, 23:00 plus 30 minutes is 23:30; 2 s of play and 90 minutes give 01:00:02 on the
// next day, half a minute back gives 00:59:32, and an hour between runs 01:59:32. After DemoCount
// is set to 100, one second of play shows 101.
const Answered kAnswered[] = {
    {.name = "RunsTheSceneOnAVirtualClock",
     .script = "# the counter adds one every second\n"
               "\n"
               "start\n"
               "get DemoCounter.board.countLabel\n"
               "advance 3\n"
               "get DemoCounter.board.countLabel\n"
               "pref get DemoCount\n"
               "advance 0.5\n"
               "pref get DemoCount\n"
               "get DemoCounter.step\n"
               "get DemoCounter.countKey\n"
               "get DemoCounter.buttons\n",
     .lines = 7,
     .answers = {{0, "", R"({"path":"DemoCounter.board.countLabel","value":{"text":"Count: 0"}})"},
                 {1, "/value", R"({"text":"Count: 3"})"},
                 {2, "", R"({"key":"DemoCount","value":3})"},
                 {3, "/value", "3"},
                 {4, "/value", "1"},
                 {5, "/value", R"("DemoCount")"},
                 {6, "/value", R"({"length":3})"}}},
    {.name = "ReportsWidgetsAndObjects",
     .script = "start\n"
               "get DemoCounter.badge\n"
               "get /Canvas/Switch\n"
               "get /Canvas/HiddenButton\n"
               "get DemoCounter.board.toggle\n"
               "toggle /Canvas/Switch off\n"
               "get DemoCounter.board.toggle\n",
     .lines = 5,
     .answers = {{0, "/value/sprite", R"("coin")"},
                 {0, "/value/fill", "0.5"},
                 {0, "/value/enabled", "true"},
                 {0, "/value/raycastTarget", "false"},
                 {1, "/value/active", kPresent},
                 {1, "/value/activeInHierarchy", kPresent},
                 {1, "/value/position", kPresent},
                 {1, "/value/children", kPresent},
                 {2, "/value/activeInHierarchy", "false"},
                 {3, "/value", R"({"on":true})"},
                 {4, "/value", R"({"on":false})"}}},
    {.name = "UnsetReferencesReadAsNull",
     .script = "start\nget DemoCounter.badge\nget DemoCounter.board.countLabel\nadvance 2\n",
     .lines = 2,
     .answers = {{0, "/value", "null"}, {1, "/value", "null"}},
     .scene = ENCORE_TEST_DATA "/bare_demo_scene.json"},
    {.name = "ControlsActAsThePlayerWould",
     .script = "start\n"
               "press DemoCounter.buttons[0]\n"  // bound to Add 10
               "press /Canvas/HiddenButton\n"    // inactive: nothing
               "press DemoCounter.buttons[2]\n"  // not a raycast target: nothing
               "pref get DemoCount\n"
               "toggle /Canvas/Switch off\n"  // its handler adds 5
               "toggle /Canvas/Switch off\n"  // same state: nothing
               "pref get DemoCount\n"
               "call DemoCounter.Add -20\n"
               "call DemoCounter.Rename \"The Band\"\n"
               "get DemoCounter.board.countLabel\n"
               "text DemoCounter.board.noteLabel \"a note with spaces\"\n"
               "get DemoCounter.board.noteLabel\n"
               "call DemoCounter.ShowIn DemoCounter.board.noteLabel\n"
               "get DemoCounter.board.noteLabel\n"
               "pref get DemoName\n",
     .lines = 6,
     .answers = {{0, "/value", "10"},
                 {1, "/value", "15"},
                 {2, "/value/text", R"("The Band: -5")"},
                 {3, "/value/text", R"("a note with spaces")"},
                 {4, "/value/text", R"("The Band: -5")"},
                 {5, "/value", R"("The Band")"}}},
    // The save is read back by a second process while no frame has run since.
    {.name = "WritesBetweenFramesAreCommittedAtOnce",
     .script = "pref get DemoCount\npref get DemoName\npref has DemoQuits\n",
     .lines = 3,
     .answers = {{0, "/value", "7"},
                 {1, "/value", R"("Solo")"},
                 {2, "", R"({"key":"DemoQuits","has":false})", "the quit steps must not run"}},
     .before = "start\ncall DemoCounter.Add 7\ncall DemoCounter.Rename Solo\n"},
    {.name = "TapGoesDownInTheNextFrameOnly",
     .script = "start\n"
               "tap\n"
               "pref get DemoTaps\n"
               "advance 1\n"
               "pref get DemoTaps\n"
               "tap\n"
               "tap\n"
               "advance 0.1\n"
               "pref get DemoTaps\n",
     .lines = 3,
     .answers = {{0, "/value", "null"}, {1, "/value", "1"}, {2, "/value", "2"}}},
    {.name = "StartQuitStartIsARelaunchOnTheSameSave",
     .script = "start\n"
               "advance 2\n"
               "quit\n"
               "pref get DemoQuits\n"
               "start\n"
               "get DemoCounter.board.countLabel\n"
               "advance 3\n"
               "quit\n"
               "pref get DemoRuns\n"
               "pref get DemoQuits\n"
               "pref get DemoCount\n",
     .lines = 5,
     .answers = {{0, "/value", "1"},
                 {1, "/value/text", R"("Count: 2")", "the second run reads what the first saved"},
                 {2, "/value", "2"},
                 {3, "/value", "2"},
                 {4, "/value", "5"}}},
    {.name = "EndOfInputCommitsWithoutTheQuitSteps",
     .script = "pref dump\n",
     .lines = 1,
     .answers = {{0, "/prefs/DemoCount", "4"}, {0, "/prefs/DemoRuns", "1"}, {0, "/prefs/DemoQuits", kAbsent}},
     .before = "start\nadvance 4\n"},
    {.name = "PrefWordsWorkBeforeDuringAndBetweenRuns",
     .script = "pref has DemoCount\n"
               "pref set DemoCount int 100\n"
               "pref set DemoName str \"Big Band\"\n"
               "pref has DemoCount\n"
               "start\n"
               "advance 1\n"
               "get DemoCounter.board.countLabel\n"
               "pref set DemoCount int -2147483648\n"
               "pref get DemoCount\n"
               "quit\n"
               "pref set Other str \"\"\n"
               "pref dump\n",
     .lines = 5,
     .answers = {{0, "", R"({"key":"DemoCount","has":false})"},
                 {1, "/has", "true"},
                 {2, "/value/text", R"("Big Band: 101")"},
                 {3, "/value", "-2147483648"},
                 {4, "/prefs/DemoName", R"("Big Band")"},
                 {4, "/prefs/Other", R"("")"},
                 {4, "/prefs/DemoQuits", "1"}}},
    {.name = "ClockMovesWithGameTimeAndByHand",
     .script = "clock +30\n"  // before a run: moves the start
               "start\n"
               "call DemoCounter.Stamp\n"
               "pref get DemoStamp\n"
               "advance 2\n"
               "clock +90\n"
               "call DemoCounter.Stamp\n"
               "pref get DemoStamp\n"
               "clock -0.5\n"
               "call DemoCounter.Stamp\n"
               "pref get DemoStamp\n"
               "quit\n"
               "clock +60\n"  // time away between runs
               "start\n"
               "call DemoCounter.Stamp\n"
               "pref get DemoStamp\n"
               "pref get DemoCount\n",
     .extra = {"--clock", "2030-01-31T23:00:00"},
     .lines = 5,
     .answers = {{0, "/value", R"("2030-01-31T23:30:00")"},
                 {1, "/value", R"("2030-02-01T01:00:02")"},
                 {2, "/value", R"("2030-02-01T00:59:32")"},
                 {3, "/value", R"("2030-02-01T01:59:32")"},
                 {4, "/value", "2", "moving the clock runs no frames"}}},
    // A tenth of a second summed ten times falls short of one second; game
    // time counted from frames does not.
    {.name = "GameTimeDoesNotDriftOverLongRuns",
     .script = "start\n"
               "advance 1\n"
               "pref get DemoCount\n"
               "advance 0.1\nadvance 0.1\nadvance 0.1\nadvance 0.1\nadvance 0.1\n"
               "advance 0.1\nadvance 0.1\nadvance 0.1\nadvance 0.1\nadvance 0.1\n"
               "pref get DemoCount\n"
               "advance 3598\n"
               "pref get DemoCount\n"
               "call DemoCounter.Stamp\n"
               "pref get DemoStamp\n",
     .extra = {"--fps", "10", "--clock", "2030-06-01T00:00:00"},
     .lines = 4,
     .answers = {{0, "/value", "1"},
                 {1, "/value", "2"},
                 {2, "/value", "3600"},
                 {3, "/value", R"("2030-06-01T01:00:00")"}}},
    {.name = "WritesBeforeABadCommandAreKept",
     .script = "pref get DemoCount\n",
     .lines = 1,
     .answers = {{0, "/value", "3"}},
     .before = "start\ncall DemoCounter.Add 3\nfly\n",
     .beforeStatus = 2},
    // A label's text can hold any bytes (typed, or a hand-edited save): answers
    // replace what is not UTF-8, as pref get does.
    {.name = "AnswersReplaceBytesThatAreNotUtf8",
     .script = "start\n"
               "text DemoCounter.board.noteLabel \"a\xff\xc3z\"\n"
               "get DemoCounter.board.noteLabel\n"
               "pref set Name str \"\xfe\"\n"
               "pref get Name\n",
     .lines = 2,
     .answers = {{0, "/value/text", "\"a\xef\xbf\xbd\xef\xbf\xbdz\""}, {1, "/value", "\"\xef\xbf\xbd\""}}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Answered. Without it a failing row would be shown as raw bytes.
void PrintTo(const Answered& c, std::ostream* out)
{
    *out << c.name;
}

// Joins the fixture to the table: each row runs as a test of its own with a new fixture, hence a
// fresh save.
class HeadlessAnswers : public Headless, public ::testing::WithParamInterface<Answered> {};

// Runs the optional first script, then the row's script on the same save. Status, error output and
// the number of answers are checked before single answers are looked at, so a broken run is
// reported by its cause and not by a missing value.
TEST_P(HeadlessAnswers, AsExpected)
{
    const Answered& c = GetParam();
    if (c.scene != nullptr) scene = c.scene;
    if (!c.before.empty()) {
        // The row's extra arguments are left out here; they apply to the second run only.
        const RunResult before = Run(c.before);
        ASSERT_EQ(before.status, c.beforeStatus) << before.err;
    }
    const RunResult result = Run(c.script, c.extra);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<json> lines = Parsed(result);
    // Stops the test on a mismatch, because the checks index into these lines.
    ASSERT_EQ(lines.size(), c.lines) << result.out;
    for (const Answer& answer : c.answers) {
        SCOPED_TRACE(std::to_string(answer.line) + " " + answer.at);
        const json& line = lines.at(answer.line);
        // An empty pointer means the whole document, so it is found in any line; "/value/text"
        // steps into value and then into text.
        const json::json_pointer at(answer.at);
        if (answer.is == kAbsent) {
            EXPECT_FALSE(line.contains(at)) << line << " " << answer.why;
            continue;
        }
        // Must stop the test when the path is missing, since the const lookup that follows needs
        // it to exist.
        ASSERT_TRUE(line.contains(at)) << line << " " << answer.why;
        if (answer.is != kPresent) {
            // Both sides are parsed JSON, so the order of keys and the spacing in the expected
            // text make no difference.
            EXPECT_EQ(line[at], json::parse(answer.is)) << answer.why;
        }
    }
}

// The last argument names each test after its row, giving
// Scripts/HeadlessAnswers.AsExpected/TapGoesDownInTheNextFrameOnly, for example, in place of a
// number.
INSTANTIATE_TEST_SUITE_P(Scripts, HeadlessAnswers, ::testing::ValuesIn(kAnswered),
                         [](const ::testing::TestParamInfo<Answered>& info) { return info.param.name; });

// The default scene's quiz opens over the spot a player taps; the first
// answer's middle is there (the panel is centred, the answer 50 px below).
TEST_F(Headless, ATapAtAPointClicksWhatItLandsOnButNotAWindowStillOpening)
{
    scene = ENCORE_SOURCE_ASSETS "/scene.json";
    // Ends with its only get, so each run built on it has the quiz's first state as answer 0.
    const std::string quizOpen =
        "start\n"
        "advance 1\n"
        "press /Canvas/BandNamePanel/Panel/Confirm\n"
        "advance 30\n"
        "get /Canvas/QuizWindow\n";
    const auto shown = [](const json& line) { return line["value"]["activeInHierarchy"].get<bool>(); };

    // Taps within the first 0.4 s, the first before a frame has even run,
    // answer nothing; the tap award still comes.
    const RunResult opening = Run(quizOpen +
                                  "pref get TotalCoins\n"
                                  "tap 360 690\n"
                                  "advance 0.2\n"
                                  "tap 360 690\n"
                                  "advance 0.15\n"
                                  "get /Canvas/QuizWindow\n"
                                  "pref get TotalCoins\n"
                                  "advance 0.1\n"
                                  "tap 360 690\n"
                                  "get /Canvas/QuizWindow\n");
    ASSERT_EQ(opening.status, 0) << opening.err;
    const std::vector<json> lines = Parsed(opening);
    // In order: quiz, coins, quiz, coins, quiz. The middle pair is read after 0.2 + 0.15 = 0.35 s,
    // still short of 0.4; the last tap comes at 0.45 s.
    ASSERT_EQ(lines.size(), 5u) << opening.out;
    EXPECT_TRUE(shown(lines[0]));
    EXPECT_TRUE(shown(lines[2])) << "a tap while the quiz opens must not answer it";
    EXPECT_GT(lines[3]["value"].get<int>(), lines[1]["value"].get<int>()) << "the taps still earn coins";
    EXPECT_FALSE(shown(lines[4])) << "a tap once it has opened answers it";

    // The driver's press acts as a bound control would, at once.
    save = dir / "pressed" / "save.db";
    // Starts on a save of its own, as the run above has already answered the quiz in the first
    // one.
    const RunResult pressed =
        Run(quizOpen + "press /Canvas/QuizWindow/Panel/Answer1\nget /Canvas/QuizWindow\n");
    ASSERT_EQ(pressed.status, 0) << pressed.err;
    // Answer 0 belongs to the shared opening steps, so the state after the press is answer 1.
    EXPECT_FALSE(shown(Parsed(pressed).at(1)));

    EXPECT_EQ(Run("start\ntap 360\n").status, 2);
}

TEST_F(Headless, EventsAreHandedOutOnce)
{
    const RunResult result =
        Run("events\n"
            "start\n"
            "call DemoCounter.Rename Duo\n"
            "events\n"
            "events\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<json> lines = Parsed(result);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[0], json::parse(R"({"events":[]})"));
    const json events = lines[1]["events"];
    ASSERT_TRUE(events.is_array());
    // Guards the two fixed places and the last one checked below; other events may lie between
    // them.
    ASSERT_GE(events.size(), 3u) << events;
    EXPECT_EQ(events[0]["kind"], "analytics");
    EXPECT_EQ(events[0]["name"], "Demo Start");
    EXPECT_EQ(events[1]["kind"], "flush");
    // The rename is the last command before the read, so its log entry must be the newest.
    EXPECT_EQ(events.back(), json::parse(R"({"kind":"log","text":"renamed  = Duo"})"));
    EXPECT_EQ(lines[2], json::parse(R"({"events":[]})"));
}

TEST_F(Headless, SeedMakesRunsRepeat)
{
    // Each roll is read back from DemoRoll before the next one overwrites it, so a run yields two
    // values.
    const std::string script =
        "start\ncall DemoCounter.Roll\npref get DemoRoll\ncall DemoCounter.Roll\npref get DemoRoll\n";
    // All three runs share one save, so equal rolls also show that values left by an earlier run
    // do not affect the sequence.
    const RunResult first = Run(script);
    const RunResult again = Run(script);
    const RunResult seeded = Run(script, {"--seed", "12345"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(PrefValues(first), PrefValues(again)) << "the default seed is fixed";
    EXPECT_NE(PrefValues(first), PrefValues(seeded));
    // Two rolls in one run must differ too, or a generator stuck on one value per seed would pass.
    EXPECT_NE(PrefValues(first)[0], PrefValues(first)[1]);
}

TEST_F(Headless, AndroidRunsWriteTheAnalyticsFileBesideTheSave)
{
    const std::filesystem::path file = save.parent_path() / "events.jsonl";
    // Has to come first: the later runs create the file in the same folder, and its absence could
    // then no longer be checked.
    ASSERT_EQ(Run("start\n").status, 0);
    EXPECT_FALSE(std::filesystem::exists(file)) << "other platforms send nothing";

    const RunResult flag = Run("start\n", {"--platform", "android"});
    ASSERT_EQ(flag.status, 0) << flag.err;
    const RunResult environment = Run("start\n", {}, {{"ENCORE_PLATFORM", "android"}});
    ASSERT_EQ(environment.status, 0) << environment.err;
    std::vector<json> lines;
    std::istringstream in(test::ReadFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
    // One line from each Android run: the second run adds to the file and does not replace it.
    ASSERT_EQ(lines.size(), 2u) << test::ReadFile(file);
    // Searches the dumped text, so it doesn't matter which member holds the name.
    EXPECT_NE(lines[0].dump().find("Demo Start"), std::string::npos) << lines[0];
}

// --- errors -------------------------------------------------------------------

struct BadScript {
    // Has to end in a newline, because the test appends one more command to it.
    const char* script;
    int line;            // the line the error names
    const char* reason;  // a piece of the message
};

const BadScript kBadScripts[] = {
    {"jump\n", 1, "unknown command"},
    {"# comment\n\n  \nstart\nleap 3\n", 5, "unknown command"},
    {"advance 1\n", 1, "start"},
    {"tap\n", 1, "start"},
    {"call DemoCounter.Add 1\n", 1, "start"},
    {"press /Canvas/AddButton\n", 1, "start"},
    {"toggle /Canvas/Switch on\n", 1, "start"},
    {"text DemoCounter.board.noteLabel hi\n", 1, "start"},
    {"get DemoCounter.step\n", 1, "start"},
    {"quit\n", 1, "start"},
    {"start\nstart\n", 2, "already"},
    {"start\nadvance\n", 2, "advance SECONDS"},
    {"start\nadvance soon\n", 2, "soon"},
    {"start\nadvance -1\n", 2, "-1"},
    {"start\nadvance 1 2\n", 2, "advance SECONDS"},
    {"start\ntap now\n", 2, "tap"},
    {"start\ncall Nobody.Add 1\n", 2, "Nobody"},
    {"start\ncall DemoCounter.Fly\n", 2, "Fly"},
    {"start\ncall DemoCounter\n", 2, "Class.Operation"},
    {"start\ncall DemoCounter.Add\n", 2, "integer"},
    {"start\ncall DemoCounter.Add ten\n", 2, "ten"},
    {"start\ncall DemoCounter.Add 99999999999\n", 2, "99999999999"},
    {"start\ncall DemoCounter.Tick 3\n", 2, "no argument"},
    {"start\ncall DemoCounter.Rename\n", 2, "string"},
    {"start\ncall DemoCounter.ShowIn DemoCounter.step\n", 2, "DemoCounter.step"},
    {"start\ncall DemoCounter.ShowIn DemoCounter.nothing\n", 2, "nothing"},
    {"start\nget DemoCounter.nothing\n", 2, "nothing"},
    {"start\nget Nobody.field\n", 2, "Nobody"},
    {"start\nget DemoCounter.buttons[9]\n", 2, "9"},
    {"start\nget /Canvas/Nowhere\n", 2, "Nowhere"},
    {"start\npress DemoCounter.board.countLabel\n", 2, "Button"},
    {"start\ntoggle /Canvas/Switch maybe\n", 2, "maybe"},
    {"start\ntoggle DemoCounter.board.countLabel on\n", 2, "Toggle"},
    {"start\ntext /Canvas/Switch hi\n", 2, "Label"},
    {"start\ntext DemoCounter.board.noteLabel \"open\n", 2, "quote"},
    {"pref\n", 1, "pref"},
    {"pref frob\n", 1, "frob"},
    {"pref set Key float 1\n", 1, "float"},
    {"pref set Key int 1.5\n", 1, "1.5"},
    {"pref set Key int\n", 1, "pref set"},
    {"pref get\n", 1, "pref get"},
    {"clock 5\n", 1, "+MINUTES"},
    {"clock +soon\n", 1, "soon"},
    {"clock +999999999\n", 1, "too far"},
    {"clock +100000000\nclock +100000000\n", 2, "too far"},
    {"clock -999999999\n", 1, "too far"},
    {"events now\n", 1, "events"},
    // Bytes that are not UTF-8 in a path are a bad path, not a crash.
    {"start\nget \"DemoCounter.\xff\xfe\"\n", 2, "has no field"},
    {"start\nget /Canvas/\xc3\n", 2, "/Canvas/"},
};

// Every row must end with status 2 and a single line on standard error that names the failing
// line. All rows share one save, so a single look at it afterwards covers the whole table.
TEST_F(Headless, BadCommandsStopTheScriptWithTheirLineNumber)
{
    for (const BadScript& bad : kBadScripts) {
        SCOPED_TRACE(bad.script);
        // The added command would leave a key in the save if a script went on past its error.
        const RunResult result = Run(std::string(bad.script) + "pref set After int 1\n");
        EXPECT_EQ(result.status, 2);
        const std::string prefix = "encore: line " + std::to_string(bad.line) + ": ";
        // Searching backwards from position 0 can match only there, so this tests that the message
        // begins with the prefix.
        EXPECT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(bad.reason), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    // Nothing after an error ran, and the save was closed in good order.
    const RunResult after = Run("pref has After\n");
    // Status 0 here means the save still opens after all those broken-off scripts.
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(Parsed(after).at(0)["has"], false);
}

// A disk that fills during a script stops it in one line, not two (the close
// used to report the same failure again).
TEST_F(Headless, AFullDiskStopsTheScriptInOneLine)
{
    testing::SmallDisk disk(200 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    save = disk.path() / "save.db";
    // The second start of the day takes the day's backup, before the disk fills.
    for (int run = 0; run < 2; ++run) ASSERT_EQ(Run("start\nadvance 2\nquit\n").status, 0);
    disk.Fill(40 * 1024);  // room to open the save, not for a long name
    const RunResult result =
        Run("start\ncall DemoCounter.Rename \"" + std::string(30'000, 'n') + "\"\nadvance 2\n");
    // A failure outside the script's own wording gives 1, where a bad command gives 2.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("encore: line "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("full"), std::string::npos) << result.err;
    disk.Free();
    EXPECT_EQ(Run("start\nadvance 1\nquit\n").status, 0) << "the save survived";
}

// Commits come at most every 100 ms of a long advance and at the end of each
// command; --verbose tells how many, and how many syncs, at the end.
TEST_F(Headless, VerboseTellsTheCommitsAndSyncsAndALongAdvanceBatchesThem)
{
    // The counter writes once per game second, so this one advance makes 600 writes.
    const RunResult result = Run("start\nadvance 600\npref get DemoCount\n", {"--verbose"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(PrefValues(result), (std::vector<json>{600}));
    // Takes the last match, as the totals come at the end; a miss must stop the test before the
    // offset is used.
    const size_t at = result.err.rfind("save: ");
    ASSERT_NE(at, std::string::npos) << result.err;
    unsigned commits = 0;
    unsigned syncs = 0;
    // sscanf gives back the number of values it filled, so 2 means both counts were read.
    ASSERT_EQ(std::sscanf(result.err.c_str() + at, "save: %u commits, %u syncs\n", &commits, &syncs), 2)
        << result.err;
    EXPECT_GE(commits, 2u);
    // Committing each tick by itself would give at least 600, so staying under 300 needs writes to
    // share commits.
    EXPECT_LT(commits, 300u) << "600 game seconds of writes, batched";
    EXPECT_GE(syncs, 1u) << "the close syncs";
}

// The record keeps the latest events however long nobody asks.
TEST_F(Headless, EventsSaysHowManyItDropped)
{
    std::string script = "start\n";
    // Each rename logs an event, and the names run from N0 to N10009.
    for (int i = 0; i < 10'010; ++i) script += "call DemoCounter.Rename N" + std::to_string(i) + "\n";
    script += "events\nevents\n";
    const RunResult result = Run(script);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<json> lines = Parsed(result);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0]["events"].size(), 10'000u);
    // 10,010 renames less the 10,000 events kept make 10; the events of the start raise the number
    // further, so only a lower bound is checked.
    EXPECT_GE(lines[0]["dropped"], 10);
    EXPECT_EQ(lines[0]["events"].back()["text"], "renamed  = N10009");
    // An exact match, so the dropped count must be gone as well once it has been told.
    EXPECT_EQ(lines[1], json::parse(R"({"events":[]})"));
}

TEST_F(Headless, ABadSaveIsLeftUntouched)
{
    std::filesystem::create_directories(save.parent_path());
    const std::string bytes = "this is not an Encore save\n";
    test::WriteFile(save, bytes);
    // A command that writes, so that overwriting the damaged file would show in the comparison of
    // bytes at the end.
    const RunResult result = Run("pref set DemoCount int 1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(save.filename().string()), std::string::npos) << result.err;
    EXPECT_EQ(test::ReadFile(save), bytes);
}

// Covers a scene that is not complete JSON and one that does not exist. Both must end the script
// with one line that names the file.
TEST_F(Headless, ABadSceneStopsTheRun)
{
    const struct {
        const char* name;
        const char* text;  // null: no file at all
    } kScenes[] = {{"broken.json", "{ \"objects\": [ "}, {"missing.json", nullptr}};
    for (const auto& bad : kScenes) {
        SCOPED_TRACE(bad.name);
        if (bad.text != nullptr) test::WriteFile(dir / bad.name, bad.text);
        scene = (dir / bad.name).string();
        // The keys on either side of start show where the script stopped.
        const RunResult result = Run("pref set Before int 1\nstart\npref set After int 1\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(bad.name), std::string::npos) << result.err;
    }
    scene = kDemoScene;
    // Before was written ahead of the failure and is kept; After was never reached and reads as
    // null.
    EXPECT_EQ(PrefValues(Run("pref get Before\npref get After\n")), (std::vector<json>{1, nullptr}));
}

}  // namespace
}  // namespace encore

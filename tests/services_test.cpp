/*
 * Checks the services that record what the game does, the random source, and the analytics client
 * that writes to a file. The recorders are built on an EventLog, so a test calls them and then
 * compares the JSON lines that Take hands over, which also empties the record. The file client has
 * two outputs: the same event record, and a file that is written only on Flush. Its tests compare
 * both, using a temporary folder for each test.
 */
#include "platform/services/Services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace encore {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

// A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
// count. The newline at the end of the file adds no empty entry.
std::vector<std::string> ReadLines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// --- Event record -----------------------------------------------------------

TEST(EventLog, RecordsEachEntryAsOneJsonLineOfItsShape)
{
    EventLog events;
    events.Analytics("Level Start", {{"Current Level", int64_t{0}}});
    // The values are spelled with exact types so that each reaches the log as text, integer,
    // fraction or flag. They are given as s, i, d, b but expected as b, d, i, s, because
    // parameters are written in name order.
    events.Analytics("Mixed", {{"s", std::string("a\"b")}, {"i", int64_t{-3}}, {"d", 1.5}, {"b", true}});
    events.Analytics("Bare", {});
    events.Flush();
    events.Haptic("selection");
    events.Haptic("pop");
    events.Audio("MusicVocalist", "play");
    events.Audio("Button", "pause");
    events.Log("popup 3");

    EXPECT_THAT(
        events.Take(),
        ElementsAre(R"({"kind":"analytics","name":"Level Start","params":{"Current Level":0}})",
                    R"({"kind":"analytics","name":"Mixed","params":{"b":true,"d":1.5,"i":-3,"s":"a\"b"}})",
                    R"({"kind":"analytics","name":"Bare","params":{}})", R"({"kind":"flush"})",
                    R"({"kind":"haptic","pulse":"selection"})", R"({"kind":"haptic","pulse":"pop"})",
                    R"({"kind":"audio","source":"MusicVocalist","action":"play"})",
                    R"({"kind":"audio","source":"Button","action":"pause"})",
                    R"({"kind":"log","text":"popup 3"})"));
    // The second Take finds nothing, which is what lets other tests compare only what happened
    // since their last Take.
    EXPECT_THAT(events.Take(), IsEmpty());
}

TEST(EventLog, KeepsAwkwardTextOnOneValidLine)
{
    EventLog events;
    events.Log("two\nlines");
    // These two bytes can never occur in UTF-8, and JSON text must be valid UTF-8, so copying them
    // through would make the accept check below fail. Only validity is checked for this line, not
    // what replaces the bytes.
    events.Log("not utf-8: \xff\xfe");  // a band name typed on a broken keyboard
    events.Audio("", "play");

    const std::vector<std::string> lines = events.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"kind":"log","text":"two\nlines"})");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
}

TEST(Log, KeepsLinesRecordsThemAndEchoesOnlyWhenVerbose)
{
    // Both settings must keep and record the same lines; only the echo differs. Fresh objects in
    // each round keep the first round's lines out of the second.
    for (const bool verbose : {false, true}) {
        EventLog events;
        Log log(events, verbose);
        testing::internal::CaptureStderr();
        log.Write("popup ");
        log.Write("index  = 2");
        const std::string echoed = testing::internal::GetCapturedStderr();

        EXPECT_THAT(log.lines(), ElementsAre("popup ", "index  = 2"));
        EXPECT_THAT(events.Take(), ElementsAre(R"({"kind":"log","text":"popup "})",
                                               R"({"kind":"log","text":"index  = 2"})"));
        // The echo adds one newline to each line and leaves the text alone, including the trailing
        // space of "popup ".
        EXPECT_EQ(echoed, verbose ? "popup \nindex  = 2\n" : "");
    }
}

TEST(RecordedHaptics, RecordsEachPulseByItsKind)
{
    EventLog events;
    RecordedHaptics haptics(events);
    haptics.SelectionPulse();
    haptics.PopVibration();
    EXPECT_THAT(events.Take(), ElementsAre(R"({"kind":"haptic","pulse":"selection"})",
                                           R"({"kind":"haptic","pulse":"pop"})"));
}

TEST(NullReporter, RecordsCallsAndSendsNothing)
{
    EventLog events;
    NullReporter reporter(events);
    reporter.Report("LevelUp", {{"Next Level", int64_t{1}}});
    reporter.Flush();
    EXPECT_THAT(events.Take(),
                ElementsAre(R"({"kind":"analytics","name":"LevelUp","params":{"Next Level":1}})",
                            R"({"kind":"flush"})"));
}

// --- Random -----------------------------------------------------------------

TEST(Random, EmptyRangeGivesItsLowerBound)
{
    struct Case {
        int32_t min, maxExclusive;
    };
    // Covers equal bounds, a reversed range and the ends of the type. With {INT32_MIN, INT32_MIN},
    // computing maxExclusive - 1 would overflow, and a standard uniform distribution is undefined
    // when its lower bound exceeds its upper one, so the empty range has to be caught before
    // either.
    const Case cases[] = {{5, 5}, {5, 3}, {0, INT32_MIN}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    Random random(1);
    for (const Case& c : cases) {
        EXPECT_EQ(random.Range(c.min, c.maxExclusive), c.min) << c.min << ".." << c.maxExclusive;
    }
}

TEST(Random, DrawsEveryValueOfTheRangeAndNeverTheUpperBound)
{
    struct Case {
        int32_t min, maxExclusive;
    };
    const Case cases[] = {{0, 1}, {0, 3}, {-2, 2}, {7, 12}};
    Random random(42);
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        // A thousand draws make a missing value practically impossible: for the five values of {7,
        // 12} the chance is about 5 * 0.8^1000, or 1e-96. The fixed seed also keeps the draws the
        // same from run to run.
        for (int i = 0; i < 1000; ++i) {
            const int32_t value = random.Range(c.min, c.maxExclusive);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.maxExclusive);
            seen.insert(value);
        }
        // The set has to hold the full width of the range: {-2, 2} gives 2 - (-2) = 4 values, -2
        // to 1.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.maxExclusive - c.min));
    }
    // This range is 4294967295 wide, which does not fit in an int32_t, so a width computed in that
    // type would overflow.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LT(random.Range(INT32_MIN, INT32_MAX), INT32_MAX);
    }
}

TEST(Random, SameSeedRepeatsTheDraws)
{
    // Each call builds its own generator, so the seed is the only thing that can make two
    // sequences equal or different.
    const auto draws = [](uint32_t seed) {
        Random random(seed);
        std::vector<int32_t> values;
        for (int i = 0; i < 20; ++i) values.push_back(random.Range(0, 1000));
        return values;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

// --- File analytics client ----------------------------------------------------

class FileAnalyticsClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "encore-analytics-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, so it needs the string's
        // writable buffer, and `pattern` holds the real name only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "events.jsonl";
    }
    // Runs even when a test stops at a failed ASSERT, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(folder_); }

    // Gives whole seconds in UTC as 19 characters, the same form as the start of the client's time
    // stamps, so the two can be compared as text.
    static std::string UtcNow()
    {
        // The client's clock: std::time reads a coarser one that can still be
        // in the last second when the client has moved on to the next.
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        return text;
    }

    fs::path folder_;
    fs::path file_;
    EventLog events_;
};

TEST_F(FileAnalyticsClientTest, AppendsBufferedEventsAsJsonLinesOnFlush)
{
    // A strict umask such as 077 would turn any mode into a private one and hide a mistake. With
    // 022, a file created as 0666 would end up as 0644 and fail the permission check.
    const mode_t umaskBefore = umask(022);  // so a looser mode would show
    FileAnalyticsClient client(file_, events_);
    // Taken before the first Report, with `after` taken past the Flush, so the pair encloses the
    // time stamp whichever of the two calls sets it.
    const std::string before = UtcNow();
    client.Report("Level Start", {{"Current Level", int64_t{0}}});
    client.Report("LevelUp", {{"Next Level", int64_t{1}}});
    EXPECT_FALSE(fs::exists(file_)) << "nothing is sent before a flush";

    client.Flush();
    const std::string after = UtcNow();
    // The umask belongs to the whole process, so it is restored before the first ASSERT that could
    // leave the test early.
    umask(umaskBefore);

    const std::vector<std::string> lines = ReadLines(file_);
    ASSERT_EQ(lines.size(), 2u);
    const struct {
        const char* event;
        const char* params;
    } expected[] = {{"Level Start", R"({"Current Level":0})"}, {"LevelUp", R"({"Next Level":1})"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string prefix = nlohmann::json(expected[i].event).dump();
        EXPECT_THAT(lines[i], testing::StartsWith(R"({"event":)" + prefix + R"(,"params":)" +
                                                  expected[i].params + R"(,"time":")"));
        const std::string time = nlohmann::json::parse(lines[i]).at("time");
        EXPECT_THAT(
            time, testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z"));
        // Fixed-width dates from year to second sort as text in time order. Cutting at 19
        // characters drops the milliseconds and the Z, which `before` and `after` do not have.
        EXPECT_GE(time.substr(0, 19), before);
        EXPECT_LE(time.substr(0, 19), after);
    }
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Recorded for testers just as the stand-in reporter records them.
    EXPECT_THAT(events_.Take(),
                ElementsAre(R"({"kind":"analytics","name":"Level Start","params":{"Current Level":0}})",
                            R"({"kind":"analytics","name":"LevelUp","params":{"Next Level":1}})",
                            R"({"kind":"flush"})"));
}

TEST_F(FileAnalyticsClientTest, EachFlushSendsOnlyWhatCameSinceTheLastAndKeepsTheFile)
{
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // client runs. Its newline matters too: the client's first event has to start on a line of its
    // own.
    std::ofstream(file_) << R"({"event":"Level Start","params":{"Current Level":4},"time":"x"})" << '\n';

    FileAnalyticsClient client(file_, events_);
    client.Report("Level Start", {{"Current Level", int64_t{5}}});
    client.Flush();
    // Nothing is buffered here, so this flush must add no line; a buffer that was not emptied
    // would write level 5 twice and break the count of 3.
    client.Flush();
    client.Report("LevelUp", {{"Next Level", int64_t{6}}});
    client.Flush();

    const std::vector<std::string> lines = ReadLines(file_);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["params"]["Current Level"], 4);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["params"]["Current Level"], 5);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["params"]["Next Level"], 6);
}

TEST_F(FileAnalyticsClientTest, FailedWriteIsOneDiagnosticLineAndTheEventsWaitForTheNextFlush)
{
    // The parent folder does not exist yet, so opening the file fails, and creating the folder
    // later is enough to let the same client succeed.
    const fs::path file = folder_ / "missing" / "events.jsonl";
    FileAnalyticsClient client(file, events_);
    client.Report("LevelUp", {{"Next Level", int64_t{2}}});

    testing::internal::CaptureStderr();
    client.Flush();
    const std::string diagnostic = testing::internal::GetCapturedStderr();
    // The pattern must match the whole output and allows a newline only at the end, so a second
    // diagnostic line would fail it.
    EXPECT_THAT(diagnostic, testing::MatchesRegex("analytics: [^\n]*missing/events.jsonl[^\n]*\n"));
    EXPECT_THAT(events_.Take(), ElementsAre(testing::HasSubstr("LevelUp"), R"({"kind":"flush"})"));

    fs::create_directory(folder_ / "missing");
    client.Flush();
    const std::vector<std::string> lines = ReadLines(file);
    // Exactly one line shows that the event was neither lost by the failed flush nor written twice
    // by the retry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "LevelUp");
}

}  // namespace
}  // namespace encore

TEST(LogTest, KeepsTheRecentLinesOfALongSession)
{
    encore::EventLog events;
    encore::Log log(events);
    for (int i = 0; i < 5000; ++i) log.Write("line " + std::to_string(i));
    // The log may hold between one and two times kKeptLines. The test accepts any size in that
    // span, so it does not depend on when old lines are dropped.
    ASSERT_GE(log.lines().size(), encore::Log::kKeptLines);
    EXPECT_LE(log.lines().size(), 2 * encore::Log::kKeptLines);
    EXPECT_EQ(log.lines().back(), "line 4999");
    EXPECT_EQ(log.lines().front(), "line " + std::to_string(5000 - log.lines().size()));
}

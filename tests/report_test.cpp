// The balance report through the binary: what its page and CSV say must be
// what the driver itself makes of the same run, and bad input stops it with
// one line and no file left behind.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/support/RunEncore.h"

namespace encore::test {
namespace {

constexpr const char* kClock = "2026-01-05T10:00:00";

struct CsvRow {
    int64_t minute, coins, fans, level, income, taps, tickets, rewards, purchases;
};

std::vector<CsvRow> ReadCsv(const std::filesystem::path& file)
{
    std::istringstream in(ReadFile(file));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "minute,coins,fans,level,income,taps,tickets,rewards,purchases");
    std::vector<CsvRow> rows;
    while (std::getline(in, line)) {
        CsvRow row{};
        char comma = 0;
        std::istringstream fields(line);
        fields >> row.minute >> comma >> row.coins >> comma >> row.fans >> comma >> row.level >> comma >>
            row.income >> comma >> row.taps >> comma >> row.tickets >> comma >> row.rewards >> comma >>
            row.purchases;
        rows.push_back(row);
    }
    return rows;
}

struct TableRow {
    std::string shop, item, what, level;
};

// The rows of the page's table of purchases and venues.
std::vector<TableRow> ReadEventTable(const std::string& page)
{
    const size_t start = page.find("<table id=\"events\">");
    const size_t end = page.find("</table>", start);
    const std::string table = page.substr(start, end - start);
    static const std::regex row(
        "<tr><td>[0-9:]+</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td[^>]*>[^<]*</td><td>([^<]*)</"
        "td></tr>");
    std::vector<TableRow> rows;
    for (std::sregex_iterator it(table.begin(), table.end(), row), last; it != last; ++it)
        rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
    return rows;
}

// Each minute's earnings less its purchases are the change in coins, and
// the coins held never go below zero.
void ExpectSeriesAddUp(const std::vector<CsvRow>& rows)
{
    int64_t previous = 0;
    for (const CsvRow& row : rows) {
        SCOPED_TRACE("minute " + std::to_string(row.minute));
        EXPECT_GE(row.coins, 0);
        EXPECT_GE(row.income, 0);
        EXPECT_GE(row.tickets, 0);
        EXPECT_GE(row.rewards, 0);
        EXPECT_EQ(row.income + row.taps + row.tickets + row.rewards - row.purchases, row.coins - previous);
        previous = row.coins;
    }
}

TEST(ReportTest, TheBuyersTableAndSeriesAreWhatTheDriverMakesOfTheSameRun)
{
    const TempDir sandbox;
    const RunResult report =
        RunEncore(sandbox, {"report", "--hours", "0.25", "--player", "buyer", "--out",
                            (sandbox / "page.html").string(), "--csv", (sandbox / "series.csv").string(),
                            "--script", (sandbox / "run.txt").string(), "--clock", kClock});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.err, "");
    const std::vector<CsvRow> series = ReadCsv(sandbox / "series.csv");
    ASSERT_EQ(series.size(), 15u);
    ExpectSeriesAddUp(series);
    const std::vector<TableRow> table = ReadEventTable(ReadFile(sandbox / "page.html"));
    ASSERT_FALSE(table.empty());

    // The driver plays the report's own script on a save of its own; before
    // its quit it shows the saved state and everything it recorded.
    std::string script = ReadFile(sandbox / "run.txt");
    ASSERT_TRUE(script.ends_with("quit\n"));
    script.erase(script.size() - 5);
    script += "pref dump\nevents\n";
    const RunResult replay = RunEncore(sandbox,
                                       {"headless", "--save", (sandbox / "replay.db").string(), "--clock",
                                        kClock, "--seed", "0", "--fps", "60"},
                                       script);
    ASSERT_EQ(replay.status, 0) << replay.err;
    const std::vector<std::string> lines = replay.OutLines();
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json prefs = nlohmann::json::parse(lines[0])["prefs"];
    const nlohmann::json events = nlohmann::json::parse(lines[1])["events"];

    EXPECT_EQ(prefs["TotalCoins"], series.back().coins);
    EXPECT_EQ(prefs["TotalFans"], series.back().fans);
    EXPECT_EQ(prefs["CurrentLevel"].get<int64_t>() + 1, series.back().level);
    // Every purchase the page lists shows in the save: owned, and at the
    // level the page says it reached last.
    std::map<std::string, std::string> lastLevel;
    int purchases = 0;
    for (const TableRow& row : table) {
        if (row.shop == "Venues") {
            EXPECT_EQ(prefs["CurrentScene"], "Scene_2");
            continue;
        }
        ++purchases;
        SCOPED_TRACE(row.item);
        EXPECT_EQ(prefs[row.item + "IsModelBuyed"], "Yes");
        if (!row.level.empty()) lastLevel[row.item] = row.level;
    }
    for (const auto& [item, level] : lastLevel)
        EXPECT_EQ("level " + std::to_string(prefs[item + "LevelNumberModel"].get<int>()), level) << item;
    // Each purchase paid one more coin per award, from the starting 10.
    EXPECT_EQ(prefs["Coins"], 10 + purchases);
    // The level-ups the driver reported are the levels the page counts.
    int levelUps = 0;
    for (const nlohmann::json& event : events) levelUps += event.value("name", "") == "LevelUp";
    EXPECT_EQ(levelUps + 1, series.back().level);
}

TEST(ReportTest, PassiveAndTapperPlayersEarnWhatTheirWayOfPlayingGives)
{
    const TempDir sandbox;
    for (const std::string player : {"passive", "tapper"}) {
        SCOPED_TRACE(player);
        const std::filesystem::path csv = sandbox / (player + ".csv");
        const RunResult report =
            RunEncore(sandbox, {"report", "--hours", "0.1", "--player", player, "--out",
                                (sandbox / (player + ".html")).string(), "--csv", csv.string()});
        ASSERT_EQ(report.status, 0) << report.err;
        const std::vector<CsvRow> series = ReadCsv(csv);
        ASSERT_EQ(series.size(), 6u);
        ExpectSeriesAddUp(series);
        int64_t taps = 0, purchases = 0, rewards = 0;
        for (const CsvRow& row : series) {
            taps += row.taps;
            purchases += row.purchases;
            rewards += row.rewards;
        }
        if (player == "passive") {
            EXPECT_EQ(taps, 0);
            EXPECT_EQ(purchases, 0);
            // The first quiz, answered right, pays its prize.
            EXPECT_GT(rewards, 0);
            // Never buying, it earns the starting 10 coins a tick, at 1 s to 60 s.
            EXPECT_EQ(series.front().income, 60 * 10);
        } else {
            EXPECT_GT(taps, 0);
            EXPECT_GT(purchases, 0);
        }
    }
}

TEST(ReportTest, BadInputStopsWithOneLineAndLeavesNoFile)
{
    const TempDir sandbox;
    const std::filesystem::path folder = sandbox / "files";
    std::filesystem::create_directory(folder);
    WriteFile(folder / "broken.json", "{\"objects\": [");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::map<std::string, std::string> environment = {};
    };
    const std::string page = (folder / "page.html").string();
    const Case cases[] = {
        {"a scene that does not load", {"--scene", (folder / "broken.json").string()}, 1},
        {"a scene that is not there", {"--scene", (folder / "missing.json").string()}, 1},
        {"an unknown player", {"--player", "lurker"}, 2},
        {"no hours", {"--hours", "0"}, 2},
        {"negative hours", {"--hours", "-3"}, 2},
        {"hours that are no number", {"--hours", "many"}, 2},
        {"a clock that is no time", {"--clock", "noon"}, 2},
        {"a temporary folder that is not there", {}, 1, {{"TMPDIR", (folder / "no-such-folder").string()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"report", "--hours", "0.01", "--out", page};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = RunEncore(sandbox, args, "", c.environment);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(page));
    }
    // A page that cannot be written is found out before any play.
    const RunResult unwritable =
        RunEncore(sandbox, {"report", "--out", (folder / "no-such-folder" / "page.html").string()});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
    EXPECT_EQ(std::count(unwritable.err.begin(), unwritable.err.end(), '\n'), 1);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "broken.json");
}

}  // namespace
}  // namespace encore::test

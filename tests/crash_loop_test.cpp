// A crash loop: the headless driver plays the default scene (purchases,
// upgrades, taps, level-ups) and is killed with SIGKILL at a random moment,
// again and again on the same save. Each time the save must open and hold
// one consistent frame: no counter or level below what the driver had
// acknowledged before the kill, no purchase undone, coins never negative,
// flags only "Yes" or "No"; and at the end the game plays on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/save/SaveDocument.h"
#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/RunEncore.h"

extern char** environ;

namespace encore {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kAssets = ENCORE_SOURCE_ASSETS;

// A script of play: money to spend, then random purchases, upgrades, taps
// and stretches of time, with a `pref dump` after each step as the
// acknowledgement of what was committed.
std::string PlayScript(std::mt19937& random)
{
    const auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    const std::vector<std::string> actions = {
        "call ShopModels.BuyModel ",           "call ShopModels.BuyUpModel ",
        "call ShopInstrument.BuyModel ",       "call ShopInstrument.BuyUpModel ",
        "call ShopDecorationScene1.BuyModel ",
    };
    std::string script = "pref set TotalCoins int 5000000\nstart\nadvance 1\n";
    for (int step = 0; step < 400; ++step) {
        switch (pick(6)) {
            case 0:
                script += "tap\n";
                break;
            case 1:
                script += "call GameManager.RewardLevelComplete\n";
                break;
            case 2:
                script += "call ShopModels.InstantiatenewModel\n";
                break;
            default:
                script += actions[static_cast<size_t>(pick(static_cast<int>(actions.size())))] +
                          std::to_string(pick(5)) + "\n";
        }
        script += "advance " + std::to_string(1 + pick(40)) + "\npref dump\n";
    }
    return script + "quit\n";
}

bool IsFlag(const std::string& key)
{
    return key.starts_with("Is") || key.ends_with("IsModelBuyed") || key.ends_with("PaidStartingPrice");
}

// What only ever grows: the level, the fans, and purchases (a bought item
// stays bought; a call may buy a member again, which restarts its level, so
// item levels are not among them).
bool IsCounter(const std::string& key)
{
    return key == "CurrentLevel" || key == "TotalFans";
}

bool IsPurchase(const std::string& key)
{
    return key.ends_with("IsModelBuyed") || key.ends_with("PaidStartingPrice");
}

// The highest value of each counter acknowledged so far, across runs, and
// each purchase as 1.
using Counters = std::map<std::string, int64_t>;

void Acknowledge(const std::string& line, Counters& acknowledged)
{
    const nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
    if (!reply.is_object() || !reply.contains("prefs")) return;
    for (const auto& [key, value] : reply["prefs"].items()) {
        if (IsCounter(key) && value.is_number_integer())
            acknowledged[key] = std::max(acknowledged[key], value.get<int64_t>());
        if (IsPurchase(key) && value == "Yes") acknowledged[key] = 1;
    }
}

// When a run is killed: `life` after it began, or (on a slow machine too)
// `life` after its first acknowledged step.
struct Kill {
    std::chrono::milliseconds life;
    bool fromFirstStep = true;
};

// Runs the driver on the script and kills it; the replies read until then
// are acknowledged.
void PlayAndKill(const fs::path& save, const std::string& script, Kill kill, Counters& acknowledged)
{
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string binary = ENCORE_BINARY;
    std::vector<std::string> args = {binary,        "headless", "--save",
                                     save.string(), "--assets", kAssets.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);

    std::thread writer([fd = input[1], &script] {
        size_t sent = 0;
        while (sent < script.size()) {
            const ssize_t n = ::write(fd, script.data() + sent, script.size() - sent);
            if (n <= 0) break;  // the driver was killed
            sent += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    // However slow the machine, a run that waits for its first step gets there.
    auto deadline = Clock::now() + (kill.fromFirstStep ? std::chrono::milliseconds(60'000) : kill.life);
    bool stepped = false;
    std::string pending;
    while (Clock::now() < deadline) {
        char buffer[4096];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n > 0) {
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                Acknowledge(pending.substr(0, end), acknowledged);
            if (kill.fromFirstStep && !stepped) {
                stepped = true;
                deadline = Clock::now() + kill.life;
            }
        } else if (n == 0) {
            break;  // the script ended first
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    writer.join();
    ::close(output[0]);
}

TEST(CrashLoop, EveryKillLeavesOneConsistentFrameAndTheGamePlaysOn)
{
    const test::TempDir dir;
    const fs::path save = dir / "save.db";
    std::mt19937 random(20261225);
    Counters acknowledged;
    constexpr int kRuns = 30;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        const std::string script = PlayScript(random);
        // Now and then very early: while the first save is being made, or a run starts.
        const Kill kill =
            run % 5 == 0
                ? Kill{std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 30)(random)), false}
                : Kill{std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 500)(random))};
        PlayAndKill(save, script, kill, acknowledged);

        std::unique_ptr<SqliteStore> store;
        try {
            store = SqliteStore::Open(save);
        } catch (const SaveError& error) {
            FAIL() << "the save does not open after a kill: " << error.what();
        }
        for (const auto& [key, value] : store->Entries()) {
            SCOPED_TRACE(key);
            if (const auto* number = std::get_if<int32_t>(&value)) {
                if (key == "TotalCoins" || key == "Coins") {
                    EXPECT_GE(*number, 0);
                }
                const auto seen = acknowledged.find(key);
                if (seen != acknowledged.end()) {
                    EXPECT_GE(*number, seen->second) << "below an acknowledged value";
                }
            } else if (IsFlag(key)) {
                const std::string& flag = std::get<std::string>(value);
                EXPECT_TRUE(flag == "Yes" || flag == "No") << flag;
                if (acknowledged.contains(key)) {
                    EXPECT_EQ(flag, "Yes") << "an acknowledged purchase was lost";
                }
            }
        }
        for (const auto& [key, value] : acknowledged) {
            EXPECT_TRUE(store->HasKey(key)) << key << " was acknowledged, then lost";
        }
        store->Close();
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "save.db" || name == "save.db-wal" || name == "save.db-shm" ||
                        name == "backups")
                << name;
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(acknowledged.contains("CurrentLevel")) << "the runs got far enough to acknowledge play";
    const test::RunResult after =
        test::RunEncore(dir, {"headless", "--save", save.string(), "--assets", kAssets.string()},
                        "start\nadvance 5\npref get CurrentLevel\nquit\n");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.OutLines().size(), 1u) << after.out;
}

// Runs `encore` with `words` and kills it after `life`, or lets it finish
// when that comes first.
void RunAndKill(std::vector<std::string> words, std::chrono::milliseconds life)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string binary = ENCORE_BINARY;
    words.insert(words.begin(), binary);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(life);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Imports and restores killed at any moment: the save always opens to one
// whole game, the one it had or the one that replaced it, never a mix, and
// every backup there opens.
TEST(CrashLoop, EveryKilledImportOrRestoreLeavesOneWholeGame)
{
    const test::TempDir dir;
    const fs::path save = dir / "save.db";
    const std::vector<SaveEntries> games = {
        {{"BandName", std::string("ALPHA")}, {"TotalCoins", 111}, {"CurrentLevel", 2}},
        {{"BandName", std::string("BETA")}, {"TotalCoins", 222}, {"CurrentLevel", 5}, {"TotalFans", 9}},
    };
    std::vector<fs::path> documents;
    for (size_t i = 0; i < games.size(); ++i) {
        documents.push_back(dir / ("game" + std::to_string(i) + ".json"));
        test::WriteFile(documents.back(),
                        WriteSaveDocument(games[i], "test", std::chrono::system_clock::now()));
    }
    ASSERT_EQ(test::RunEncore(dir, {"save", "import", documents[0].string(), "--save", save.string()}).status,
              0);
    std::mt19937 random(20270103);
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        const int pick = std::uniform_int_distribution<int>(0, 2)(random);
        std::vector<std::string> words = {"save", "restore", "--save", save.string()};
        if (pick < 2)
            words = {"save", "import", documents[static_cast<size_t>(pick)].string(), "--save",
                     save.string()};
        RunAndKill(words, std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(random)));
        SaveEntries held;
        try {
            held = SqliteStore::Open(save)->Entries();
        } catch (const SaveError& error) {
            FAIL() << "the save does not open after a kill: " << error.what();
        }
        EXPECT_TRUE(held == games[0] || held == games[1]) << "a mix of two games";
        for (const Backup& backup : ListBackups(save)) {
            try {
                const SaveEntries kept = SqliteStore::Read(backup.file);
                EXPECT_TRUE(kept == games[0] || kept == games[1]) << backup.file;
            } catch (const SaveError& error) {
                ADD_FAILURE() << "a backup does not open: " << error.what();
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    // A kill between a new backup and the rotation leaves more behind, until
    // the next import or restore that finishes.
    ASSERT_EQ(test::RunEncore(dir, {"save", "import", documents[1].string(), "--save", save.string()}).status,
              0);
    EXPECT_EQ(ListBackups(save).size(), kKeptBackups);
    EXPECT_EQ(SqliteStore::Open(save)->Entries(), games[1]);
    for (const auto& entry : fs::directory_iterator(dir / "backups"))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos)
            << "a killed backup's copy is left: " << entry.path();
}

}  // namespace
}  // namespace encore

// When the save's writes reach the journal, the database and the disk:
// paced commits, checkpoints that keep the journal small, and a full disk
// that loses nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/sqlite/SaveLog.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"

namespace encore {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Entries = std::map<std::string, PrefValue, std::less<>>;

uintmax_t SizeOf(const fs::path& file)
{
    std::error_code missing;
    const uintmax_t size = fs::file_size(file, missing);
    return missing ? 0 : size;
}

uintmax_t JournalSize(const fs::path& save)
{
    return SizeOf(save.string() + "-wal");
}

// The pacing's time, moved by the test: an hour of play in moments.
class PacingClock {
public:
    std::function<SqliteStore::Moment()> Reader()
    {
        return [this] { return now_; };
    }
    void Advance(std::chrono::milliseconds by) { now_ += by; }

private:
    SqliteStore::Moment now_ = std::chrono::steady_clock::now();
};

// What the save file itself holds, the journal beside it ignored.
int32_t CoinsInTheFileItself(const fs::path& file)
{
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    EXPECT_EQ(sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'TotalCoins'", -1, &read, nullptr);
    const int32_t coins = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int(read, 0) : -1;
    sqlite3_finalize(read);
    sqlite3_close(db);
    return coins;
}

class SavePacing : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    const fs::path file_ = folder_.path() / "save.db";
};

// An hour of play writes a changed counter every second: the journal is
// moved into the save every 10 s, so it holds the commits of one interval.
TEST_F(SavePacing, TheJournalStaysSmallOverAnHourOfPlay)
{
    const auto store = SqliteStore::Open(file_);
    PacingClock clock;
    store->SetPacingClock(clock.Reader());
    uintmax_t longestJournal = 0;
    for (int32_t second = 0; second < 3600; ++second) {
        clock.Advance(std::chrono::seconds(1));
        store->SetInt("TotalCoins", second);
        store->SetInt("Shop item " + std::to_string(second % 50), second);
        store->Commit();
        longestJournal = std::max(longestJournal, JournalSize(file_));
    }
    EXPECT_LE(longestJournal, 300u * 1024);
    EXPECT_EQ(store->counts().commits, 3600u);
    EXPECT_EQ(store->counts().syncs, 360u) << "one every 10 s of play";
}

// Commits as fast as the driver can make them, with no time for a
// checkpoint: the journal is moved into the save all the same before it
// grows long.
TEST_F(SavePacing, TheJournalStaysShortHoweverManyCommits)
{
    const auto store = SqliteStore::Open(file_);
    PacingClock clock;
    store->SetPacingClock(clock.Reader());
    uintmax_t longest = 0;
    for (int32_t commit = 0; commit < 20'000; ++commit) {
        store->SetInt("TotalCoins", commit);
        store->SetInt("Shop item " + std::to_string(commit % 50), commit);
        store->Commit();
        longest = std::max(longest, JournalSize(file_));
    }
    EXPECT_LE(longest, 1200u * 1024);
    EXPECT_GE(store->counts().syncs, 1u);
}

TEST_F(SavePacing, CommitsWaitForThePacingAndCommitNowDoesNot)
{
    const auto store = SqliteStore::Open(file_);
    store->SetPacing({.commitEvery = 1h, .syncEvery = 1h});
    store->SetInt("TotalCoins", 1);
    store->Commit();  // the first is due at once
    EXPECT_EQ(store->counts().commits, 1u);

    for (int32_t coins = 2; coins <= 50; ++coins) {
        store->SetInt("TotalCoins", coins);
        store->Commit();
    }
    EXPECT_EQ(store->counts().commits, 1u);
    EXPECT_TRUE(store->HasPendingWrites());

    store->CommitNow();
    EXPECT_EQ(store->counts().commits, 2u);
    EXPECT_FALSE(store->HasPendingWrites());
    EXPECT_EQ(store->counts().syncs, 0u);
    store->CommitNow();  // nothing to write
    EXPECT_EQ(store->counts().commits, 2u);
}

// A commit is safe from a killed process once in the journal; Sync() moves
// it into the save itself, waiting for the disk, and so does a close, which
// leaves the one file.
TEST_F(SavePacing, ASyncMovesTheJournalIntoTheSaveAndClosingSyncs)
{
    {
        const auto store = SqliteStore::Open(file_);
        store->SetPacing({.syncEvery = 1h});
        store->SetInt("TotalCoins", 5);
        store->Commit();
        EXPECT_GT(JournalSize(file_), 0u);
        EXPECT_EQ(CoinsInTheFileItself(file_), -1) << "not yet in the save itself";
        EXPECT_EQ(store->counts().syncs, 0u);

        store->SetInt("TotalCoins", 6);
        store->Sync();
        EXPECT_EQ(store->counts().commits, 2u);
        EXPECT_EQ(store->counts().syncs, 1u);
        EXPECT_EQ(CoinsInTheFileItself(file_), 6);
        store->Sync();  // nothing new
        EXPECT_EQ(store->counts().syncs, 1u);

        store->SetInt("TotalCoins", 7);
        store->Close();
        EXPECT_EQ(store->counts().syncs, 2u);
    }
    EXPECT_EQ(CoinsInTheFileItself(file_), 7);
    EXPECT_FALSE(fs::exists(file_.string() + "-wal"));
    EXPECT_FALSE(fs::exists(SaveLog::PathOf(file_)));
}

TEST_F(SavePacing, ACheckpointIsDueAfterItsIntervalAndOnlyAfterACommit)
{
    const auto store = SqliteStore::Open(file_);
    PacingClock clock;
    store->SetPacingClock(clock.Reader());
    store->SetInt("TotalCoins", 5);
    store->Commit();
    EXPECT_EQ(store->counts().syncs, 0u);
    clock.Advance(9s);
    store->Commit();
    EXPECT_EQ(store->counts().syncs, 0u);
    clock.Advance(1s);
    store->Commit();
    EXPECT_EQ(store->counts().syncs, 1u) << "10 s after the last durable point";
    EXPECT_EQ(CoinsInTheFileItself(file_), 5);
    clock.Advance(60s);
    store->Commit();
    EXPECT_EQ(store->counts().syncs, 1u) << "nothing committed since";
}

// Another program fills the disk during play: a commit that needs room
// fails, the writes wait, and the first commit after room comes back writes
// them all.
TEST(SaveOnAFullDisk, KeepsThePendingWritesAndWritesThemWhenThereIsRoom)
{
    testing::SmallDisk disk(200 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path file = disk.path() / "save.db";
    const Entries kept = {{"BandName", std::string(50'000, 'b')}, {"TotalCoins", 41}};
    {
        const auto store = SqliteStore::Open(file);
        store->SetInt("TotalCoins", 40);
        store->Sync();
        disk.Fill();

        store->SetInt("TotalCoins", 41);
        store->SetString("BandName", std::string(50'000, 'b'));
        bool failed = false;
        for (int frame = 0; frame < 5 && !failed; ++frame) {
            try {
                store->Sync();
            } catch (const SaveError& error) {
                failed = true;
                const std::string message = error.what();
                EXPECT_EQ(message.find('\n'), std::string::npos) << message;
                EXPECT_NE(message.find("full"), std::string::npos) << message;
            }
        }
        ASSERT_TRUE(failed) << "the full disk took every write";
        EXPECT_TRUE(store->HasPendingWrites());
        EXPECT_EQ(store->GetInt("TotalCoins", 0), 41);

        disk.Free();
        store->Commit();
        EXPECT_FALSE(store->HasPendingWrites());
    }
    EXPECT_EQ(SqliteStore::Open(file)->Entries(), kept);
}

}  // namespace
}  // namespace encore

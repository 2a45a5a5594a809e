// The change log that earlier versions kept beside the save: the first open
// writes what it holds into the save and removes it, a cut-off or damaged
// log costs only its bad part (never the save), and every reader of the
// save sees the writes that are still only in such a log.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SaveLog.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/RunEncore.h"
#include "tests/support/TempFolder.h"

namespace encore {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Plays on the save `file` in a child process that is then killed, as a
// player's game can be at any moment: nothing after `play` runs, the store
// is never closed. Syncs wait for an hour.
void PlayAndKill(const fs::path& file, const std::function<void(SqliteStore&)>& play)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            SqliteStore& store = *SqliteStore::Open(file).release();
            store.SetPacing({.syncEvery = std::chrono::hours(1)});
            play(store);
        } catch (...) {
            ::_exit(3);
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child failed: " << status;
}

// What the database file itself holds, its journal and the log ignored.
SaveEntries InTheDatabaseItself(const fs::path& file)
{
    SaveEntries entries;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    EXPECT_EQ(sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        if (sqlite3_column_type(rows, 1) == SQLITE_INTEGER) {
            entries[key] = sqlite3_column_int(rows, 1);
        } else {
            entries[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
        }
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return entries;
}

std::vector<fs::path> AsideLogs(const fs::path& folder)
{
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("save.db-recent.damaged-"))
            aside.push_back(entry.path());
    return aside;
}

void PutWord(std::string& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((word >> shift) & 0xff);
}

// The log as an earlier version wrote it: its header, then one record of
// each of `records`, in order.
std::string OldLog(uint32_t salt, const std::vector<SaveEntries>& records)
{
    std::string bytes = "EncoreRecent";
    PutWord(bytes, 1);
    PutWord(bytes, salt);
    for (const SaveEntries& changes : records) {
        std::string payload;
        for (const auto& [key, value] : changes) {
            const int32_t* const number = std::get_if<int32_t>(&value);
            payload += static_cast<char>(number != nullptr ? 1 : 2);
            PutWord(payload, static_cast<uint32_t>(key.size()));
            payload += key;
            if (number != nullptr) {
                PutWord(payload, static_cast<uint32_t>(*number));
            } else {
                PutWord(payload, static_cast<uint32_t>(std::get<std::string>(value).size()));
                payload += std::get<std::string>(value);
            }
        }
        std::string head;
        PutWord(head, salt);
        PutWord(head, static_cast<uint32_t>(payload.size()));
        const std::string checked = head + payload;
        PutWord(bytes, static_cast<uint32_t>(payload.size()));
        PutWord(bytes, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(checked.data()),
                                                   static_cast<uInt>(checked.size()))));
        bytes += payload;
    }
    return bytes;
}

class SaveLogTest : public ::testing::Test {
protected:
    // A save with {TotalCoins 1, BandName "Folded"}, then three commits that
    // an earlier version's game, killed, left only in its log: TotalCoins 2,
    // 3, 4, and TotalFans 7 with the last.
    void MakeKilledGame()
    {
        {
            const auto store = SqliteStore::Open(file_);
            store->SetInt("TotalCoins", 1);
            store->SetString("BandName", "Folded");
        }
        WriteFile(log_,
                  OldLog(0x5eed,
                         {{{"TotalCoins", 2}}, {{"TotalCoins", 3}}, {{"TotalCoins", 4}, {"TotalFans", 7}}}));
    }

    testing::TempFolder folder_;
    const fs::path file_ = folder_.path() / "save.db";
    const fs::path log_ = SaveLog::PathOf(file_);
    const SaveEntries folded_ = {{"BandName", std::string("Folded")}, {"TotalCoins", 1}};
    const SaveEntries committed_ = {{"BandName", std::string("Folded")}, {"TotalCoins", 4}, {"TotalFans", 7}};
};

TEST_F(SaveLogTest, AnEarlierVersionsLogIsWrittenIntoTheSaveOnceAndRemoved)
{
    MakeKilledGame();
    ASSERT_EQ(SaveLog::Read(file_).records, 3u);
    EXPECT_EQ(InTheDatabaseItself(file_), folded_);

    const auto store = SqliteStore::Open(file_);
    EXPECT_EQ(store->Entries(), committed_);
    EXPECT_EQ(InTheDatabaseItself(file_), committed_) << "on the disk before the log goes";
    EXPECT_FALSE(fs::exists(log_));
    EXPECT_TRUE(AsideLogs(folder_.path()).empty());

    // Play writes only to SQLite's journal from now on.
    store->SetInt("TotalCoins", 5);
    store->Commit();
    EXPECT_FALSE(fs::exists(log_));
}

// A kill between the log's records reaching the save and its removal leaves
// the log beside a save that already holds it: replaying it again changes nothing.
TEST_F(SaveLogTest, ALogAlreadyFoldedReplaysToTheSameSave)
{
    MakeKilledGame();
    const std::string log = ReadFile(log_);
    SqliteStore::Open(file_)->Close();
    ASSERT_EQ(InTheDatabaseItself(file_), committed_);
    WriteFile(log_, log);
    EXPECT_EQ(SqliteStore::Open(file_)->Entries(), committed_);
}

// A write cut short by a kill or a power loss, or bytes spoiled on the disk:
// the good records before it count, the rest does not, and the save opens.
TEST_F(SaveLogTest, ACutOffOrDamagedLogCostsOnlyItsBadPartAndIsKeptAside)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        SaveEntries expected;
        bool keptAside;
    };
    const SaveEntries afterTwo = {{"BandName", std::string("Folded")}, {"TotalCoins", 3}};
    const SaveEntries afterOne = {{"BandName", std::string("Folded")}, {"TotalCoins", 2}};
    const Case cases[] = {
        {"last record cut off", [](std::string& bytes) { bytes.resize(bytes.size() - 5); }, afterTwo, false},
        {"last record cut inside its head", [](std::string& bytes) { bytes.resize(bytes.size() - 41); },
         afterTwo, false},
        {"a spoiled byte in the last record", [](std::string& bytes) { bytes[bytes.size() - 2] ^= 0x20; },
         afterTwo, true},
        {"zeros after the good records, as a power loss leaves them",
         [](std::string& bytes) { bytes.append(4096, '\0'); }, committed_, true},
        // The header, the first record (its head, then 19 bytes), the second's head.
        {"the second record spoiled", [](std::string& bytes) { bytes[20 + 27 + 8 + 5] ^= 0x01; }, afterOne,
         true},
        {"the header of something else", [](std::string& bytes) { bytes.replace(0, 6, "Bogus!"); }, folded_,
         true},
        {"a length beyond the file", [](std::string& bytes) { bytes.replace(20, 4, "\xff\xff\xff\x7f"); },
         folded_, false},
        {"only the start of a header", [](std::string& bytes) { bytes.resize(7); }, folded_, false},
        {"empty", [](std::string& bytes) { bytes.clear(); }, folded_, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_.path());
        fs::create_directory(folder_.path());
        MakeKilledGame();
        std::string bytes = ReadFile(log_);
        ASSERT_EQ(SaveLog::Read(file_).records, 3u);
        c.spoil(bytes);
        WriteFile(log_, bytes);

        EXPECT_EQ(SqliteStore::Read(file_), c.expected) << "a reader sees the good records";
        {
            const auto store = SqliteStore::Open(file_);
            EXPECT_EQ(store->Entries(), c.expected);
            EXPECT_EQ(InTheDatabaseItself(file_), c.expected);
            store->SetInt("TotalSponser", 1);
        }
        const std::vector<fs::path> aside = AsideLogs(folder_.path());
        if (c.keptAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(ReadFile(aside.front()), bytes) << "kept as it was";
        } else {
            EXPECT_TRUE(aside.empty());
        }
        SaveEntries later = c.expected;
        later["TotalSponser"] = 1;
        EXPECT_EQ(SqliteStore::Open(file_)->Entries(), later) << "the save plays on";
    }
}

// The player deleted the save to start over but left the log: a new game
// starts, and the old log is kept aside rather than replayed onto it.
TEST_F(SaveLogTest, ALogWithoutItsSaveIsNotReplayedOntoANewOne)
{
    MakeKilledGame();
    for (const char* gone : {"", "-wal", "-shm"}) fs::remove(file_.string() + gone);
    EXPECT_TRUE(SqliteStore::Open(file_)->Entries().empty());
    EXPECT_EQ(AsideLogs(folder_.path()).size(), 1u);
}

// Backups, exports, the info and the portable save all read the game as the
// player left it, including what only the log holds.
TEST_F(SaveLogTest, EveryReaderSeesTheWritesStillOnlyInTheLog)
{
    MakeKilledGame();
    EXPECT_EQ(SqliteStore::Read(file_), committed_);

    const test::TempDir sandbox;
    const test::RunResult exported = test::RunEncore(sandbox, {"save", "export", "--save", file_.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find(R"("key": "TotalCoins", "kind": "integer", "value": 4)"), std::string::npos)
        << exported.out;
    const test::RunResult info =
        test::RunEncore(sandbox, {"save", "info", "--json", "--save", file_.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(nlohmann::json::parse(info.out).value("coins", -1), 4) << info.out;

    // A backup taken while the game plays.
    PlayAndKill(file_, [](SqliteStore& store) {
        store.SetInt("TotalCoins", 40);
        store.Commit();
        BackUp(store, std::chrono::system_clock::now());
    });
    const std::vector<Backup> backups = ListBackups(file_);
    ASSERT_EQ(backups.size(), 1u);
    SaveEntries backedUp = committed_;
    backedUp["TotalCoins"] = 40;
    EXPECT_EQ(SqliteStore::Read(backups.front().file), backedUp);
    EXPECT_FALSE(fs::exists(SaveLog::PathOf(backups.front().file))) << "a backup is one file";
}

// An import replaces the game whose last commits are only in the log: the
// replaced game's backup has them, and none of them comes back over the
// imported one, whenever the game is killed afterwards.
TEST_F(SaveLogTest, AnImportIsNeverUndoneByTheLogOfTheGameItReplaced)
{
    MakeKilledGame();
    const SaveEntries imported = {{"BandName", std::string("Imported")}, {"TotalCoins", 99}};
    PlayAndKill(file_, [&](SqliteStore& store) {
        store.SetInt("TotalCoins", 50);
        store.Commit();
        ReplaceSave(store, imported, std::chrono::system_clock::now());
    });
    EXPECT_EQ(SqliteStore::Open(file_)->Entries(), imported);
    SaveEntries replaced = committed_;
    replaced["TotalCoins"] = 50;
    const std::vector<Backup> backups = ListBackups(file_);
    ASSERT_FALSE(backups.empty());
    EXPECT_EQ(SqliteStore::Read(backups.front().file), replaced);
}

// A save that does not open is set aside with its log, which then never
// reaches the new game made in its place.
TEST_F(SaveLogTest, ADamagedSaveIsSetAsideWithItsLog)
{
    MakeKilledGame();
    const std::string log = ReadFile(log_);
    WriteFile(file_, std::string(4096, 'x'));
    EXPECT_THROW(SqliteStore::Open(file_), NotAnEncoreSave);
    EXPECT_EQ(ReadFile(log_), log) << "a refused save's log is left as it was";

    const fs::path aside = SetAsideDamaged(file_, std::chrono::system_clock::now());
    EXPECT_EQ(ReadFile(SaveLog::PathOf(aside)), log);
    EXPECT_TRUE(SqliteStore::Open(file_)->Entries().empty());
}

}  // namespace
}  // namespace encore

/*
 * Checks that values written through MemoryStore or SqliteStore come back with their kind, and
 * that a path holding something other than a save is refused with a SaveError and left as it was.
 * SaveFile gives each file test its own folder. The refusal tests prepare the disk with MakeSave,
 * RawSql or WriteBytes, record it with Snapshot or Listing, call SqliteStore::Open and compare a
 * second record with the first. An open store keeps its save locked until it is closed, so a test
 * has to let one store go before the next can open the same path.
 */
#include "platform/save/Store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/sqlite/SaveLog.h"
#include "platform/sqlite/SqliteStore.h"
#include "support/TempFolder.h"

namespace encore {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Entries = std::map<std::string, PrefValue, std::less<>>;

// A file that cannot be opened gives an empty string, just as an empty file does, so a caller that
// needs the file to exist has to check that separately.
std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// caller can open the path again at once. An existing file is replaced, even by shorter content.
void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file under a folder with its bytes: what a player's disk would show.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Names are relative to the folder, and folders get a marker, so a stray empty folder
        // changes the result too. ReadBytes would wait on a FIFO, which is why tests that create
        // one use Listing.
        const std::string name = fs::relative(entry.path(), folder).string();
        files[name] = entry.is_directory() ? "<folder>" : ReadBytes(entry.path());
    }
    return files;
}

// Keeps the set-user-ID, set-group-ID and sticky bits beside the permissions, so a comparison with
// 0600 also fails when one of those is set.
unsigned Mode(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Changes a save behind the store's back, the way another program could.
void RawSql(const fs::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper but not from the test that called it.
    // SQLITE_OPEN_CREATE lets the SQL build a database where no file exists yet, as
    // AnotherProgramsDatabase does.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before SQLite frees it, and the connection is closed before the result
    // is asserted, since a failing ASSERT returns at once and would leave the file open.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A closed save holding `count` keys (enough to span several pages).
void MakeSave(const fs::path& file, int count)
{
    // Nothing commits explicitly: the store closes when the function returns, which commits and
    // unlocks the file for the caller to alter. BandName comes on top of the count, so MakeSave(f,
    // 3) leaves four keys.
    const auto store = SqliteStore::Open(file);
    for (int i = 0; i < count; ++i) store->SetInt("Shop item " + std::to_string(i) + "LevelNumberModel", i);
    store->SetString("BandName", "DORE STAR");
}

// --- The in-memory store -------------------------------------------------------

TEST(SaveStore, KeepsOneKindPerKeyAndReadsTheOtherAsTheDefault)
{
    MemoryStore store;
    // Asking for a missing key hands back the caller's default without storing it, so HasKey is
    // still false afterwards.
    EXPECT_EQ(store.GetInt("Coins", 10), 10);
    EXPECT_EQ(store.GetString("BandName", "DORE STAR"), "DORE STAR");
    EXPECT_FALSE(store.HasKey("Coins"));

    store.SetInt("Coins", 11);
    store.SetString("IsSoundOn", "No");
    EXPECT_EQ(store.GetInt("Coins", 10), 11);
    EXPECT_EQ(store.GetString("Coins", "none"), "none");
    EXPECT_EQ(store.GetString("IsSoundOn", "Yes"), "No");
    EXPECT_EQ(store.GetInt("IsSoundOn", -1), -1);
    EXPECT_TRUE(store.HasKey("Coins"));

    // A later write of the other kind replaces the kind too.
    store.SetString("Coins", "eleven");
    // The default is 10 and the replaced number was 11, so getting 10 shows that the old number is
    // not kept beside the new text.
    EXPECT_EQ(store.GetInt("Coins", 10), 10);
    EXPECT_EQ(store.GetString("Coins", ""), "eleven");

    EXPECT_TRUE(store.HasPendingWrites());
    store.Commit();
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(store.GetString("Coins", ""), "eleven");
}

// Reads and writes go through an index of the store's own entries: a copy
// or a moved store must index its own, and a rewrite must reach Entries().
TEST(SaveStore, CopiesAndMovesKeepTheirOwnValues)
{
    MemoryStore original;
    original.SetInt("Coins", 1);
    original.SetString("BandName", "first");
    MemoryStore copy = original;
    copy.SetInt("Coins", 2);
    // This text is too long to be held inside the string object itself, unlike "first", so both
    // ways a string keeps its characters are covered.
    copy.SetString("BandName", "a name longer than a short string's buffer");
    EXPECT_EQ(original.GetInt("Coins", 0), 1);
    EXPECT_EQ(original.GetString("BandName", ""), "first");
    EXPECT_EQ(copy.GetInt("Coins", 0), 2);
    EXPECT_EQ(std::get<std::string>(copy.Entries().at("BandName")),
              "a name longer than a short string's buffer");

    // Assignment goes over a store that already has entries, so the old index has to go with them.
    // The later change of copy to 3 must leave original at 2.
    original = copy;
    copy.SetInt("Coins", 3);
    EXPECT_EQ(original.GetInt("Coins", 0), 2);
    const MemoryStore moved = std::move(copy);
    EXPECT_EQ(moved.GetInt("Coins", 0), 3);
    EXPECT_TRUE(moved.HasKey("BandName"));
    EXPECT_EQ(std::get<int32_t>(moved.Entries().at("Coins")), 3);
}

// --- The save file -------------------------------------------------------------

class SaveFile : public ::testing::Test {
protected:
    TempFolder folder_;
    // Built from folder_, so it must be declared after it: members are initialized in declaration
    // order. The fixture names the path but creates no file there.
    const fs::path file_ = folder_.path() / "save.db";
};

TEST_F(SaveFile, ReopenKeepsValuesAndKinds)
{
    // Picks values that a careless round trip would change: both ends of the 32-bit range, an
    // empty text, digits that must stay text, SQL inside a key, and an empty key. The text with a
    // zero byte passes its length of 3, because a plain literal would end at "a".
    const Entries written = {
        {"CurrentLevel", 0},
        {"TotalCoins", std::numeric_limits<int32_t>::max()},
        {"Debt", std::numeric_limits<int32_t>::min()},
        {"OfflineTimer", std::string()},
        {"Looks like a number", std::string("42")},
        {"BandName", std::string("Dörë Stär \xF0\x9F\x8E\xB8")},
        {"With a zero byte", std::string("a\0b", 3)},
        {"'); DROP TABLE prefs; --", std::string("'quoted' \"value\"")},
        {"", 7},
    };
    {
        const auto store = SqliteStore::Open(file_);
        for (const auto& [key, value] : written) {
            if (const int32_t* number = std::get_if<int32_t>(&value)) {
                store->SetInt(key, *number);
            } else {
                store->SetString(key, std::get<std::string>(value));
            }
        }
        store->Commit();
    }
    {
        // The second run changes a value and a kind, and quits without an
        // explicit commit: closing commits.
        const auto store = SqliteStore::Open(file_);
        // Comparing whole maps covers kinds as well as values, since a number and a text never
        // compare equal in a PrefValue, and it catches extra keys too.
        EXPECT_EQ(store->Entries(), written);
        store->SetInt("CurrentLevel", 3);
        store->SetString("", "seven");
    }
    const auto store = SqliteStore::Open(file_);
    Entries expected = written;
    expected["CurrentLevel"] = 3;
    expected[""] = std::string("seven");
    EXPECT_EQ(store->Entries(), expected);
    EXPECT_EQ(store->GetString("TotalCoins", "fallback"), "fallback");
    EXPECT_EQ(store->GetInt("Looks like a number", -1), -1);
    EXPECT_EQ(store->GetInt("", -1), -1);
}

TEST_F(SaveFile, EachCommitIsOneTransactionAndNothingWhenNothingChanged)
{
    const auto store = SqliteStore::Open(file_);
    const fs::path journal = file_.string() + "-wal";
    // Five numbers and the text below make six writes, yet the commit counter must go up by one.
    for (const char* key : {"TotalCoins", "TotalFans", "Coins", "FansCounter", "TicketPrice"}) {
        store->SetInt(key, 5);
    }
    store->SetString("IsPopUpWindowShow", "No");
    store->Commit();
    EXPECT_EQ(store->counts().commits, 1u);
    EXPECT_FALSE(store->HasPendingWrites());

    // Without this check, two reads of a missing journal would both be empty and the comparison
    // after the idle commit would pass for nothing.
    const std::string before = ReadBytes(journal);
    EXPECT_FALSE(before.empty());
    store->Commit();
    EXPECT_EQ(ReadBytes(journal), before);
    EXPECT_EQ(store->counts().commits, 1u);

    store->SetInt("TotalCoins", 6);
    store->SetInt("TotalFans", 6);
    store->Commit();
    EXPECT_EQ(store->counts().commits, 2u);
    // SQLite appends a commit to the write-ahead journal, so growth shows that the second counted
    // commit really wrote something.
    EXPECT_GT(ReadBytes(journal).size(), before.size());
}

// Both endings skip destructors, so the store gets no chance to commit or tidy up as it does on a
// normal close.
enum class Ending { ExitWithoutCleanUp, Killed };

void PrintTo(Ending ending, std::ostream* out)
{
    *out << (ending == Ending::Killed ? "Killed" : "ExitWithoutCleanUp");
}

class CrashedRun : public SaveFile, public ::testing::WithParamInterface<Ending> {};

// A crash loses the writes of the frame in progress, nothing that was committed.
TEST_P(CrashedRun, KeepsExactlyTheCommittedValues)
{
    // The child is a copy of the whole test process, so each of its paths ends in a signal or
    // _exit. Returning from here would let it run the remaining tests a second time. An exception
    // becomes exit status 3, which the parent reports as a failure.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            const auto store = SqliteStore::Open(file_);
            store->SetInt("TotalCoins", 100);
            store->SetString("BandName", "The Crashers");
            store->Commit();
            store->SetInt("TotalCoins", 250);
            store->Commit();
            // Left pending on purpose: after the crash TotalCoins must be 250, not 999, and
            // TotalFans must not exist.
            store->SetInt("TotalCoins", 999);
            store->SetInt("TotalFans", 7);
            if (GetParam() == Ending::Killed) ::raise(SIGKILL);
            ::_exit(0);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    // The parent has to wait before it opens the save, because the child holds the lock for as
    // long as it lives. The status then proves that the child ended in the intended way and did
    // not fail earlier.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (GetParam() == Ending::Killed) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The commits were left in SQLite's journal beside the save, not yet in it.
    ASSERT_GT(fs::file_size(file_.string() + "-wal"), 0u);

    const Entries committed = {{"BandName", std::string("The Crashers")}, {"TotalCoins", 250}};
    // The store is a temporary, so it closes at the end of this statement and the checks below see
    // the folder after a clean close.
    EXPECT_EQ(SqliteStore::Open(file_)->Entries(), committed);
    // Closing moved them into the save for good.
    EXPECT_FALSE(fs::exists(file_.string() + "-wal"));
    EXPECT_FALSE(fs::exists(SaveLog::PathOf(file_)));
    // Read and a fresh Open must agree now that the values can come from the save alone.
    EXPECT_EQ(SqliteStore::Read(file_), committed);
    EXPECT_EQ(SqliteStore::Open(file_)->Entries(), committed);
}

INSTANTIATE_TEST_SUITE_P(Endings, CrashedRun, ::testing::Values(Ending::ExitWithoutCleanUp, Ending::Killed),
                         [](const auto& info) {
                             return info.param == Ending::Killed ? "Killed" : "ExitWithoutCleanUp";
                         });

TEST_F(SaveFile, NewSaveIsPrivateAndComplete)
{
    const fs::path existing = folder_.path() / "shared";
    fs::create_directory(existing);
    // Set explicitly because the mode given by create_directory depends on the umask. Opening the
    // store must leave this folder at 0755 and make the two missing ones below it 0700.
    fs::permissions(existing, fs::perms(0755));
    const fs::path file = existing / "new" / "deeper" / "save.db";
    {
        const auto store = SqliteStore::Open(file);
        store->SetInt("TotalCoins", 1);
        store->Commit();
        EXPECT_EQ(Mode(existing), 0755u);
        EXPECT_EQ(Mode(existing / "new"), 0700u);
        EXPECT_EQ(Mode(existing / "new" / "deeper"), 0700u);
        EXPECT_EQ(Mode(file), 0600u);
        EXPECT_EQ(Mode(file.string() + "-wal"), 0600u);
        store->Sync();
        EXPECT_EQ(Mode(file.string() + "-shm"), 0600u);
    }
    // A clean quit leaves the one file, and nothing of its making.
    EXPECT_EQ(Snapshot(file.parent_path()).size(), 1u);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(SaveFile, SecondOpenFailsWhileTheSaveIsInUse)
{
    // Stays in scope to the end of the test, so the last open succeeds because Close released the
    // lock, not because the store was destroyed.
    auto first = SqliteStore::Open(file_);
    first->SetInt("TotalCoins", 42);
    try {
        SqliteStore::Open(file_);
        FAIL() << "a second store opened a save in use";
    } catch (const SaveError& error) {
        EXPECT_EQ(std::string(error.what()), file_.string() + ": is in use by another Encore");
    }
    // Close also commits the pending 42, and a second Close must do no harm.
    first->Close();
    first->Close();
    EXPECT_EQ(SqliteStore::Open(file_)->GetInt("TotalCoins", 0), 42);
}

// --- Files that are not our save -------------------------------------------------

struct BadSave {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Gets a path where nothing exists yet and must leave the bad file there, closed and unlocked,
    // so that the store's refusal can come from the content alone.
    std::function<void(const fs::path&)> make;
    std::string reason;  // what the message says is wrong
    // Set when more text follows the reason: then the start of the message and its closing
    // parenthesis are compared, not the whole.
    bool reasonIsPrefix = false;
};

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string RandomBytes(size_t count)
{
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

const BadSave kBadSaves[] = {
    {"RandomBytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(8192)); }, "file is not a database"},
    {"Empty", [](const fs::path& f) { WriteBytes(f, ""); }, "file is empty"},
    {"CutInsideTheHeader",
     [](const fs::path& f) {
         MakeSave(f, 3);
         // An SQLite header takes 100 bytes, so 60 keep its opening signature but not the whole
         // header.
         fs::resize_file(f, 60);
     },
     "file is truncated"},
    {"CutBetweenPages",
     [](const fs::path& f) {
         MakeSave(f, 400);
         // The 401 keys need more than two pages of 4096 bytes. The remaining 8192 bytes hold an
         // intact header and whole pages, so the loss shows in the missing pages, not in a ragged
         // end.
         fs::resize_file(f, 2 * 4096);
     },
     "file is truncated"},
    {"DamagedPage",
     [](const fs::path& f) {
         MakeSave(f, 400);
         std::string bytes = ReadBytes(f);
         // 3 * 4096 = 12288 is where the fourth page starts, and 8 more bytes step into it. The 64
         // bytes are replaced one for one, so the file keeps its length and a size check cannot
         // find the damage.
         bytes.replace(3 * 4096 + 8, 64, RandomBytes(64));
         WriteBytes(f, bytes);
     },
     "file is damaged: ", true},
    {"AnotherProgramsDatabase",
     [](const fs::path& f) {
         // The table has the same name and a key and a value column, which must not be enough for
         // the file to pass as a save.
         RawSql(f,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID;"
                "PRAGMA user_version = 1; INSERT INTO prefs VALUES('TotalCoins', 5)");
     },
     "file is a database of another program"},
    {"NewerSaveVersion",
     [](const fs::path& f) {
         MakeSave(f, 3);
         RawSql(f, "PRAGMA user_version = 2");
     },
     "unsupported save version 2"},
    // Newer file formats that SQLite could read but never write.
    {"NewerWriteFormat",
     [](const fs::path& f) {
         MakeSave(f, 3);
         std::string bytes = ReadBytes(f);
         // In an SQLite header, byte 18 holds the format version needed to write the file and byte
         // 19, changed in the next case, the one needed to read it.
         bytes[18] = '\xfd';
         WriteBytes(f, bytes);
     },
     "unsupported file format"},
    {"NewerReadFormat",
     [](const fs::path& f) {
         MakeSave(f, 3);
         std::string bytes = ReadBytes(f);
         bytes[19] = '\x03';
         WriteBytes(f, bytes);
     },
     "unsupported file format"},
    {"ExtraTable",
     [](const fs::path& f) {
         MakeSave(f, 3);
         RawSql(f, "CREATE TABLE cloud(token)");
     },
     "unexpected table layout"},
    {"OtherPrefsColumns",
     [](const fs::path& f) {
         MakeSave(f, 3);
         RawSql(f, "DROP TABLE prefs; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER, kind TEXT)");
     },
     "unexpected table layout"},
    {"IntegerAbove32Bits",
     [](const fs::path& f) {
         MakeSave(f, 3);
         // 2147483648 is one more than int32_t can hold, and -2147483649 in the next case is one
         // less, so the two test the exact edges of the range.
         RawSql(f, "INSERT OR REPLACE INTO prefs VALUES('TotalCoins', 2147483648)");
     },
     "value of \"TotalCoins\" is outside 32 bits"},
    {"IntegerBelow32Bits",
     [](const fs::path& f) {
         MakeSave(f, 3);
         RawSql(f, "INSERT INTO prefs VALUES('Debt', -2147483649)");
     },
     "value of \"Debt\" is outside 32 bits"},
    {"RealValue",
     [](const fs::path& f) {
         MakeSave(f, 3);
         RawSql(f, "INSERT INTO prefs VALUES('Speed', 1.5)");
     },
     "value of \"Speed\" is a real number"},
    {"BlobValue",
     [](const fs::path& f) {
         MakeSave(f, 3);
         // The key holds a real line break, which the message must spell as \x0a to stay on one
         // line.
         RawSql(f, "INSERT INTO prefs VALUES('Art\nwork', x'00ff')");
     },
     "value of \"Art\\x0awork\" is a blob"},
    {"KeyThatIsNotText",
     [](const fs::path& f) {
         MakeSave(f, 3);
         RawSql(f, "INSERT INTO prefs VALUES(x'01', 1)");
     },
     "a key is not text"},
    {"Folder",
     [](const fs::path& f) {
         fs::create_directory(f);
         WriteBytes(f / "inside", "kept");
     },
     "it is a folder"},
};

void PrintTo(const BadSave& bad, std::ostream* out)
{
    *out << bad.name;
}

class NotASave : public SaveFile, public ::testing::WithParamInterface<BadSave> {};

TEST_P(NotASave, IsRefusedInOneLineAndLeftExactlyAsItWas)
{
    GetParam().make(file_);
    // Taken after make, so it holds the bad file itself. The comparison at the end therefore
    // catches side files left in the folder as well as changed bytes.
    const auto before = Snapshot(folder_.path());
    try {
        SqliteStore::Open(file_);
        FAIL() << "opened a file that is not an Encore save";
    } catch (const SaveError& error) {
        const std::string message = error.what();
        const std::string expected = file_.string() + ": not an Encore save (" + GetParam().reason;
        if (GetParam().reasonIsPrefix) {
            // For DamagedPage the message has to begin with the path and "not an Encore save (file
            // is damaged: ", while the detail after that is left open.
            EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
            EXPECT_EQ(message.back(), ')') << message;
        } else {
            EXPECT_EQ(message, expected + ")");
        }
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_EQ(Snapshot(folder_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, NotASave, ::testing::ValuesIn(kBadSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// After a crash the last commits sit in the journal; a bad value there is
// refused without moving anything into the save.
TEST_F(SaveFile, BadValueWaitingInTheJournalIsRefusedAndKept)
{
    MakeSave(file_, 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Normally the last connection to close moves the journal into the save and deletes it. This
    // setting keeps the inserted row in the -wal file, as a crash would.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('Speed', 1.5)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_GT(fs::file_size(file_.string() + "-wal"), 0u);
    // The index beside the journal is rebuilt from the journal when missing.
    fs::remove(file_.string() + "-shm");
    const auto before = Snapshot(folder_.path());

    // The snapshot was taken without the -shm file, so the refused open must also leave no rebuilt
    // index behind.
    EXPECT_THROW(SqliteStore::Open(file_), SaveError);
    EXPECT_EQ(Snapshot(folder_.path()), before);
}

// --- Odd paths, leftovers and side files ---------------------------------------------

// What a folder holds, without reading anything that could block (a FIFO).
std::map<std::string, std::string> Listing(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Links must be tested first, because the FIFO and folder checks follow a link and would
        // describe its target instead.
        if (entry.is_symlink()) {
            files[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_fifo()) {
            files[name] = "<fifo>";
        } else if (entry.is_directory()) {
            files[name] = "<folder>";
        } else {
            files[name] = ReadBytes(entry.path());
        }
    }
    return files;
}

// Changes the working folder for one test.
class InFolder {
public:
    // The old folder is saved in the initializer, before the body changes it. Copying is deleted
    // because each copy would switch the folder back when destroyed.
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path previous_;
};

// SQLite reads "file:..." as a URI and ":memory:" as no file at all; a save
// path is a plain path, locked and written as one file.
TEST_F(SaveFile, APathThatLooksLikeAUriOrASpecialNameIsAPlainFile)
{
    // A local of the test body, so the working folder is restored before the fixture's own members
    // are destroyed.
    const InFolder here(folder_.path());
    // Read as URIs, the first name would create other.db and the third would create no file at
    // all. The checks below therefore want a regular file with the literal name and no other.db.
    for (const std::string name : {"file:other.db", ":memory:", "file:other.db?mode=memory"}) {
        SCOPED_TRACE(name);
        {
            const auto store = SqliteStore::Open(name);
            store->SetInt("TotalCoins", 12);
            store->Commit();
            EXPECT_THROW(SqliteStore::Open(name), SaveError) << "the same file, locked";
        }
        EXPECT_TRUE(fs::is_regular_file(folder_.path() / name));
        EXPECT_EQ(SqliteStore::Open(name)->GetInt("TotalCoins", 0), 12);
    }
    EXPECT_FALSE(fs::exists(folder_.path() / "other.db"));
}

// A game killed while making its first save leaves save.db.new-XXXXXX (and
// SQLite's side files); the next open clears those, and nothing else.
TEST_F(SaveFile, StaleHalfMadeSavesAreClearedAndNothingElse)
{
    MakeSave(file_, 3);
    const fs::path folder = folder_.path();
    for (const char* stale : {"save.db.new-AbC123", "save.db.new-AbC123-wal", "save.db.new-AbC123-shm",
                              "save.db.new-zz9999-journal", "save.db.new-Q1w2E3"})
        WriteBytes(folder / stale, "half made");
    // Near misses of the pattern of six letters or digits plus an optional side-file ending: five
    // characters, an extra ending, a "!", another save's name. The Held00 pair fits the pattern
    // but is spared because of the lock taken below.
    const std::vector<std::string> others = {"save.db.new-AbC12",  "save.db.new-AbC123.bak",
                                             "save.db.new-AbC12!", "other.db.new-AbC123",
                                             "save.db.new-Held00", "save.db.new-Held00-wal"};
    for (const std::string& other : others) WriteBytes(folder / other, "not ours to remove");
    fs::create_directory(folder / "save.db.new-Dir000");
    fs::create_symlink(folder / "save.db", folder / "save.db.new-Link00");
    // Another Encore making this save right now holds its temporary's lock.
    const int held = ::open((folder / "save.db.new-Held00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file description, so it holds off the store even though
    // both are in this process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    SqliteStore::Open(file_)->Close();
    ::close(held);

    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    std::set<std::string> expected(others.begin(), others.end());
    // The folder and the link have fitting names too, but are not regular files, so they must
    // stay.
    expected.insert({"save.db", "save.db.new-Dir000", "save.db.new-Link00"});
    EXPECT_EQ(left, expected);
}

// SQLite opens, creates and deletes the side files by name: a link would
// send that to another file, a FIFO would block. Refused, nothing touched.
TEST_F(SaveFile, SideFilesThatAreNotRegularFilesAreRefusedTouchingNothing)
{
    struct Case {
        const char* name;
        const char* suffix;
        bool existingSave;
        std::function<void(const fs::path& side)> make;
    };
    // Lies outside the save's own names, so anything created or changed through a link shows up in
    // the listing under "elsewhere".
    const fs::path elsewhere = folder_.path() / "elsewhere";
    const Case cases[] = {
        {"shm links to a missing file", "-shm", true,
         [&](const fs::path& side) { fs::create_symlink(elsewhere, side); }},
        {"shm links to a file", "-shm", true,
         [&](const fs::path& side) {
             WriteBytes(elsewhere, "someone's file");
             fs::create_symlink(elsewhere, side);
         }},
        {"wal is a FIFO", "-wal", true,
         [](const fs::path& side) { ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0); }},
        {"wal is a FIFO, no save yet", "-wal", false,
         [](const fs::path& side) { ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0); }},
        {"journal is a folder", "-journal", true, [](const fs::path& side) { fs::create_directory(side); }},
        {"change log links to a file", "-recent", true,
         [&](const fs::path& side) {
             WriteBytes(elsewhere, "someone's file");
             fs::create_symlink(elsewhere, side);
         }},
        {"change log is a FIFO", "-recent", true,
         [](const fs::path& side) { ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder at the same path, so leftovers of the previous one
        // cannot affect it.
        fs::remove_all(folder_.path());
        fs::create_directory(folder_.path());
        if (c.existingSave) MakeSave(file_, 3);
        const fs::path side = file_.string() + c.suffix;
        c.make(side);
        const auto before = Listing(folder_.path());
        try {
            SqliteStore::Open(file_);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "opened a save whose side file is not a regular file";
        } catch (const SaveError& error) {
            EXPECT_EQ(std::string(error.what()), file_.string() + ": cannot open the save (" + side.string() +
                                                     " is not a regular file)");
        }
        EXPECT_EQ(Listing(folder_.path()), before);
    }
}

// --- Where the save lives -----------------------------------------------------------

struct SaveLocation {
    const char* name;
    std::optional<std::string> dataHome;
    std::string expected;
};

void PrintTo(const SaveLocation& location, std::ostream* out)
{
    *out << location.name;
}

class DefaultLocation : public ::testing::TestWithParam<SaveLocation> {
protected:
    // The environment belongs to the whole process, so the old values are kept before HOME is
    // replaced and put back in TearDown for the tests that follow.
    void SetUp() override
    {
        Remember("HOME", home_);
        Remember("XDG_DATA_HOME", dataHome_);
        ::setenv("HOME", "/home/player", 1);
    }
    void TearDown() override
    {
        Restore("HOME", home_);
        Restore("XDG_DATA_HOME", dataHome_);
    }

private:
    static void Remember(const char* name, std::optional<std::string>& value)
    {
        const char* const current = std::getenv(name);
        // The text is copied because a later setenv may invalidate the pointer. An unset variable
        // leaves the optional empty, which Restore turns back into unset, not into an empty value.
        if (current != nullptr) value = current;
    }
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::optional<std::string> home_;
    std::optional<std::string> dataHome_;
};

TEST_P(DefaultLocation, FollowsTheDataHome)
{
    if (GetParam().dataHome) {
        ::setenv("XDG_DATA_HOME", GetParam().dataHome->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(DefaultSavePath(), fs::path(GetParam().expected));
}

// An absolute data home is used as it is. A relative, empty or unset one falls back to
// .local/share under HOME, so "data" gives /home/player/.local/share/encore/save.db.
INSTANTIATE_TEST_SUITE_P(
    Environments, DefaultLocation,
    ::testing::Values(SaveLocation{"Absolute", "/data/player", "/data/player/encore/save.db"},
                      SaveLocation{"Relative", "data", "/home/player/.local/share/encore/save.db"},
                      SaveLocation{"Empty", "", "/home/player/.local/share/encore/save.db"},
                      SaveLocation{"Unset", std::nullopt, "/home/player/.local/share/encore/save.db"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace encore

#include "platform/SqliteStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Quoted.h"

namespace encore {
namespace {

namespace fs = std::filesystem;

// "ENCR": tells our saves apart from every other SQLite file.
constexpr int32_t kApplicationId = 0x454E4352;
constexpr int32_t kSaveVersion = 1;
// The storage class of a value tells its kind: INTEGER or TEXT.
constexpr std::string_view kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID";
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
// The files SQLite keeps beside a save.
constexpr std::array<std::string_view, 3> kSideFiles = {"-wal", "-shm", "-journal"};
// A journal this long is moved into the save at once, whatever the pacing:
// a nearly full disk then fails at a small write, not after megabytes.
constexpr int64_t kMostJournalBytes = 256 * 1024;
// The page size of a new save (SQLite's default is 4096).
constexpr int kPageSize = 512;

// Paths and keys are shown in one-line messages, whatever bytes they hold.
[[noreturn]] void Fail(const fs::path& file, std::string_view what)
{
    throw SaveError(fmt::format("{}: {}", OneLine(file.string()), what));
}

[[noreturn]] void NotOurs(const fs::path& file, std::string_view why)
{
    throw NotAnEncoreSave(fmt::format("{}: not an Encore save ({})", OneLine(file.string()), why));
}

[[noreturn]] void FailErrno(const fs::path& file, std::string_view doing)
{
    Fail(file, fmt::format("cannot {} ({})", doing, std::strerror(errno)));
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~Descriptor() { Reset(-1); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The name SQLite opens for a file: an absolute path, which it never reads
// as a URI ("file:...") or a special name (":memory:").
std::string PlainName(const fs::path& path, const fs::path& file)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) Fail(file, fmt::format("cannot open the save ({})", error.message()));
    return absolute.string();
}

Db OpenDb(const std::string& name, int flags, const fs::path& file)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        Fail(file,
             fmt::format("cannot open the save ({})", db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
    }
    return db;
}

// A connection together with how its failures are reported: while a file is
// being inspected, a damaged database means it is not (or no longer) ours.
class Sql {
public:
    Sql(sqlite3* db, const fs::path& file, std::string_view doing, bool inspecting)
        : db_(db), file_(file), doing_(doing), inspecting_(inspecting)
    {
    }

    [[noreturn]] void Failed() const
    {
        const int code = sqlite3_errcode(db_) & 0xff;
        if (inspecting_ && code == SQLITE_NOTADB) NotOurs(file_, "file is not a database");
        if (inspecting_ && code == SQLITE_CORRUPT) {
            NotOurs(file_, fmt::format("file is damaged: {}", sqlite3_errmsg(db_)));
        }
        Fail(file_, fmt::format("cannot {} ({})", doing_, sqlite3_errmsg(db_)));
    }

    Statement Prepare(std::string_view sql) const
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
            Failed();
        }
        return Statement(raw);
    }

    // True while there is a row to read.
    bool Step(sqlite3_stmt* statement) const
    {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Failed();
    }

    void Exec(std::string_view sql) const
    {
        const Statement statement = Prepare(sql);
        while (Step(statement.get())) {
        }
    }

    void UseWriteAheadLog() const
    {
        const Statement statement = Prepare("PRAGMA journal_mode = WAL");
        if (!Step(statement.get()) || ColumnText(statement.get(), 0) != "wal") {
            Fail(file_, fmt::format("cannot {} (the journal cannot be switched to write-ahead)", doing_));
        }
    }

    static std::string ColumnText(sqlite3_stmt* statement, int column)
    {
        const auto* const text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text != nullptr ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
    }

    sqlite3* db() const { return db_; }

private:
    sqlite3* db_;
    const fs::path& file_;
    std::string_view doing_;
    bool inspecting_;
};

// --- Creating a new save ------------------------------------------------------

// Missing folders get 0700 (the save is private); existing ones are left alone.
void CreateFolder(const fs::path& folder, const fs::path& file)
{
    std::error_code ignored;
    if (folder.empty() || fs::is_directory(folder, ignored)) return;
    CreateFolder(folder.parent_path(), file);
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        FailErrno(file, fmt::format("create the folder {}", OneLine(folder.string())));
    }
}

void SyncFolder(const fs::path& folder)
{
    const Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

constexpr std::string_view kTemporaryMark = ".new-";

// Removes a half-made save (and whatever SQLite left beside it) unless kept.
class TemporarySave {
public:
    explicit TemporarySave(std::string name) : name_(std::move(name)) {}
    TemporarySave(const TemporarySave&) = delete;
    TemporarySave& operator=(const TemporarySave&) = delete;
    ~TemporarySave()
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            ::unlink((name_ + suffix).c_str());
        }
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// Moves the finished file to the save's name unless a save appeared there
// meanwhile (another Encore starting at the same moment); false then.
bool PutInPlace(const std::string& temporary, const fs::path& file)
{
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL) {
        // The filesystem cannot rename without replacing; a hard link cannot replace either.
        if (::link(temporary.c_str(), file.c_str()) == 0) return true;
    }
    if (errno == EEXIST) return false;
    FailErrno(file, "create the save");
}

// The save is built under a temporary name and renamed into place, so a crash
// never leaves a half-made save behind.
void CreateSave(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    CreateFolder(folder, file);

    std::string name = file.string() + std::string(kTemporaryMark) + "XXXXXX";
    // Held open, and flocked, until the file is in place or gone: a later
    // open tells a half-made save being made from one left by a killed game.
    // SQLite's own locks survive it, as its connection closes first.
    const Descriptor fd(::mkstemp(name.data()));
    if (!fd) FailErrno(file, "create the save");
    const TemporarySave temporary(name);
    if (::flock(fd.get(), LOCK_EX) != 0) FailErrno(file, "create the save");
    // The side files SQLite makes take the mode of the file, so they are private too.
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) FailErrno(file, "create the save");
    {
        const Db db = OpenDb(PlainName(temporary.name(), file), SQLITE_OPEN_READWRITE, file);
        const Sql sql(db.get(), file, "create the save", false);
        // Nobody sees the file before it is renamed into place, so SQLite
        // need not wait for the disk at each step (nine times); it is synced
        // once, whole, below.
        sql.Exec("PRAGMA synchronous = OFF");
        // A commit writes whole pages to the journal: small pages keep the
        // counters that change every second from costing 4 KB each time.
        sql.Exec(fmt::format("PRAGMA page_size = {}", kPageSize));
        sql.UseWriteAheadLog();
        sql.Exec("BEGIN");
        sql.Exec(kTableSql);
        sql.Exec(fmt::format("PRAGMA application_id = {}", kApplicationId));
        sql.Exec(fmt::format("PRAGMA user_version = {}", kSaveVersion));
        sql.Exec("COMMIT");
    }  // closing moves everything into the file itself
    if (::fsync(fd.get()) != 0) FailErrno(file, "create the save");
    if (PutInPlace(temporary.name(), file)) SyncFolder(folder);
}

// A game killed while making its first save leaves the half-made file behind
// (save.db.new-XXXXXX, with SQLite's side files). Ours match that name
// exactly; one whose flock nobody holds is no longer being made.
void ClearStaleTemporaries(const fs::path& file)
{
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = file.filename().string() + std::string(kTemporaryMark);
    const auto isOurs = [&](std::string_view name) {
        if (!name.starts_with(prefix)) return false;
        name.remove_prefix(prefix.size());
        if (name.size() < 6 || !std::all_of(name.begin(), name.begin() + 6, [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            }))
            return false;
        name.remove_prefix(6);
        return name.empty() || std::find(kSideFiles.begin(), kSideFiles.end(), name) != kSideFiles.end();
    };
    std::set<std::string> made;  // the temporaries, without their side-file suffixes
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (isOurs(name)) made.insert(prefix + name.substr(prefix.size(), 6));
    }
    const auto removeIfRegular = [](const std::string& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(path.c_str());
    };
    for (const std::string& name : made) {
        const std::string path = (folder / name).string();
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0) {
            if (!S_ISREG(status.st_mode)) continue;
            const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // still being made
            struct stat opened {};
            if (::fstat(fd.get(), &opened) != 0 || opened.st_dev != status.st_dev ||
                opened.st_ino != status.st_ino)
                continue;
            for (const std::string_view suffix : kSideFiles) removeIfRegular(path + std::string(suffix));
            ::unlink(path.c_str());
        } else if (errno == ENOENT) {
            // Side files whose temporary is gone: its game died while removing them.
            for (const std::string_view suffix : kSideFiles) removeIfRegular(path + std::string(suffix));
        }
    }
}

// SQLite opens, creates and deletes the side files by name: one that is a
// link or a FIFO would send those to another file or block.
void CheckSideFiles(const fs::path& file)
{
    for (const std::string_view suffix : kSideFiles) {
        struct stat status {};
        const std::string side = file.string() + std::string(suffix);
        if (::lstat(side.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            Fail(file, fmt::format("cannot open the save ({} is not a regular file)", OneLine(side)));
        }
    }
}

// --- Inspecting a file before anything writes to it ---------------------------

uint32_t BigEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Opens the file for the lock; an absent file gives an empty descriptor.
Descriptor OpenToLock(const fs::path& file)
{
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        if (errno == ENOENT) return fd;
        FailErrno(file, "open the save");
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) FailErrno(file, "open the save");
    if (S_ISDIR(status.st_mode)) NotOurs(file, "it is a folder");
    if (!S_ISREG(status.st_mode)) NotOurs(file, "it is not a regular file");
    return fd;
}

void Lock(const Descriptor& fd, const fs::path& file)
{
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EWOULDBLOCK) Fail(file, "is in use by another Encore");
    FailErrno(file, "lock the save");
}

// After a crash the latest commits live in the -wal file beside the save, and
// the save itself may be mid-checkpoint, so only SQLite's recovery reads it right.
bool HasUncheckpointedWrites(const fs::path& file)
{
    struct stat status {};
    return ::stat((file.string() + "-wal").c_str(), &status) == 0 && status.st_size > 0;
}

// The 100-byte database header answers most of "is this ours?" without SQLite.
void CheckHeader(const Descriptor& fd, const fs::path& file, bool afterCrash)
{
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) FailErrno(file, "read the save");
    if (status.st_size == 0) NotOurs(file, "file is empty");

    std::array<unsigned char, 100> header{};
    const ssize_t got = ::pread(fd.get(), header.data(), header.size(), 0);
    if (got < 0) FailErrno(file, "read the save");
    const auto compared = std::min<size_t>(static_cast<size_t>(got), kSqliteMagic.size());
    if (std::memcmp(header.data(), kSqliteMagic.data(), compared) != 0)
        NotOurs(file, "file is not a database");
    if (static_cast<size_t>(got) < header.size()) NotOurs(file, "file is truncated");
    if (static_cast<int32_t>(BigEndian(&header[68], 4)) != kApplicationId) {
        NotOurs(file, "file is a database of another program");
    }
    // A file format SQLite does not know opens read-only, and then every commit fails.
    if (header[18] < 1 || header[18] > 2 || header[19] < 1 || header[19] > 2) {
        NotOurs(file, "unsupported file format");
    }
    const auto version = static_cast<int32_t>(BigEndian(&header[60], 4));
    if (version != kSaveVersion) NotOurs(file, fmt::format("unsupported save version {}", version));
    if (afterCrash) return;

    const uint32_t sizeField = BigEndian(&header[16], 2);
    const uint64_t pageSize = sizeField == 1 ? 65536 : sizeField;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) NotOurs(file, "file is not a database");
    const auto size = static_cast<uint64_t>(status.st_size);
    // The page count is only meaningful while the change counter matches its stamp.
    const bool countValid = BigEndian(&header[24], 4) == BigEndian(&header[92], 4);
    if (size % pageSize != 0 || (countValid && size < BigEndian(&header[28], 4) * pageSize)) {
        NotOurs(file, "file is truncated");
    }
}

std::string KindOf(int storageClass)
{
    switch (storageClass) {
        case SQLITE_FLOAT:
            return "a real number";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "null";
    }
}

// Reads every value, refusing anything that this store would not have written.
std::map<std::string, PrefValue, std::less<>> ReadSave(const Sql& sql, const fs::path& file)
{
    {
        const Statement check = sql.Prepare("PRAGMA quick_check(1)");
        std::string verdict = sql.Step(check.get()) ? Sql::ColumnText(check.get(), 0) : "";
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            NotOurs(file, fmt::format("file is damaged: {}", OneLine(verdict)));
        }
    }
    {
        const Statement schema = sql.Prepare("SELECT type, name, sql FROM sqlite_schema");
        const bool layoutOk = sql.Step(schema.get()) && Sql::ColumnText(schema.get(), 0) == "table" &&
                              Sql::ColumnText(schema.get(), 1) == "prefs" &&
                              Sql::ColumnText(schema.get(), 2) == kTableSql && !sql.Step(schema.get());
        if (!layoutOk) NotOurs(file, "unexpected table layout");
    }
    std::map<std::string, PrefValue, std::less<>> values;
    const Statement rows = sql.Prepare("SELECT key, value FROM prefs");
    while (sql.Step(rows.get())) {
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) NotOurs(file, "a key is not text");
        std::string key = Sql::ColumnText(rows.get(), 0);
        const int storageClass = sqlite3_column_type(rows.get(), 1);
        if (storageClass == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(rows.get(), 1);
            if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
                NotOurs(file, fmt::format("value of \"{}\" is outside 32 bits", OneLine(key)));
            }
            values.emplace(std::move(key), static_cast<int32_t>(value));
        } else if (storageClass == SQLITE_TEXT) {
            values.emplace(std::move(key), Sql::ColumnText(rows.get(), 1));
        } else {
            NotOurs(file, fmt::format("value of \"{}\" is {}", OneLine(key), KindOf(storageClass)));
        }
    }
    return values;
}

// file:...?immutable=1 reads the file as it is: no locks, no journal, no side files.
std::string ImmutableUri(const fs::path& file)
{
    std::string uri = "file:";
    for (const char c : PlainName(file, file)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("/-._~").find(c) != std::string_view::npos;
        if (plain) {
            uri += c;
        } else {
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return uri + "?immutable=1";
}

// Runs an INSERT of (?1 key, ?2 value), the value bound with its kind.
void Put(const Sql& sql, sqlite3_stmt* insert, const std::string& key, const PrefValue& value)
{
    sqlite3_bind_text64(insert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const int32_t* const number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(insert, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text64(insert, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    sql.Step(insert);
    sqlite3_reset(insert);
}

}  // namespace

// --- SqliteStore --------------------------------------------------------------

SqliteStore::SqliteStore(std::filesystem::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file)
{
    CheckSideFiles(file);
    Descriptor save = OpenToLock(file);
    if (!save) {
        CreateSave(file);
        save = OpenToLock(file);
        if (!save) FailErrno(file, "open the save");
    }
    // Taken before the inspection, so no other Encore is writing while we look.
    Lock(save, file);
    ClearStaleTemporaries(file);
    const bool afterCrash = HasUncheckpointedWrites(file);
    CheckHeader(save, file, afterCrash);

    Db db;
    std::map<std::string, PrefValue, std::less<>> values;
    if (!afterCrash) {
        {
            const Db look = OpenDb(ImmutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, file);
            values = ReadSave(Sql(look.get(), file, "read the save", true), file);
        }
        db = OpenDb(PlainName(file, file), SQLITE_OPEN_READWRITE, file);
    } else {
        // Recovery reads the -wal file and rebuilds the -shm index; the save
        // itself is not written until the checkpoint, which waits for the
        // inspection to pass.
        const std::string shm = file.string() + "-shm";
        const bool hadShm = ::access(shm.c_str(), F_OK) == 0;
        db = OpenDb(PlainName(file, file), SQLITE_OPEN_READWRITE, file);
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        try {
            values = ReadSave(Sql(db.get(), file, "read the save", true), file);
        } catch (const SaveError&) {
            db.reset();
            if (!hadShm) ::unlink(shm.c_str());
            throw;
        }
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    if (sqlite3_db_readonly(db.get(), "main") == 1) Fail(file, "cannot write the save (it is read-only)");

    auto store = std::unique_ptr<SqliteStore>(new SqliteStore(file, db.release()));
    store->lock_ = save.Release();
    store->values_ = std::move(values);
    const Sql sql(store->db_, file, "open the save", false);
    // A commit is safe from a killed process once it is in the journal; the
    // disk is waited for only at a sync.
    sql.Exec("PRAGMA synchronous = NORMAL");
    sql.UseWriteAheadLog();
    sql.Exec(fmt::format("PRAGMA journal_size_limit = {}", kMostJournalBytes));
    // Replaces SQLite's own checkpoints, which would come only after 4 MB.
    sqlite3_wal_hook(store->db_, &SqliteStore::OnJournalGrew, store.get());
    {
        const Statement pageSize = sql.Prepare("PRAGMA page_size");
        const int bytes = sql.Step(pageSize.get()) ? sqlite3_column_int(pageSize.get(), 0) : 4096;
        store->mostJournalPages_ = static_cast<int>(kMostJournalBytes / std::max(bytes, 512));
    }
    store->lastSync_ = std::chrono::steady_clock::now();
    return store;
}

SqliteStore::~SqliteStore()
{
    try {
        Close();
    } catch (const std::exception& error) {
        // Nobody is left to tell but the player's terminal.
        std::fprintf(stderr, "%s\n", error.what());
    }
}

int SqliteStore::OnJournalGrew(void* store, sqlite3*, const char*, int pages)
{
    static_cast<SqliteStore*>(store)->journalPages_ = pages;
    return SQLITE_OK;
}

void SqliteStore::Commit()
{
    const Moment now = std::chrono::steady_clock::now();
    if (HasPendingWrites() && (!lastCommit_ || now - *lastCommit_ >= pacing_.commitEvery)) Write();
    if (unsynced_ && (now - lastSync_ >= pacing_.syncEvery || journalPages_ >= mostJournalPages_))
        Checkpoint();
}

void SqliteStore::CommitNow()
{
    Write();
    if (unsynced_ && journalPages_ >= mostJournalPages_) Checkpoint();
}

void SqliteStore::Sync()
{
    Write();
    if (unsynced_) Checkpoint();
}

void SqliteStore::Checkpoint()
{
    // A failed sync is tried again a full interval later, not every frame.
    lastSync_ = std::chrono::steady_clock::now();
    // A passive checkpoint syncs the journal, copies it into the save and
    // syncs that; the next commit starts the journal over (cut back to
    // kMostJournalBytes), so it stays as small as the writes between syncs.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Another connection reading the save holds the journal; the next sync moves it.
    if (rc == SQLITE_BUSY) return;
    if (rc != SQLITE_OK) Fail(file_, fmt::format("cannot save ({})", sqlite3_errmsg(db_)));
    ++counts_.syncs;
    unsynced_ = false;
    journalPages_ = 0;
}

void SqliteStore::Write()
{
    if (!HasPendingWrites()) return;
    if (db_ == nullptr) Fail(file_, "cannot save (the save is closed)");
    const Sql sql(db_, file_, "save", false);
    sql.Exec("BEGIN IMMEDIATE");
    try {
        const Statement put = sql.Prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES (?1, ?2)");
        for (const std::string& key : dirty_) Put(sql, put.get(), key, values_.find(key)->second);
        sql.Exec("COMMIT");
    } catch (const SaveError&) {
        // The writes stay pending, so the next commit tries them again.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    SaveStore::Commit();
    ++counts_.commits;
    unsynced_ = true;
    lastCommit_ = std::chrono::steady_clock::now();
}

void SqliteStore::Close()
{
    if (db_ == nullptr) return;
    // Close even when the last writes fail, so the lock is always released.
    std::exception_ptr failure;
    try {
        Sync();
    } catch (const SaveError&) {
        failure = std::current_exception();
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Only after SQLite let go of the file: closing any descriptor of it drops
    // the process's POSIX locks on it.
    ::close(lock_);
    lock_ = -1;
    if (failure) std::rethrow_exception(failure);
}

SaveEntries SqliteStore::Read(const std::filesystem::path& file)
{
    const Descriptor fd = OpenToLock(file);
    if (!fd) {
        errno = ENOENT;
        FailErrno(file, "open the save");
    }
    CheckHeader(fd, file, false);
    const Db look = OpenDb(ImmutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, file);
    return ReadSave(Sql(look.get(), file, "read the save", true), file);
}

void SqliteStore::Replace(const SaveEntries& entries)
{
    if (db_ == nullptr) Fail(file_, "cannot save (the save is closed)");
    const Sql sql(db_, file_, "save", false);
    sql.Exec("BEGIN IMMEDIATE");
    try {
        sql.Exec("DELETE FROM prefs");
        const Statement put = sql.Prepare("INSERT INTO prefs(key, value) VALUES (?1, ?2)");
        for (const auto& [key, value] : entries) Put(sql, put.get(), key, value);
        sql.Exec("COMMIT");
    } catch (const SaveError&) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    values_ = entries;
    dirty_.clear();
    ++counts_.commits;
    unsynced_ = true;
    lastCommit_ = std::chrono::steady_clock::now();
}

void SqliteStore::CopyTo(const std::filesystem::path& file) const
{
    if (db_ == nullptr) Fail(file_, "cannot copy the save (it is closed)");
    const Db copy = OpenDb(PlainName(file, file), SQLITE_OPEN_READWRITE, file);
    const Sql sql(copy.get(), file, "write the copy", false);
    sqlite3_backup* const backup = sqlite3_backup_init(copy.get(), "main", db_, "main");
    if (backup == nullptr) sql.Failed();
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) sql.Failed();
    sql.Exec("PRAGMA journal_mode = DELETE");
}

std::filesystem::path DefaultSavePath()
{
    const char* const dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::filesystem::path(dataHome) / "encore" / "save.db";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* const user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') throw SaveError("cannot find the home folder for the save");
    return std::filesystem::path(home) / ".local" / "share" / "encore" / "save.db";
}

}  // namespace encore

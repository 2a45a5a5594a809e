#include "platform/sqlite/SaveFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Quoted.h"

namespace encore {
namespace {

namespace fs = std::filesystem;
using namespace sqlite;

// "ENCR": tells our saves apart from every other SQLite file.
constexpr int32_t kApplicationId = 0x454E4352;
constexpr int32_t kSaveVersion = 1;
// The storage class of a value tells its kind: INTEGER or TEXT.
constexpr std::string_view kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID";
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
// The files SQLite keeps beside a save, and the change log of earlier versions.
constexpr std::array<std::string_view, 4> kSideFiles = {"-wal", "-shm", "-journal", "-recent"};
// The page size of a new save (SQLite's default is 4096).
constexpr int kPageSize = 512;

// --- Creating a new save ------------------------------------------------------

// Missing folders get 0700 (the save is private); existing ones are left alone.
void CreateFolder(const fs::path& folder, const fs::path& file)
{
    std::error_code ignored;
    if (folder.empty() || fs::is_directory(folder, ignored)) return;
    CreateFolder(folder.parent_path(), file);
    if (::mkdir(folder.c_str(), S_IRWXU) != 0) {
        if (errno == EEXIST) return;
        FailErrno(file, fmt::format("create the folder {}", OneLine(folder.string())));
    }
    // The new folder's name lasts through a power loss only once its parent is synced.
    SyncFolderOf(folder);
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
    bool removed = false;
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
            removed = true;
        } else if (errno == ENOENT) {
            // Side files whose temporary is gone: its game died while removing them.
            for (const std::string_view suffix : kSideFiles) removeIfRegular(path + std::string(suffix));
            removed = true;
        }
    }
    if (removed) SyncFolder(folder);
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

}  // namespace

SaveFile SaveFile::Open(const fs::path& file, SaveEntries& values)
{
    CheckSideFiles(file);
    Descriptor save = OpenToLock(file);
    const bool made = !save;
    if (made) {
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

    SaveFile opened;
    opened.file_ = file;
    opened.db_ = std::move(db);
    opened.lock_ = std::move(save);
    opened.made_ = made;
    return opened;
}

void SaveFile::Close()
{
    db_.reset();
    // Only after SQLite let go of the file: closing any descriptor of it drops
    // the process's POSIX locks on it.
    lock_.Reset(-1);
}

SaveEntries SaveFile::Read(const fs::path& file)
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

}  // namespace encore

#pragma once

// What the save file and its store share below their interfaces: SQLite's
// connections and statements with their failures said in one line, file
// descriptors that close themselves, and the folder syncs that make a
// rename or an unlink last through a power loss.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/save/SaveError.h"
#include "platform/save/Store.h"

namespace encore::sqlite {

[[noreturn]] void Fail(const std::filesystem::path& file, std::string_view what);
[[noreturn]] void NotOurs(const std::filesystem::path& file, std::string_view why);
// Says errno; a full disk is said as SQLite says it.
[[noreturn]] void FailErrno(const std::filesystem::path& file, std::string_view doing);

// Waits for the disk to hold the names in `folder` (renames, unlinks, new
// files); false when it cannot.
bool SyncFolder(const std::filesystem::path& folder);
// The same for the folder that holds `file`.
bool SyncFolderOf(const std::filesystem::path& file);
// Waits for the disk to hold the file's bytes; throws SaveError, naming `shown`.
void SyncFile(const std::filesystem::path& file, const std::filesystem::path& shown);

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
std::string PlainName(const std::filesystem::path& path, const std::filesystem::path& file);
// file:...?immutable=1 reads the file as it is: no locks, no journal, no side files.
std::string ImmutableUri(const std::filesystem::path& file);
Db OpenDb(const std::string& name, int flags, const std::filesystem::path& file);

// A connection together with how its failures are reported: while a file is
// being inspected, a damaged database means it is not (or no longer) ours.
class Sql {
public:
    Sql(sqlite3* db, const std::filesystem::path& file, std::string_view doing, bool inspecting)
        : db_(db), file_(file), doing_(doing), inspecting_(inspecting)
    {
    }

    [[noreturn]] void Failed() const;
    Statement Prepare(std::string_view sql) const;
    // True while there is a row to read.
    bool Step(sqlite3_stmt* statement) const;
    void Exec(std::string_view sql) const;
    void UseWriteAheadLog() const;
    static std::string ColumnText(sqlite3_stmt* statement, int column);
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_;
    const std::filesystem::path& file_;
    std::string_view doing_;
    bool inspecting_;
};

// Writes each of `entries` over what the save holds, in one transaction;
// `replacing` deletes every other value first.
void PutAll(const Sql& sql, const SaveEntries& entries, bool replacing);

}  // namespace encore::sqlite

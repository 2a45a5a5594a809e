/*
 * Runs SQLite calls and file syncs and turns their failures into exceptions whose one-line message
 * starts with the file's path. A connection is opened into an owning handle, then wrapped with the
 * path, the action under way and whether the file is being inspected. A failed prepare or step
 * through that wrapper ends in one place, which picks the exception from SQLite's last error. The
 * wrapper owns neither the connection nor the path or action text, so all three must outlive it.
 * Folder syncs report failure by returning false instead.
 */
#include "platform/sqlite/SqliteCalls.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "platform/base/Quoted.h"

namespace encore::sqlite {

namespace fs = std::filesystem;

// Paths and keys are shown in one-line messages, whatever bytes they hold.
void Fail(const fs::path& file, std::string_view what)
{
    throw SaveError(fmt::format("{}: {}", OneLine(file.string()), what));
}

void NotOurs(const fs::path& file, std::string_view why)
{
    throw NotAnEncoreSave(fmt::format("{}: not an Encore save ({})", OneLine(file.string()), why));
}

void FailErrno(const fs::path& file, std::string_view doing)
{
    const bool full = errno == ENOSPC || errno == EDQUOT;
    Fail(file,
         fmt::format("cannot {} ({})", doing, full ? "database or disk is full" : std::strerror(errno)));
}

bool SyncFolder(const fs::path& folder)
{
    // A bare file name has an empty parent path, which open() would reject, so it becomes the
    // current folder.
    const Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && ::fsync(fd.get()) == 0;
}

bool SyncFolderOf(const fs::path& file)
{
    return SyncFolder(file.parent_path());
}

void SyncFile(const fs::path& file, const fs::path& shown)
{
    // O_NOFOLLOW makes a symbolic link fail, and O_NONBLOCK keeps the open from waiting on a pipe
    // that has no writer.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd || ::fsync(fd.get()) != 0) FailErrno(shown, "write it to the disk");
}

std::string PlainName(const fs::path& path, const fs::path& file)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) Fail(file, fmt::format("cannot open the save ({})", error.message()));
    return absolute.string();
}

std::string ImmutableUri(const fs::path& file)
{
    std::string uri = "file:";
    for (const char c : PlainName(file, file)) {
        // Other bytes are escaped, since a raw '?' or '#' would end the path: "/a b?.db" becomes
        // "file:/a%20b%3F.db?immutable=1".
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

Db OpenDb(const std::string& name, int flags, const fs::path& file)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    // Owned before the result is checked, because SQLite usually hands back a connection even when
    // opening fails, and it must still be closed.
    Db db(raw);
    if (rc != SQLITE_OK) {
        Fail(file,
             fmt::format("cannot open the save ({})", db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
    }
    return db;
}

void Sql::Failed() const
{
    // The low byte is the primary code: an extended 267 becomes 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode(db_) & 0xff;
    if (inspecting_ && code == SQLITE_NOTADB) NotOurs(file_, "file is not a database");
    if (inspecting_ && code == SQLITE_CORRUPT) {
        NotOurs(file_, fmt::format("file is damaged: {}", sqlite3_errmsg(db_)));
    }
    Fail(file_, fmt::format("cannot {} ({})", doing_, sqlite3_errmsg(db_)));
}

Statement Sql::Prepare(std::string_view sql) const
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        Failed();
    }
    return Statement(raw);
}

bool Sql::Step(sqlite3_stmt* statement) const
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Failed();
}

void Sql::Exec(std::string_view sql) const
{
    const Statement statement = Prepare(sql);
    while (Step(statement.get())) {
    }
}

void Sql::UseWriteAheadLog() const
{
    const Statement statement = Prepare("PRAGMA journal_mode = WAL");
    // SQLite answers with the mode now in force, so a refused switch can show up as another name
    // rather than an error.
    if (!Step(statement.get()) || ColumnText(statement.get(), 0) != "wal") {
        Fail(file_, fmt::format("cannot {} (the journal cannot be switched to write-ahead)", doing_));
    }
}

std::string Sql::ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* const text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

void PutAll(const Sql& sql, const SaveEntries& entries, bool replacing)
{
    // Takes the write lock at once, and outside the try: when this fails there is no transaction
    // to roll back.
    sql.Exec("BEGIN IMMEDIATE");
    try {
        if (replacing) sql.Exec("DELETE FROM prefs");
        const Statement put = sql.Prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES (?1, ?2)");
        for (const auto& [key, value] : entries) {
            // SQLITE_STATIC makes no copy, so the entries' strings must stay unchanged until the
            // step has run.
            sqlite3_bind_text64(put.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (const int32_t* const number = std::get_if<int32_t>(&value)) {
                sqlite3_bind_int(put.get(), 2, *number);
            } else {
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_text64(put.get(), 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
            sql.Step(put.get());
            // A stepped statement refuses new bindings until it is reset.
            sqlite3_reset(put.get());
        }
        sql.Exec("COMMIT");
    } catch (const SaveError&) {
        // The rollback's own result is ignored, so the caller gets the first failure.
        sqlite3_exec(sql.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace encore::sqlite

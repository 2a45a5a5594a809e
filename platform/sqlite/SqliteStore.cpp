#include "platform/sqlite/SqliteStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "platform/sqlite/SaveLog.h"
#include "platform/sqlite/SqliteCalls.h"

namespace encore {
namespace {

namespace fs = std::filesystem;
using namespace sqlite;

// SQLite's journal is cut back to this after each checkpoint.
constexpr int64_t kMostJournalBytes = 256 * 1024;
// A journal this long (in pages) is checkpointed at once, whatever the
// pacing: commits as fast as a script makes them never grow it without end.
constexpr int kMostJournalPages = 2048;

}  // namespace

SqliteStore::SqliteStore(SaveFile save)
    : file_(save.path()), save_(std::move(save)), now_([] { return std::chrono::steady_clock::now(); })
{
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file)
{
    SaveEntries values;
    SaveFile save = SaveFile::Open(file, values);
    auto store = std::unique_ptr<SqliteStore>(new SqliteStore(std::move(save)));
    store->ReplaceEntries(std::move(values));
    const Sql sql(store->Db(), file, "open the save", false);
    // A commit is safe from a killed process once it is in the journal; the
    // disk is waited for only at a checkpoint, which comes on our timer.
    sql.Exec("PRAGMA synchronous = NORMAL");
    sql.UseWriteAheadLog();
    sql.Exec(fmt::format("PRAGMA journal_size_limit = {}", kMostJournalBytes));
    sql.Exec("PRAGMA wal_autocheckpoint = 0");
    // In place of SQLite's automatic checkpoints (which it also turns off):
    // the journal's length after each commit.
    sqlite3_wal_hook(
        store->Db(),
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<SqliteStore*>(self)->journalPages_ = pages;
            return SQLITE_OK;
        },
        store.get());
    store->lastSync_ = store->now_();
    store->TakeOverOldLog();
    return store;
}

// An earlier version's change log holds commits the database does not:
// they are written into the save and made durable before the log goes, and
// the log is gone from the disk before anything else writes. A log that is
// not whole is set aside after its good records are in, never deleted.
void SqliteStore::TakeOverOldLog()
{
    const LogContents found = SaveLog::Read(file_);
    if (!found.found) return;
    if (save_.made()) {
        // The log of a save that is gone (deleted to start over): not this game's.
        SaveLog::SetAside(file_);
        return;
    }
    if (!found.changes.empty()) {
        PutAll(Sql(Db(), file_, "save", false), found.changes, false);
        for (const auto& [key, value] : found.changes) PutDurable(key, value);
        ++counts_.commits;
        uncheckpointed_ = true;
        Checkpoint();
        if (uncheckpointed_) Fail(file_, "cannot save (the save is busy)");
    }
    if (found.damaged) {
        SaveLog::SetAside(file_);
    } else {
        SaveLog::Remove(file_);
    }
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

sqlite3* SqliteStore::Db() const
{
    if (save_.db() == nullptr) Fail(file_, "cannot save (the save is closed)");
    return save_.db();
}

void SqliteStore::SetPacingClock(std::function<Moment()> now)
{
    now_ = std::move(now);
    lastSync_ = now_();
    lastCommit_.reset();
}

void SqliteStore::Commit()
{
    const Moment now = now_();
    if (HasPendingWrites() && (!lastCommit_ || now - *lastCommit_ >= pacing_.commitEvery)) Write(now);
    CheckpointIfDue(now);
}

void SqliteStore::CommitNow()
{
    const Moment now = now_();
    Write(now);
    CheckpointIfDue(now);
}

void SqliteStore::Sync()
{
    const Moment now = now_();
    Write(now);
    if (!uncheckpointed_) return;
    lastSync_ = now;
    Checkpoint();
}

void SqliteStore::Write(Moment now)
{
    if (!HasPendingWrites()) return;
    SaveEntries changed;
    for (const std::string& key : dirty()) changed.emplace(key, Entries().find(key)->second);
    // On failure the writes stay pending, so the next commit tries them again.
    writeFailed_ = true;
    PutAll(Sql(Db(), file_, "save", false), changed, false);
    writeFailed_ = false;
    SaveStore::Commit();
    ++counts_.commits;
    uncheckpointed_ = true;
    lastCommit_ = now;
}

void SqliteStore::CheckpointIfDue(Moment now)
{
    if (!uncheckpointed_) return;
    const bool overlong = journalPages_ >= kMostJournalPages && !syncFailed_;
    if (now - lastSync_ < pacing_.syncEvery && !overlong) return;
    // A failed checkpoint is tried again a full interval later, not every frame.
    lastSync_ = now;
    syncFailed_ = true;
    Checkpoint();
    syncFailed_ = false;
}

void SqliteStore::Checkpoint()
{
    // With synchronous = NORMAL a checkpoint syncs the journal, copies it
    // into the save and syncs that; the next transaction starts the journal
    // over (cut back to kMostJournalBytes), so it stays as small as the
    // commits of one interval. Another connection reading the save holds
    // the journal: the checkpoint then waits for the next one.
    int inJournal = 0;
    int moved = 0;
    const int rc = sqlite3_wal_checkpoint_v2(Db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &inJournal, &moved);
    if (rc == SQLITE_BUSY || (rc == SQLITE_OK && moved < inJournal)) return;
    if (rc != SQLITE_OK) Fail(file_, fmt::format("cannot save ({})", sqlite3_errmsg(Db())));
    uncheckpointed_ = false;
    journalPages_ = 0;
    ++counts_.syncs;
}

void SqliteStore::Close()
{
    if (save_.db() == nullptr) return;
    // Close even when the last writes fail, so the lock is always released.
    std::exception_ptr failure;
    try {
        Sync();
    } catch (const SaveError&) {
        // The journal keeps what was committed, for the next open.
        failure = std::current_exception();
    }
    save_.Close();
    if (failure) std::rethrow_exception(failure);
}

SaveEntries SqliteStore::Read(const std::filesystem::path& file)
{
    SaveEntries entries = SaveFile::Read(file);
    for (auto& [key, value] : SaveLog::Read(file).changes) entries.insert_or_assign(key, std::move(value));
    return entries;
}

void SqliteStore::Replace(const SaveEntries& entries)
{
    // What the replaced game committed and what the new one holds go in
    // one transaction: a power loss brings back one or the other, never a mix.
    PutAll(Sql(Db(), file_, "save", false), entries, true);
    ReplaceEntries(entries);
    ++counts_.commits;
    uncheckpointed_ = true;
    lastCommit_ = now_();
    lastSync_ = *lastCommit_;
    Checkpoint();
    if (uncheckpointed_) Fail(file_, "cannot save (the save is busy)");
}

void SqliteStore::CopyTo(const std::filesystem::path& file) const
{
    {
        const sqlite::Db copy = OpenDb(PlainName(file, file), SQLITE_OPEN_READWRITE, file);
        const Sql sql(copy.get(), file, "write the copy", false);
        sqlite3_backup* const backup = sqlite3_backup_init(copy.get(), "main", Db(), "main");
        if (backup == nullptr) sql.Failed();
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) sql.Failed();
        sql.Exec("PRAGMA journal_mode = DELETE");
    }
    SyncFile(file, file);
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

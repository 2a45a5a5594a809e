#pragma once

// The save file: the preferences store on SQLite. Reads come from the copy
// loaded at open; Commit() writes what changed.
//
// A commit appends the changed keys to the change log beside the save
// (platform/SaveLog.h) without waiting for the disk, which is enough to
// survive a killed process. A sync waits for the disk to hold the log, which
// survives a power loss too; syncs come at most every SavePacing::syncEvery
// and when the store closes. Now and then the log is folded into the
// database itself in one transaction, moved into the save and synced, and
// started over: when it has grown long, when the save opens or closes, and
// before anything copies or replaces the save.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/SaveLog.h"
#include "platform/Store.h"

struct sqlite3;

namespace encore {

// One line naming the file and what is wrong with it.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// When writes reach the change log, the database and the disk.
struct SavePacing {
    // Commit() writes at most this often (wall time); the writes in between
    // wait for the next Commit() that is due, or for CommitNow(). Zero: every
    // Commit() writes.
    std::chrono::milliseconds commitEvery{0};
    // A sync at most this often, after a commit.
    std::chrono::milliseconds syncEvery{10'000};
    // A sync folds the log into the database once it is this long (bytes);
    // zero: every sync folds.
    uint64_t foldAt = 64 * 1024;
};

// What the store did since it opened.
struct SaveCounts {
    uint64_t commits = 0;  // records written to the change log (or transactions to the database)
    uint64_t syncs = 0;    // waits for the disk: the log synced, or folded into the save
    uint64_t folds = 0;    // of them, the log folded into the database and synced
};

// The file is not (or no longer) an Encore save: damaged, truncated, of
// another program or version. Unlike a save in use or a folder we may not
// write, a backup can stand in for it.
class NotAnEncoreSave : public SaveError {
public:
    using SaveError::SaveError;
};

class SqliteStore final : public SaveStore {
public:
    // Opens the save, creating it (and its folder, mode 0700; the file 0600)
    // when missing. Throws SaveError when the file is not an Encore save; the
    // file is then left exactly as it was.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file);
    ~SqliteStore() override;  // commits and closes

    // Reads a save that nothing writes to (a backup), checked as Open checks
    // it, with the writes of its change log, without taking its lock or
    // writing to it or beside it.
    static SaveEntries Read(const std::filesystem::path& file);

    using Moment = std::chrono::steady_clock::time_point;
    void SetPacing(SavePacing pacing) { pacing_ = pacing; }
    // Where the pacing reads the time (steady_clock by default): a benchmark
    // plays an hour of syncs in moments.
    void SetPacingClock(std::function<Moment()> now);
    // Writes the pending writes when the pacing says a commit is due, then
    // syncs when a sync is due. Throws SaveError when the file cannot be
    // written; the writes then stay pending for the next commit.
    void Commit() override;
    // Writes the pending writes now, whatever the pacing.
    void CommitNow() override;
    // Commits now and folds everything into the save, waiting for the disk.
    void Sync();
    // Commits, syncs and closes; the lock is released even when that fails.
    void Close();

    const std::filesystem::path& file() const { return file_; }
    const SaveCounts& counts() const { return counts_; }
    // The last commit or the last sync failed, and has not worked since.
    bool failing() const { return writeFailed_ || syncFailed_; }

    // Every saved value becomes one of `entries`, in one transaction.
    void Replace(const SaveEntries& entries);
    // Writes a consistent copy of the committed save, its change log
    // included, into `file`, an empty file, with SQLite's online backup; the
    // copy uses a rollback journal, so reading it later leaves nothing beside it.
    void CopyTo(const std::filesystem::path& file) const;

private:
    SqliteStore(std::filesystem::path file, sqlite3* db);
    void TakeOverLog(bool madeNow);
    void Abandon();
    void Write(Moment now);
    void SyncIfDue(Moment now);
    void Fold();
    void Checkpoint();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    int lock_ = -1;  // holds the flock that keeps a second Encore off this save
    SaveLog log_;
    // What the log holds that the database does not yet: the last value
    // committed of each key since the last fold.
    SaveEntries unfolded_;
    bool uncheckpointed_ = false;  // database transactions not yet moved into the save and synced
    SavePacing pacing_;
    std::function<Moment()> now_;
    SaveCounts counts_;
    std::optional<Moment> lastCommit_;  // none yet: the first commit is due at once
    Moment lastSync_;
    bool writeFailed_ = false;
    bool syncFailed_ = false;  // the next sync waits for its interval
};

// $XDG_DATA_HOME/encore/save.db, else ~/.local/share/encore/save.db.
std::filesystem::path DefaultSavePath();

}  // namespace encore

#pragma once

// The save file: the preferences store on SQLite. Reads come from the copy
// loaded at open; Commit() writes the changed keys in one transaction.
//
// A commit lands in the write-ahead journal beside the save without waiting
// for the disk, which is enough to survive a killed process; a sync moves
// the journal into the save itself and waits for the disk, which survives a
// power loss too. Syncs come at most every SavePacing::syncEvery and when
// the store closes, so the journal stays small and the disk is spared.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/Store.h"

struct sqlite3;

namespace encore {

// One line naming the file and what is wrong with it.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// When writes reach the journal and the disk.
struct SavePacing {
    // Commit() writes at most this often (wall time); the writes in between
    // wait for the next Commit() that is due, or for CommitNow(). Zero: every
    // Commit() writes.
    std::chrono::milliseconds commitEvery{0};
    // A sync at most this often, after a commit.
    std::chrono::milliseconds syncEvery{10'000};
};

// What the store did since it opened.
struct SaveCounts {
    uint64_t commits = 0;  // transactions written to the journal
    uint64_t syncs = 0;    // journal moved into the save and synced to the disk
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
    // it, without taking its lock or writing to it or beside it.
    static SaveEntries Read(const std::filesystem::path& file);

    void SetPacing(SavePacing pacing) { pacing_ = pacing; }
    // Writes the pending writes when the pacing says a commit is due, then
    // syncs when a sync is due. Throws SaveError when the file cannot be
    // written; the writes then stay pending for the next commit.
    void Commit() override;
    // Writes the pending writes now, whatever the pacing.
    void CommitNow() override;
    // Commits now and moves everything into the save, waiting for the disk.
    void Sync();
    // Commits, syncs and closes; the lock is released even when that fails.
    void Close();

    const std::filesystem::path& file() const { return file_; }
    const SaveCounts& counts() const { return counts_; }

    // Every saved value becomes one of `entries`, in one transaction.
    void Replace(const SaveEntries& entries);
    // Writes a consistent copy of the committed save into `file`, an empty
    // file, with SQLite's online backup; the copy uses a rollback journal, so
    // reading it later leaves nothing beside it.
    void CopyTo(const std::filesystem::path& file) const;

private:
    using Moment = std::chrono::steady_clock::time_point;
    SqliteStore(std::filesystem::path file, sqlite3* db);
    void Write();
    void Checkpoint();
    static int OnJournalGrew(void* store, sqlite3* db, const char* name, int pages);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    int lock_ = -1;  // holds the flock that keeps a second Encore off this save
    SavePacing pacing_;
    SaveCounts counts_;
    std::optional<Moment> lastCommit_;  // none yet: the first commit is due at once
    Moment lastSync_;
    bool unsynced_ = false;      // commits in the journal that no sync has made durable
    int journalPages_ = 0;       // in the journal since the last sync
    int mostJournalPages_ = 64;  // a sync is due at this many
};

// $XDG_DATA_HOME/encore/save.db, else ~/.local/share/encore/save.db.
std::filesystem::path DefaultSavePath();

}  // namespace encore

#pragma once

// The save's store: the preferences store on SQLite (platform/sqlite/SaveFile.h
// makes, locks and inspects the file). Reads come from the copy loaded at
// open; a commit writes what changed in one transaction to SQLite's
// write-ahead journal without waiting for the disk, which is enough to
// survive a killed process. A checkpoint syncs the journal, moves it into
// the save and syncs that: a durable point, which survives a power loss
// too. Checkpoints come every SavePacing::syncEvery after a commit, when
// the journal grows long, and when the store closes; SQLite's own automatic
// ones are off, so that no commit waits on the disk in between.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/save/SaveError.h"
#include "platform/save/Store.h"
#include "platform/sqlite/SaveFile.h"

namespace encore {

// When writes reach the journal and the disk.
struct SavePacing {
    // Commit() writes at most this often (wall time); the writes in between
    // wait for the next Commit() that is due, or for CommitNow(). Zero: every
    // Commit() writes.
    std::chrono::milliseconds commitEvery{0};
    // A durable point (a checkpoint) at most this often, after a commit.
    std::chrono::milliseconds syncEvery{10'000};
};

// What the store did since it opened.
struct SaveCounts {
    uint64_t commits = 0;  // transactions written to the journal
    uint64_t syncs = 0;    // durable points: checkpoints that waited for the disk
};

class SqliteStore final : public SaveStore {
public:
    // Opens the save, creating it when missing; a change log left by an
    // earlier version is written into the save, made durable and removed.
    // Throws SaveError (NotAnEncoreSave when the file is not an Encore save;
    // the file is then left exactly as it was).
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file);
    ~SqliteStore() override;  // commits and closes

    // Reads a save that nothing writes to (a backup), checked as Open checks
    // it, with the writes of an earlier version's change log, without taking
    // its lock or writing to it or beside it.
    static SaveEntries Read(const std::filesystem::path& file);

    using Moment = std::chrono::steady_clock::time_point;
    void SetPacing(SavePacing pacing) { pacing_ = pacing; }
    // Where the pacing reads the time (steady_clock by default): a benchmark
    // plays an hour of checkpoints in moments.
    void SetPacingClock(std::function<Moment()> now);
    // Writes the pending writes when the pacing says a commit is due, then
    // checkpoints when one is due. Throws SaveError when the file cannot be
    // written; the writes then stay pending for the next commit.
    void Commit() override;
    // Writes the pending writes now, whatever the pacing.
    void CommitNow() override;
    // Commits now and makes everything durable, waiting for the disk.
    void Sync();
    // Commits, syncs and closes; the lock is released even when that fails.
    void Close();

    const std::filesystem::path& file() const { return file_; }
    const SaveCounts& counts() const { return counts_; }
    // The last commit or the last checkpoint failed, and has not worked since.
    bool failing() const { return writeFailed_ || syncFailed_; }

    // Every saved value becomes one of `entries`, in one transaction, made
    // durable before this returns: nothing of the replaced game can come back.
    void Replace(const SaveEntries& entries);
    // Writes a consistent copy of the committed save into `file`, an empty
    // file, with SQLite's online backup, and waits for the disk to hold it;
    // the copy uses a rollback journal, so reading it later leaves nothing
    // beside it.
    void CopyTo(const std::filesystem::path& file) const;

private:
    explicit SqliteStore(SaveFile save);
    void TakeOverOldLog();
    void Write(Moment now);
    void CheckpointIfDue(Moment now);
    void Checkpoint();
    sqlite3* Db() const;

    std::filesystem::path file_;
    SaveFile save_;
    bool uncheckpointed_ = false;  // transactions not yet moved into the save and synced
    int journalPages_ = 0;         // in the journal since the last checkpoint
    SavePacing pacing_;
    std::function<Moment()> now_;
    SaveCounts counts_;
    std::optional<Moment> lastCommit_;  // none yet: the first commit is due at once
    Moment lastSync_;
    bool writeFailed_ = false;
    bool syncFailed_ = false;  // the next checkpoint waits for its interval
};

// $XDG_DATA_HOME/encore/save.db, else ~/.local/share/encore/save.db.
std::filesystem::path DefaultSavePath();

}  // namespace encore

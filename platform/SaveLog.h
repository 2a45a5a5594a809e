#pragma once

// The change log beside a save ("save.db-recent"): what each commit changed,
// appended as one checksummed record with one write, so that a commit costs
// a few dozen bytes instead of whole database pages. A record is safe from a
// killed process as soon as the write returns (it is in the system's cache);
// Sync() waits for the disk. The save's store folds the log into the
// database now and then and starts it over (docs/save-format.md).
//
// The file: a 20-byte header ("EncoreRecent", the version, a salt), then the
// records, each its payload's length, a CRC-32 of the salt, that length and
// the payload, then the payload: the changed keys with their kind and value.
// A new salt each time the log starts over makes any record left from before
// fail its check.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "platform/Store.h"

namespace encore {

// What a log holds: the changes of its whole good records, in order.
struct LogContents {
    bool found = false;      // there is a log at all
    SaveEntries changes;     // every key the records set, with its last value
    uint64_t records = 0;    // whole good records
    uint32_t salt = 0;       // of the header, when it is good
    uint64_t goodBytes = 0;  // the header and the good records: where the next record goes
    bool damaged = false;    // more than a cut-off last record is unreadable
};

class SaveLog {
public:
    // The log of `save`, not yet opened; `save` names it in messages.
    explicit SaveLog(const std::filesystem::path& save);
    ~SaveLog();
    SaveLog(const SaveLog&) = delete;
    SaveLog& operator=(const SaveLog&) = delete;

    static std::filesystem::path PathOf(const std::filesystem::path& save);

    // Reads the log of `save` without writing anything. A missing log holds
    // nothing; an unreadable one throws SaveError; a damaged one gives what
    // its good records hold, up to the first bad one.
    static LogContents Read(const std::filesystem::path& save);

    // Goes on after what Read() found: a cut-off record at the end is cut
    // away, and the next record follows the good ones.
    void Continue(const LogContents& found);
    // Waits for the disk to hold the log of `save` as it is, written to or not.
    static void SyncAsItIs(const std::filesystem::path& save);

    // Appends one record of `changes` (taken from `values`) with one write,
    // making the log first when there is none. Throws SaveError when it
    // cannot be written; the log is then as it was before.
    void Append(const std::set<std::string, std::less<>>& changes, const SaveEntries& values);
    // Waits for the disk to hold every record appended so far.
    void Sync();
    // Starts over after the records were folded into the save: an empty log
    // with a new salt. Not synced: until the next Sync(), a power loss may
    // bring back the folded records, which only repeat what the save holds.
    void Clear();
    // Renames the log "<log>.damaged-<time>", out of the way of the save.
    std::filesystem::path SetAside();
    // Removes the log at a clean close, once the save holds everything.
    void Remove();
    // Lets go of the log, leaving it as it is.
    void Release();

    bool unsynced() const { return unsynced_; }
    uint64_t bytes() const { return end_; }

private:
    void OpenForWriting();

    std::filesystem::path save_;
    std::filesystem::path file_;
    int fd_ = -1;
    uint64_t end_ = 0;  // the next record's place; 0: the header comes first
    uint32_t salt_ = 0;
    bool unsynced_ = false;
    bool made_ = false;  // created since the last Sync(): its folder needs a sync too
};

}  // namespace encore

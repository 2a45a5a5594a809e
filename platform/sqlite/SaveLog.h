#pragma once

// The change log that earlier versions kept beside a save
// ("save.db-recent"): what each commit changed, one checksummed record at a
// time, in front of the database. SQLite's journal is the only one now; a
// log left by an earlier version is read once, when its save opens, its
// records written into the save, and then it is removed
// (docs/save-format.md).
//
// The file: a 20-byte header ("EncoreRecent", the version, a salt), then the
// records, each its payload's length, a CRC-32 of the salt, that length and
// the payload, then the payload: the changed keys with their kind and value.

#include <cstdint>
#include <filesystem>

#include "platform/save/Store.h"

namespace encore {

// What a log holds: the changes of its whole good records, in order.
struct LogContents {
    bool found = false;      // there is a log at all
    SaveEntries changes;     // every key the records set, with its last value
    uint64_t records = 0;    // whole good records
    uint32_t salt = 0;       // of the header, when it is good
    uint64_t goodBytes = 0;  // the header and the good records
    bool damaged = false;    // more than a cut-off last record is unreadable
};

class SaveLog {
public:
    static std::filesystem::path PathOf(const std::filesystem::path& save);

    // Reads the log of `save` without writing anything. A missing log holds
    // nothing; an unreadable one throws SaveError; a damaged one gives what
    // its good records hold, up to the first bad one.
    static LogContents Read(const std::filesystem::path& save);
    // Renames the log "<log>.damaged-<time>", out of the way of the save,
    // and syncs the folder. Returns the new name.
    static std::filesystem::path SetAside(const std::filesystem::path& save);
    // Removes the log and syncs the folder; throws SaveError.
    static void Remove(const std::filesystem::path& save);
};

}  // namespace encore

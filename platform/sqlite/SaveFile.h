#pragma once

// The save file on the disk, before its store (platform/sqlite/SqliteStore.h)
// reads or writes it: made when missing (under a temporary name, renamed
// into place, its folder synced), locked against a second Encore, cleared of
// the half-made files a killed game left, and inspected so that a file that
// is not an Encore save is refused and left exactly as it was.

#include <sqlite3.h>

#include <filesystem>

#include "platform/save/SaveError.h"
#include "platform/save/Store.h"
#include "platform/sqlite/SqliteCalls.h"

namespace encore {

class SaveFile {
public:
    // Opens the save, creating it (and its folder, mode 0700; the file 0600)
    // when missing, and reads every value into `values`. Throws SaveError,
    // NotAnEncoreSave for a file that is not an Encore save.
    static SaveFile Open(const std::filesystem::path& file, SaveEntries& values);
    // Reads a save that nothing writes to (a backup), checked as Open checks
    // it, without taking its lock or writing to it or beside it.
    static SaveEntries Read(const std::filesystem::path& file);

    SaveFile(SaveFile&&) noexcept = default;
    SaveFile& operator=(SaveFile&&) noexcept = default;
    ~SaveFile() { Close(); }

    // The connection, in write-ahead mode, until Close().
    sqlite3* db() const { return db_.get(); }
    const std::filesystem::path& path() const { return file_; }
    // The file was made by this Open.
    bool made() const { return made_; }
    // Closes the connection, then lets go of the lock.
    void Close();

private:
    SaveFile() = default;

    std::filesystem::path file_;
    sqlite::Db db_;
    sqlite::Descriptor lock_;  // holds the flock that keeps a second Encore off this save
    bool made_ = false;
};

}  // namespace encore

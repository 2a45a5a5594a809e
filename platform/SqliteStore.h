#pragma once

// The save file: the preferences store on SQLite. Reads come from the copy
// loaded at open; Commit() writes the changed keys in one transaction.

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/Store.h"

struct sqlite3;

namespace encore {

// One line naming the file and what is wrong with it.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    void Commit() override;
    void Close();
    const std::filesystem::path& file() const { return file_; }

    // Every saved value becomes one of `entries`, in one transaction.
    void Replace(const SaveEntries& entries);
    // Writes a consistent copy of the committed save into `file`, an empty
    // file, with SQLite's online backup; the copy uses a rollback journal, so
    // reading it later leaves nothing beside it.
    void CopyTo(const std::filesystem::path& file) const;

private:
    SqliteStore(std::filesystem::path file, sqlite3* db);
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    int lock_ = -1;  // holds the flock that keeps a second Encore off this save
};

// $XDG_DATA_HOME/encore/save.db, else ~/.local/share/encore/save.db.
std::filesystem::path DefaultSavePath();

}  // namespace encore

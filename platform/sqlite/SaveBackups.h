#pragma once

// The save's backups: consistent copies in backups/ beside the save (folder
// 0700, files 0600), named by the save and the local time they were taken
// ("save-2026-12-25-183000.db"; a second one in that second "...-2.db"),
// the newest kKeptBackups that open kept. Newest means last made: the
// folder keeps the order in which they were made (".save.db.order"), so
// that a clock that was ahead never makes a new backup look old. Also the
// way back from a damaged save: setting it aside and naming the backup that
// replaces it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Clock.h"
#include "platform/sqlite/SqliteStore.h"

namespace encore {

constexpr size_t kKeptBackups = 3;

struct Backup {
    std::filesystem::path file;
    LocalDateTime taken;  // from its name; seconds and all
};

std::filesystem::path BackupFolder(const std::filesystem::path& save);

// The save's backups, the last made first (those of versions that kept no
// order come after, newest by their date first).
std::vector<Backup> ListBackups(const std::filesystem::path& save);

// The newest backup that opens as an Encore save, with what it holds.
struct GoodBackup {
    Backup backup;
    SaveEntries entries;
};
std::optional<GoodBackup> NewestGoodBackup(const std::filesystem::path& save);

// Copies the save into a new backup taken at `now`, on the disk before this
// returns, then drops the oldest beyond kKeptBackups. Throws SaveError; a
// failed copy leaves nothing behind.
std::filesystem::path BackUp(const SqliteStore& store, WallTime now);

// The start's backup: at most one a calendar day, none of an empty save.
std::optional<std::filesystem::path> BackUpOncePerDay(const SqliteStore& store, WallTime now);

// Replaces everything the save holds with `entries`, the current game first
// kept as a backup (unless the save is empty), both on the disk before this
// returns; returns that backup.
std::optional<std::filesystem::path> ReplaceSave(SqliteStore& store, const SaveEntries& entries,
                                                 WallTime now);

// Renames a save that does not open, and the files SQLite (and an earlier
// version's change log) keep beside it, to "<save>.damaged-<time>", and
// syncs the folder; nothing is deleted. Returns the new name.
std::filesystem::path SetAsideDamaged(const std::filesystem::path& save, WallTime now);

// The command that restores `save` from its newest backup, as the player types it.
std::string RestoreCommand(const std::filesystem::path& save);
// For a save that does not open: "; the newest backup that opens is ...:
// <command> puts it in place", or nothing when no backup opens.
std::string RestoreHint(const std::filesystem::path& save);

// Opens the save for a game: a save that is not an Encore save is reported
// with the newest backup that opens and the command that restores it; a save
// that opens gets its daily backup (a backup that fails is only `warn`ed of,
// the game plays on). Copies that a killed backup left in backups/ are removed.
std::unique_ptr<SqliteStore> OpenForPlay(const std::filesystem::path& save, WallTime now,
                                         const std::function<void(std::string_view)>& warn);

}  // namespace encore

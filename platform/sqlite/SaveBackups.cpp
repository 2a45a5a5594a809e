#include "platform/sqlite/SaveBackups.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>
#include <tuple>

#include "platform/save/SaveDocument.h"
#include "platform/sqlite/SqliteCalls.h"

namespace encore {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void FailErrno(const fs::path& file, std::string_view doing)
{
    throw SaveError(fmt::format("{}: cannot {} ({})", OneLine(file.string()), doing, std::strerror(errno)));
}

// "2026-12-25-183000": sorts as the times do.
std::string TimeName(const LocalDateTime& when)
{
    return fmt::format("{:04}-{:02}-{:02}-{:02}{:02}{:02}", when.year, when.month, when.day, when.hour,
                       when.minute, when.second);
}

constexpr size_t kTimeNameLength = 17;

std::optional<LocalDateTime> ParseTimeName(std::string_view text)
{
    if (text.size() != kTimeNameLength) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return std::nullopt;
    }
    const auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    LocalDateTime when;
    when.year = number(0, 4);
    when.month = number(5, 2);
    when.day = number(8, 2);
    when.hour = number(11, 2);
    when.minute = number(13, 2);
    when.second = number(15, 2);
    if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > 31 || when.hour > 23 ||
        when.minute > 59 || when.second > 60)
        return std::nullopt;
    return when;
}

bool SameDay(const LocalDateTime& a, const LocalDateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool Earlier(const LocalDateTime& a, const LocalDateTime& b)
{
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

using sqlite::SyncFolder;

fs::path MakeBackupFolder(const fs::path& save)
{
    const fs::path folder = BackupFolder(save);
    if (::mkdir(folder.c_str(), S_IRWXU) == 0) {
        SyncFolder(save.parent_path());
    } else if (errno != EEXIST) {
        FailErrno(folder, "make the backup folder");
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        errno = ENOTDIR;
        FailErrno(folder, "make the backup folder");
    }
    return folder;
}

// Only the backups of the given save: other saves may share the folder.
// A second backup in the same second is "save-2026-12-25-183000-2.db".
std::optional<LocalDateTime> BackupTime(const fs::path& save, const std::string& name)
{
    const std::string stem = save.stem().string() + "-";
    const std::string extension = save.extension().string();
    if (name.size() < stem.size() + kTimeNameLength + extension.size()) return std::nullopt;
    if (name.compare(0, stem.size(), stem) != 0) return std::nullopt;
    if (name.compare(name.size() - extension.size(), extension.size(), extension) != 0) return std::nullopt;
    const std::string_view rest = std::string_view(name).substr(
        stem.size() + kTimeNameLength, name.size() - stem.size() - kTimeNameLength - extension.size());
    if (!rest.empty()) {
        const bool counted = rest.size() >= 2 && rest[0] == '-' && rest[1] != '0' &&
                             rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
        if (!counted) return std::nullopt;
    }
    return ParseTimeName(std::string_view(name).substr(stem.size(), kTimeNameLength));
}

// The order in which the backups of a save were made, oldest first, one
// name a line: a backup's date comes from a clock that may have been ahead
// or set back, so it never decides which backup is the newest.
fs::path OrderFile(const fs::path& save)
{
    return BackupFolder(save) / ("." + save.filename().string() + ".order");
}

std::vector<std::string> ReadOrder(const fs::path& save)
{
    std::vector<std::string> names;
    std::ifstream in(OrderFile(save));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.find('/') == std::string::npos) names.push_back(line);
    return names;
}

// Replaced whole (written, synced, renamed, the folder synced), so that a
// power loss leaves the old order or the new one.
void WriteOrder(const fs::path& save, const std::vector<std::string>& names)
{
    const fs::path file = OrderFile(save);
    std::string temporary = file.string() + ".new-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) FailErrno(file, "write the order of the backups");
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<size_t>(put);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int failed = ok ? errno : error;
        ::unlink(temporary.c_str());
        errno = failed;
        FailErrno(file, "write the order of the backups");
    }
    if (!SyncFolder(file.parent_path())) FailErrno(file, "write the order of the backups");
}

// A game killed while backing up leaves its temporary copy in backups/
// (".save-2026-12-25-183000.db.new-XXXXXX", perhaps with SQLite's side
// files, -journal, -wal and -shm). Only
// a game that holds the save's lock backs it up, and the caller holds it,
// so every one of this save's is stale.
void ClearStaleBackupCopies(const fs::path& save)
{
    const fs::path folder = BackupFolder(save);
    const std::string stem = "." + save.stem().string() + "-";
    const std::string order = OrderFile(save).filename().string() + ".new-";
    bool removed = false;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const size_t mark = name.rfind(".new-");
        if (mark == std::string::npos) continue;
        const bool copy = name.starts_with(stem) && BackupTime(save, name.substr(1, mark - 1)).has_value();
        if (!copy && !name.starts_with(order)) continue;
        std::string_view tail = std::string_view(name).substr(mark + 5);
        if (tail.size() < 6) continue;
        tail.remove_prefix(6);
        if (!tail.empty() && tail != "-journal" && tail != "-wal" && tail != "-shm") continue;
        struct stat status {};
        if (::lstat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (::unlink(entry->path().c_str()) == 0) removed = true;
    }
    if (removed) SyncFolder(folder);
}

// Past the newest kKeptBackups that open, every older backup goes; one that
// does not open never counts towards them.
void DropOldBackups(const fs::path& save)
{
    size_t good = 0;
    bool dropped = false;
    for (const Backup& backup : ListBackups(save)) {
        if (good == kKeptBackups) {
            if (::unlink(backup.file.c_str()) == 0) dropped = true;
            continue;
        }
        try {
            SqliteStore::Read(backup.file);
            ++good;
        } catch (const SaveError&) {
            // kept while newer than the last good one: it may still be looked at
        }
    }
    if (dropped) SyncFolder(BackupFolder(save));
}

// Puts the finished copy in place under a name no other backup has.
fs::path PutBackupInPlace(const std::string& temporary, const fs::path& folder, const std::string& stem,
                          const std::string& extension)
{
    for (int n = 1;; ++n) {
        const fs::path file =
            folder / (n == 1 ? stem + extension : fmt::format("{}-{}{}", stem, n, extension));
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0)
            return file;
        if (errno == EINVAL) {
            // The filesystem cannot rename without replacing: a hard link never replaces.
            if (::link(temporary.c_str(), file.c_str()) == 0) {
                ::unlink(temporary.c_str());
                return file;
            }
        }
        if (errno != EEXIST) FailErrno(file, "write the backup");
    }
}

// Copies under a temporary name, so that a crash never leaves a half-made
// backup; the copy is on the disk, under its name and in the order of the
// backups before this returns.
fs::path WriteBackup(const SqliteStore& store, WallTime now)
{
    const fs::path& save = store.file();
    const fs::path folder = MakeBackupFolder(save);
    ClearStaleBackupCopies(save);
    const std::string stem = save.stem().string() + "-" + TimeName(ToLocal(now));
    const std::string extension = save.extension().string();
    std::string temporary = (folder / ("." + stem + extension + ".new-XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) FailErrno(folder / (stem + extension), "write the backup");
    ::close(fd);
    const auto removeTemporary = [&] {
        for (const char* side : {"", "-journal", "-wal", "-shm"}) ::unlink((temporary + side).c_str());
    };
    fs::path file;
    try {
        store.CopyTo(temporary);
        file = PutBackupInPlace(temporary, folder, stem, extension);
    } catch (const SaveError&) {
        removeTemporary();
        throw;
    }
    if (!SyncFolder(folder)) FailErrno(file, "write the backup");
    std::vector<std::string> order = ReadOrder(save);
    std::error_code error;
    std::erase_if(order, [&](const std::string& name) { return !fs::exists(folder / name, error); });
    order.push_back(file.filename().string());
    WriteOrder(save, order);
    return file;
}

bool NeedsQuotes(std::string_view text)
{
    return text.empty() || text.find_first_not_of(
                               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._-+=:@%,") != std::string_view::npos;
}

std::string ShellWord(std::string_view text)
{
    if (!NeedsQuotes(text)) return std::string(text);
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

fs::path BackupFolder(const fs::path& save)
{
    return save.parent_path() / "backups";
}

std::vector<Backup> ListBackups(const fs::path& save)
{
    std::map<std::string, size_t> made;  // name -> its place in the order
    const std::vector<std::string> order = ReadOrder(save);
    for (size_t i = 0; i < order.size(); ++i) made[order[i]] = i + 1;
    struct Found {
        Backup backup;
        size_t place;  // 0: made before the order was kept, older than any in it
    };
    std::vector<Found> found;
    std::error_code error;
    for (fs::directory_iterator entry(BackupFolder(save), error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file(error)) continue;
        const std::string name = entry->path().filename().string();
        if (const std::optional<LocalDateTime> taken = BackupTime(save, name)) {
            const auto place = made.find(name);
            found.push_back({Backup{entry->path(), *taken}, place != made.end() ? place->second : 0});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.place != b.place) return a.place > b.place;
        if (Earlier(a.backup.taken, b.backup.taken) || Earlier(b.backup.taken, a.backup.taken))
            return Earlier(b.backup.taken, a.backup.taken);
        return a.backup.file.filename().string() > b.backup.file.filename().string();
    });
    std::vector<Backup> backups;
    for (Found& each : found) backups.push_back(std::move(each.backup));
    return backups;
}

std::optional<GoodBackup> NewestGoodBackup(const fs::path& save)
{
    for (const Backup& backup : ListBackups(save)) {
        try {
            return GoodBackup{backup, SqliteStore::Read(backup.file)};
        } catch (const SaveError&) {
            // a damaged backup: the next older one may do
        }
    }
    return std::nullopt;
}

fs::path BackUp(const SqliteStore& store, WallTime now)
{
    const fs::path file = WriteBackup(store, now);
    DropOldBackups(store.file());
    return file;
}

std::optional<fs::path> BackUpOncePerDay(const SqliteStore& store, WallTime now)
{
    if (store.Entries().empty()) return std::nullopt;
    const LocalDateTime today = ToLocal(now);
    for (const Backup& backup : ListBackups(store.file()))
        if (SameDay(backup.taken, today)) return std::nullopt;
    return BackUp(store, now);
}

std::optional<fs::path> ReplaceSave(SqliteStore& store, const SaveEntries& entries, WallTime now)
{
    // In this order: the replaced game on the disk as a backup, then the new
    // one committed and on the disk, and only then may play write again.
    std::optional<fs::path> kept;
    if (!store.Entries().empty()) {
        kept = WriteBackup(store, now);
        DropOldBackups(store.file());
    }
    store.Replace(entries);
    return kept;
}

fs::path SetAsideDamaged(const fs::path& save, WallTime now)
{
    // Held while renaming, so no other Encore is reading the file meanwhile.
    const int fd = ::open(save.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) FailErrno(save, "set the damaged save aside");
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // A folder or a device in the save's place is no save to move.
        ::close(fd);
        throw SaveError(fmt::format("{}: is not a save file; nothing was set aside", OneLine(save.string())));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw SaveError(fmt::format("{}: is in use by another Encore", OneLine(save.string())));
        errno = error;
        FailErrno(save, "set the damaged save aside");
    }
    const std::string base = save.string() + ".damaged-" + TimeName(ToLocal(now));
    std::string aside = base;
    for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n) aside = base + "-" + std::to_string(n);
    // The change log's records belong to this save: never to the one that replaces it.
    for (const char* side : {"-wal", "-shm", "-journal", "-recent"}) {
        const std::string from = save.string() + side;
        if (::access(from.c_str(), F_OK) == 0 && ::rename(from.c_str(), (aside + side).c_str()) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            FailErrno(from, "set the damaged save aside");
        }
    }
    if (::rename(save.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        FailErrno(save, "set the damaged save aside");
    }
    ::close(fd);
    if (!sqlite::SyncFolderOf(save)) FailErrno(save, "set the damaged save aside");
    return aside;
}

std::string RestoreCommand(const fs::path& save)
{
    bool isDefault = false;
    try {
        std::error_code error;
        isDefault = fs::weakly_canonical(save, error) == fs::weakly_canonical(DefaultSavePath(), error);
    } catch (const SaveError&) {
        // no home folder: the path is named in full
    }
    return isDefault ? "encore save restore" : "encore save restore --save " + ShellWord(save.string());
}

std::string RestoreHint(const fs::path& save)
{
    const std::optional<GoodBackup> backup = NewestGoodBackup(save);
    if (!backup) return {};
    return fmt::format("; the newest backup that opens is {}: {} puts it in place",
                       OneLine(backup->backup.file.string()), RestoreCommand(save));
}

std::unique_ptr<SqliteStore> OpenForPlay(const fs::path& save, WallTime now,
                                         const std::function<void(std::string_view)>& warn)
{
    std::unique_ptr<SqliteStore> store;
    try {
        store = SqliteStore::Open(save);
    } catch (const NotAnEncoreSave& error) {
        throw NotAnEncoreSave(error.what() + RestoreHint(save));
    }
    ClearStaleBackupCopies(save);
    try {
        BackUpOncePerDay(*store, now);
    } catch (const SaveError& error) {
        warn(fmt::format("no backup today: {}", error.what()));
    }
    return store;
}

}  // namespace encore

/*
 * Copies a SQLite save into timestamped files in a folder beside it, finds them again by name, and
 * helps when the save itself does not open. A backup's time is in its name, so listing, sorting
 * and the once-a-day test open no backup; whether one is good is learnt by reading it. OpenForPlay
 * opens the store and then backs it up, while ReplaceSave backs up before it overwrites. Both
 * paths drop old backups last, so a failed write costs no older copy.
 */
#include "platform/SaveBackups.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <tuple>

#include "platform/SaveDocument.h"

namespace encore {

namespace {

namespace fs = std::filesystem;

// Reads errno as it stands, so a caller that closes or unlinks something after the failure saves
// errno first and puts it back before calling this.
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

// Ten characters of date, a dash and six digits of time: 10 + 1 + 6.
constexpr size_t kTimeNameLength = 17;

// The inverse of TimeName. Text of another length or shape, or with a field out of range, gives
// nothing, which is how BackupTime tells other files from backups.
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
    // The digits were checked above, so no field can be negative. The day is not held against its
    // month: 31 passes in all of them. Second 60 passes too, as a leap second has it.
    if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > 31 || when.hour > 23 ||
        when.minute > 59 || when.second > 60)
        return std::nullopt;
    return when;
}

bool SameDay(const LocalDateTime& a, const LocalDateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Compares the largest unit first, and a time is not earlier than itself: the strict order that
// std::sort needs in ListBackups.
bool Earlier(const LocalDateTime& a, const LocalDateTime& b)
{
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

void SyncFolder(const fs::path& folder)
{
    // Makes a finished rename last through a power loss. Best effort: a folder that cannot be
    // opened or synced is not reported, as the rename itself has already succeeded.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path MakeBackupFolder(const fs::path& save)
{
    const fs::path folder = BackupFolder(save);
    // mkdir reports EEXIST for a plain file of that name as well as for a folder, hence the
    // directory test that follows.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) FailErrno(folder, "make the backup folder");
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        errno = ENOTDIR;
        FailErrno(folder, "make the backup folder");
    }
    return folder;
}

// Only the backups of the given save: other saves may share the folder.
std::optional<LocalDateTime> BackupTime(const fs::path& save, const std::string& name)
{
    const std::string stem = save.stem().string() + "-";
    const std::string extension = save.extension().string();
    // For "save.db" a backup's name has 5 + 17 + 3 = 25 characters. The exact length keeps out the
    // backups of a "save-2.db", which are two characters longer, and keeps the compares and substr
    // below in range.
    if (name.size() != stem.size() + kTimeNameLength + extension.size()) return std::nullopt;
    if (name.compare(0, stem.size(), stem) != 0) return std::nullopt;
    if (name.compare(name.size() - extension.size(), extension.size(), extension) != 0) return std::nullopt;
    return ParseTimeName(std::string_view(name).substr(stem.size(), kTimeNameLength));
}

// Past the newest kKeptBackups that open, every older backup goes; one that
// does not open never counts towards them.
void DropOldBackups(const fs::path& save)
{
    // With kKeptBackups at 3 and a list of good, damaged, good, good, good, the count reaches 3 at
    // the fourth; the fifth is unlinked unread and the damaged one stays.
    size_t good = 0;
    for (const Backup& backup : ListBackups(save)) {
        if (good == kKeptBackups) {
            ::unlink(backup.file.c_str());
            continue;
        }
        try {
            SqliteStore::Read(backup.file);
            ++good;
        } catch (const SaveError&) {
            // kept while newer than the last good one: it may still be looked at
        }
    }
}

// Copies under a temporary name, so that a crash never leaves a half-made backup.
fs::path WriteBackup(const SqliteStore& store, WallTime now)
{
    const fs::path& save = store.file();
    const fs::path folder = MakeBackupFolder(save);
    const fs::path file =
        folder / (save.stem().string() + "-" + TimeName(ToLocal(now)) + save.extension().string());
    // The leading dot and the suffix keep BackupTime from matching this name, so an unfinished
    // copy is not listed as a backup. It lies in the same folder so that rename can put it in
    // place in one step; mkstemp fills in the X's and creates the file.
    std::string temporary = (folder / ("." + file.filename().string() + ".new-XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) FailErrno(file, "write the backup");
    ::close(fd);
    const auto removeTemporary = [&] {
        ::unlink(temporary.c_str());
        ::unlink((temporary + "-journal").c_str());
    };
    try {
        store.CopyTo(temporary);
    } catch (const SaveError&) {
        removeTemporary();
        throw;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        removeTemporary();
        errno = error;
        FailErrno(file, "write the backup");
    }
    SyncFolder(folder);
    return file;
}

// Lists the characters that may stand bare, so whatever is not listed, such as a space, "$" or
// "~", gets quotes. An empty text needs them too, or the word would vanish from the command.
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
        // A single quote cannot stand inside single quotes, so the quotes are closed, an escaped
        // quote is added and they are opened again: it's becomes 'it'\''s'.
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
    std::vector<Backup> backups;
    std::error_code error;
    // A missing folder sets error at once, which gives an empty list and no exception. An error
    // part-way ends the loop with the backups found so far.
    for (fs::directory_iterator entry(BackupFolder(save), error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file(error)) continue;
        const std::string name = entry->path().filename().string();
        if (const std::optional<LocalDateTime> taken = BackupTime(save, name))
            backups.push_back(Backup{entry->path(), *taken});
    }
    std::sort(backups.begin(), backups.end(),
              [](const Backup& a, const Backup& b) { return Earlier(b.taken, a.taken); });
    return backups;
}

std::optional<GoodBackup> NewestGoodBackup(const fs::path& save)
{
    for (const Backup& backup : ListBackups(save)) {
        try {
            // The entries come from the same read that proved the backup good, so a caller need
            // not open the file again.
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
    // Calendar days in local time are compared, not spans of 24 hours: a backup taken at 23:50
    // does not stop one at 00:10.
    const LocalDateTime today = ToLocal(now);
    for (const Backup& backup : ListBackups(store.file()))
        if (SameDay(backup.taken, today)) return std::nullopt;
    return BackUp(store, now);
}

std::optional<fs::path> ReplaceSave(SqliteStore& store, const SaveEntries& entries, WallTime now)
{
    std::optional<fs::path> kept;
    // When this backup fails, the exception leaves before Replace touches the store. Old backups
    // are dropped only after Replace has succeeded.
    if (!store.Entries().empty()) kept = WriteBackup(store, now);
    store.Replace(entries);
    DropOldBackups(store.file());
    return kept;
}

// Moves the side files first and the save last, so a rename that fails part-way leaves the save
// under its own name. O_NONBLOCK keeps the open from hanging on a pipe in the save's place, which
// the file type test then refuses.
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
    // Asks without waiting, so a save in use is reported at once. Closing fd gives up the lock,
    // which is why it stays open until the renames are done.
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
    // A name already taken gets "-2", then "-3", so that rename does not overwrite a save set
    // aside in the same second.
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
    SyncFolder(save.parent_path().empty() ? fs::path(".") : save.parent_path());
    return aside;
}

std::string RestoreCommand(const fs::path& save)
{
    bool isDefault = false;
    try {
        std::error_code error;
        // Both paths are resolved first, so a relative path or a symbolic link that leads to the
        // default save also gets the short command.
        isDefault = fs::weakly_canonical(save, error) == fs::weakly_canonical(DefaultSavePath(), error);
    } catch (const SaveError&) {
        // no home folder: the path is named in full
    }
    return isDefault ? "encore save restore" : "encore save restore --save " + ShellWord(save.string());
}

// The text begins with "; " because OpenForPlay appends it to an error message as it is; an empty
// result leaves that message unchanged.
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
        // Thrown again as the same type, so a caller can still tell this case apart. Other
        // exceptions from Open pass through without a hint.
        throw NotAnEncoreSave(error.what() + RestoreHint(save));
    }
    try {
        BackUpOncePerDay(*store, now);
    } catch (const SaveError& error) {
        warn(fmt::format("no backup today: {}", error.what()));
    }
    return store;
}

}  // namespace encore

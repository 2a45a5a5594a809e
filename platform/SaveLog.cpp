/*
 * Keeps recent changes to a save in a file of checksummed records that grows at its end, and reads
 * them back later. The header holds a magic text, a version and a salt that enters each record's
 * checksum. Read returns the changes and the length of the good part; Continue takes that over,
 * cuts the file there and lets Append go on from the same end. Appended bytes count as unsynced
 * until Sync, and Clear empties the file so that the next Append begins it anew with another salt.
 */
#include "platform/SaveLog.h"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

#include "platform/Quoted.h"
#include "platform/SqliteStore.h"

namespace encore {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "EncoreRecent";
constexpr uint32_t kVersion = 1;
// Magic text, version and salt: 12 + 4 + 4 = 20 bytes, so the first record starts at offset 20.
constexpr size_t kHeaderBytes = kMagic.size() + 4 + 4;
constexpr size_t kRecordHead = 4 + 4;  // the payload's length and the checksum
// Far beyond what a game writes between two folds; a longer file is not ours.
constexpr uint64_t kLargestLog = 64 * 1024 * 1024;

// The byte in front of each change in a payload. The numbers are stored in files, so giving one
// another meaning would misread existing logs.
enum Kind : unsigned char { kInteger = 1, kText = 2 };

[[noreturn]] void FailErrno(const fs::path& save, std::string_view doing)
{
    // Said as SQLite says it, so that the player reads the same either way.
    const bool full = errno == ENOSPC || errno == EDQUOT;
    // Takes errno as the failed call left it; callers that clean up first put it back.
    throw SaveError(fmt::format("{}: cannot {} ({})", OneLine(save.string()), doing,
                                full ? "database or disk is full" : std::strerror(errno)));
}

// Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01. WordAt
// reads it back.
void PutWord(std::string& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((word >> shift) & 0xff);
}

// Does no range check: the caller makes sure that four bytes remain. The cast to unsigned char
// keeps bytes above 0x7f from being sign-extended into the word.
uint32_t WordAt(std::string_view bytes, size_t at)
{
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[at + i]);
    return word;
}

std::string Header(uint32_t salt)
{
    std::string header(kMagic);
    PutWord(header, kVersion);
    PutWord(header, salt);
    return header;
}

// The check of a record covers its length too, so that a length that was
// cut or damaged never passes for a shorter record.
uint32_t Checksum(uint32_t salt, uint32_t size, std::string_view payload)
{
    std::string head;
    // With the salt in the sum, a record left from before a Clear does not pass as one of the new
    // log, though its bytes are whole.
    PutWord(head, salt);
    PutWord(head, size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(payload.data()), payload.size());
    return static_cast<uint32_t>(crc);
}

// Writes length, checksum and payload. Each change is a kind byte, the key's length and bytes,
// then a number or a text with its length. Key "ab" with the number 5 takes 1 + 4 + 2 + 4 = 11
// payload bytes, 19 with the record's head. Each key in `changes` must be present in `values`, as
// the lookup is not checked.
std::string Record(uint32_t salt, const std::set<std::string, std::less<>>& changes,
                   const SaveEntries& values)
{
    std::string payload;
    for (const std::string& key : changes) {
        const PrefValue& value = values.find(key)->second;
        const int32_t* const number = std::get_if<int32_t>(&value);
        payload += static_cast<char>(number != nullptr ? kInteger : kText);
        PutWord(payload, static_cast<uint32_t>(key.size()));
        payload += key;
        if (number != nullptr) {
            PutWord(payload, static_cast<uint32_t>(*number));
        } else {
            const std::string& text = std::get<std::string>(value);
            PutWord(payload, static_cast<uint32_t>(text.size()));
            payload += text;
        }
    }
    const auto size = static_cast<uint32_t>(payload.size());
    std::string record;
    PutWord(record, size);
    PutWord(record, Checksum(salt, size, payload));
    return record + payload;
}

// Reads the changes of one payload; false when it does not parse.
bool ReadPayload(std::string_view payload, SaveEntries& changes)
{
    // Gathered apart and merged at the end, so a payload that fails half-way leaves `changes` as
    // it was.
    SaveEntries read;
    size_t at = 0;
    const auto text = [&](std::string& out) {
        if (payload.size() - at < 4) return false;
        const uint32_t size = WordAt(payload, at);
        at += 4;
        // Written as a subtraction because `at` never passes the end, while adding a huge stored
        // size to `at` might overflow.
        if (payload.size() - at < size) return false;
        out.assign(payload.substr(at, size));
        at += size;
        return true;
    };
    while (at < payload.size()) {
        const auto kind = static_cast<unsigned char>(payload[at++]);
        std::string key;
        if (!text(key)) return false;
        if (kind == kInteger) {
            if (payload.size() - at < 4) return false;
            read.insert_or_assign(std::move(key), static_cast<int32_t>(WordAt(payload, at)));
            at += 4;
        } else if (kind == kText) {
            std::string value;
            if (!text(value)) return false;
            read.insert_or_assign(std::move(key), std::move(value));
        } else {
            return false;
        }
    }
    // Records are read oldest first, so a later change of the same key replaces the earlier value.
    for (auto& [key, value] : read) changes.insert_or_assign(key, std::move(value));
    return true;
}

std::string ReadWhole(int fd, const fs::path& save)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) FailErrno(save, "read the save's log");
    // One byte more than the limit is enough for Parse to see that the file is too long, without
    // reading all of it.
    const uint64_t size = std::min<uint64_t>(static_cast<uint64_t>(status.st_size), kLargestLog + 1);
    std::string bytes(size, '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailErrno(save, "read the save's log");
        // The file became shorter since fstat; the resize below keeps just what was read.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// Whole records in order up to the first that is cut off or bad: a cut-off
// one is what a killed write or a power loss leaves at the end; anything
// else unreadable makes the log damaged.
LogContents Parse(std::string_view bytes)
{
    LogContents contents;
    contents.found = true;
    if (bytes.size() < kHeaderBytes) {
        // A log whose header never reached the disk holds nothing yet.
        contents.damaged = bytes.substr(0, std::min(bytes.size(), kMagic.size())) !=
                           kMagic.substr(0, std::min(bytes.size(), kMagic.size()));
        return contents;
    }
    if (bytes.size() > kLargestLog || bytes.substr(0, kMagic.size()) != kMagic ||
        WordAt(bytes, kMagic.size()) != kVersion) {
        contents.damaged = true;
        return contents;
    }
    contents.salt = WordAt(bytes, kMagic.size() + 4);
    size_t at = kHeaderBytes;
    while (bytes.size() - at >= kRecordHead) {
        const uint32_t size = WordAt(bytes, at);
        // The stored length reaches past the end of the file, so the last write did not finish.
        // That ends the reading but does not mark the log as damaged.
        if (bytes.size() - at - kRecordHead < size) break;  // cut off
        const std::string_view payload = bytes.substr(at + kRecordHead, size);
        // The checksum is tested first, so ReadPayload sees only payloads whose bytes match it.
        if (Checksum(contents.salt, size, payload) != WordAt(bytes, at + 4) ||
            !ReadPayload(payload, contents.changes)) {
            contents.damaged = true;
            break;
        }
        at += kRecordHead + size;
        ++contents.records;
    }
    // The end of the last good record. With one 19-byte record after the header and 5 stray bytes
    // behind it, this is 39, not 44.
    contents.goodBytes = at;
    return contents;
}

uint32_t NewSalt()
{
    std::random_device random;
    return static_cast<uint32_t>(random());
}

// "2026-12-25-183000", as the save's other set-aside files are named.
std::string TimeNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%d-%H%M%S}", local);
}

// Syncs the folder that holds `file`, or the current one for a bare name. Failures are passed
// over.
void SyncFolder(const fs::path& file)
{
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Touches no file: the log is opened by the first Continue or Append.
SaveLog::SaveLog(const fs::path& save) : save_(save), file_(PathOf(save)) {}

// Closes without syncing; records that must survive a power loss need a Sync before this.
SaveLog::~SaveLog()
{
    if (fd_ >= 0) ::close(fd_);
}

// SetAsideDamaged in SaveBackups.cpp moves the log by the same "-recent" ending, so the two must
// change together.
fs::path SaveLog::PathOf(const fs::path& save)
{
    return save.string() + "-recent";
}

LogContents SaveLog::Read(const fs::path& save)
{
    const fs::path file = PathOf(save);
    // O_NOFOLLOW refuses a symbolic link in the log's place, and O_NONBLOCK keeps a pipe there
    // from blocking the open before the file type is tested.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // No log is a normal state and not an error.
        if (errno == ENOENT) return {};
        FailErrno(save, fmt::format("read the save's log {}", OneLine(file.string())));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw SaveError(fmt::format("{}: cannot open the save ({} is not a regular file)",
                                    OneLine(save.string()), OneLine(file.string())));
    }
    std::string bytes;
    try {
        bytes = ReadWhole(fd, save);
    } catch (const SaveError&) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return Parse(bytes);
}

// Takes over the log that Read found, so `found` must describe the file as it is now: anything
// past goodBytes is cut off.
void SaveLog::Continue(const LogContents& found)
{
    if (!found.found) return;
    OpenForWriting();
    // Whatever follows the good records would hide the next ones.
    if (::ftruncate(fd_, static_cast<off_t>(found.goodBytes)) != 0) FailErrno(save_, "write the save's log");
    end_ = found.goodBytes;
    salt_ = found.salt;
    // Written by a game that may have been killed before it synced them.
    unsynced_ = true;
}

void SaveLog::SyncAsItIs(const fs::path& save)
{
    const int fd = ::open(PathOf(save).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) FailErrno(save, "read the save's log");
    const int synced = ::fdatasync(fd);
    // close may change errno, so the sync's own error is put back for FailErrno.
    const int error = errno;
    ::close(fd);
    errno = error;
    if (synced != 0) FailErrno(save, "save");
}

void SaveLog::OpenForWriting()
{
    if (fd_ >= 0) return;
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (fd_ < 0) FailErrno(save_, "save");
    struct stat status {};
    // An empty file is taken as newly made, so that Sync also syncs the folder.
    if (::fstat(fd_, &status) == 0 && status.st_size == 0) made_ = true;
}

// Adds one record holding the current values of the changed keys. end_ moves only after all bytes
// are written, so after a failure the next Append starts at the same offset. Nothing is synced
// here.
void SaveLog::Append(const std::set<std::string, std::less<>>& changes, const SaveEntries& values)
{
    OpenForWriting();
    // An empty log gets a fresh salt, and its header goes out together with the first record.
    if (end_ == 0) salt_ = NewSalt();
    const std::string bytes = (end_ == 0 ? Header(salt_) : std::string()) + Record(salt_, changes, values);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd_, bytes.data() + written, bytes.size() - written, static_cast<off_t>(end_ + written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes no bytes sets no errno; it is reported as a full disk, which also
            // keeps the loop from running forever.
            const int error = n < 0 ? errno : ENOSPC;
            // A part of a record would hide every record after it.
            if (::ftruncate(fd_, static_cast<off_t>(end_)) != 0) {
            }
            errno = error;
            FailErrno(save_, "save");
        }
        written += static_cast<size_t>(n);
    }
    end_ += bytes.size();
    unsynced_ = true;
}

void SaveLog::Sync()
{
    // Nothing to do without an open log or new records. The flags are cleared only after fdatasync
    // succeeds, so a failed Sync is tried again by the next call.
    if (fd_ < 0 || !unsynced_) return;
    if (::fdatasync(fd_) != 0) FailErrno(save_, "save");
    // A new file's name is on the disk only once its folder is synced.
    if (made_) SyncFolder(file_);
    made_ = false;
    unsynced_ = false;
}

// Discards the records, so their changes must already be held elsewhere. The file stays open, and
// end_ at 0 tells Append to write a header again.
void SaveLog::Clear()
{
    if (fd_ < 0 || end_ == 0) return;
    if (::ftruncate(fd_, 0) != 0) FailErrno(save_, "save");
    // The header waits for the next record, which comes with a new salt.
    end_ = 0;
}

// Closes the log first, so later appends cannot reach the renamed file; the next one opens a new
// log under the old name.
fs::path SaveLog::SetAside()
{
    Release();
    const std::string base = file_.string() + ".damaged-" + TimeNow();
    std::string aside = base;
    for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n) aside = base + "-" + std::to_string(n);
    if (::rename(file_.c_str(), aside.c_str()) != 0) FailErrno(save_, "set the save's damaged log aside");
    SyncFolder(file_);
    return aside;
}

void SaveLog::Remove()
{
    if (fd_ < 0) return;  // never taken over: not ours to remove
    Release();
    ::unlink(file_.c_str());
}

// Forgets the file without syncing it. salt_ can stay as it is, since with end_ at 0 the next
// Append picks a new one and Continue sets its own.
void SaveLog::Release()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = 0;
    unsynced_ = false;
}

}  // namespace encore

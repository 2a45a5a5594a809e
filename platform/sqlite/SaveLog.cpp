#include "platform/sqlite/SaveLog.h"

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
#include <string_view>

#include "platform/base/Quoted.h"
#include "platform/save/SaveError.h"
#include "platform/sqlite/SqliteCalls.h"

namespace encore {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "EncoreRecent";
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderBytes = kMagic.size() + 4 + 4;
constexpr size_t kRecordHead = 4 + 4;  // the payload's length and the checksum
// Far beyond what a game writes between two folds; a longer file is not ours.
constexpr uint64_t kLargestLog = 64 * 1024 * 1024;

enum Kind : unsigned char { kInteger = 1, kText = 2 };

[[noreturn]] void FailErrno(const fs::path& save, std::string_view doing)
{
    // Said as SQLite says it, so that the player reads the same either way.
    const bool full = errno == ENOSPC || errno == EDQUOT;
    throw SaveError(fmt::format("{}: cannot {} ({})", OneLine(save.string()), doing,
                                full ? "database or disk is full" : std::strerror(errno)));
}

uint32_t WordAt(std::string_view bytes, size_t at)
{
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[at + i]);
    return word;
}

// The check of a record covers its length too, so that a length that was
// cut or damaged never passes for a shorter record.
uint32_t Checksum(uint32_t salt, uint32_t size, std::string_view payload)
{
    std::string head;
    for (const uint32_t word : {salt, size})
        for (int shift = 0; shift < 32; shift += 8) head += static_cast<char>((word >> shift) & 0xff);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(payload.data()), payload.size());
    return static_cast<uint32_t>(crc);
}

// Reads the changes of one payload; false when it does not parse.
bool ReadPayload(std::string_view payload, SaveEntries& changes)
{
    SaveEntries read;
    size_t at = 0;
    const auto text = [&](std::string& out) {
        if (payload.size() - at < 4) return false;
        const uint32_t size = WordAt(payload, at);
        at += 4;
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
    for (auto& [key, value] : read) changes.insert_or_assign(key, std::move(value));
    return true;
}

std::string ReadWhole(int fd, const fs::path& save)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) FailErrno(save, "read the save's log");
    const uint64_t size = std::min<uint64_t>(static_cast<uint64_t>(status.st_size), kLargestLog + 1);
    std::string bytes(size, '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailErrno(save, "read the save's log");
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
        if (bytes.size() - at - kRecordHead < size) break;  // cut off
        const std::string_view payload = bytes.substr(at + kRecordHead, size);
        if (Checksum(contents.salt, size, payload) != WordAt(bytes, at + 4) ||
            !ReadPayload(payload, contents.changes)) {
            contents.damaged = true;
            break;
        }
        at += kRecordHead + size;
        ++contents.records;
    }
    contents.goodBytes = at;
    return contents;
}

// "2026-12-25-183000", as the save's other set-aside files are named.
std::string TimeNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%d-%H%M%S}", local);
}

}  // namespace

fs::path SaveLog::PathOf(const fs::path& save)
{
    return save.string() + "-recent";
}

LogContents SaveLog::Read(const fs::path& save)
{
    const fs::path file = PathOf(save);
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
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

fs::path SaveLog::SetAside(const fs::path& save)
{
    const fs::path file = PathOf(save);
    const std::string base = file.string() + ".damaged-" + TimeNow();
    std::string aside = base;
    for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n) aside = base + "-" + std::to_string(n);
    if (::rename(file.c_str(), aside.c_str()) != 0) FailErrno(save, "set the save's damaged log aside");
    if (!sqlite::SyncFolderOf(file)) FailErrno(save, "set the save's damaged log aside");
    return aside;
}

void SaveLog::Remove(const fs::path& save)
{
    // Once its records are in the save, and before anything writes again: a
    // log that came back after a power loss would be replayed over newer play.
    if (::unlink(PathOf(save).c_str()) != 0 && errno != ENOENT) FailErrno(save, "remove the save's old log");
    if (!sqlite::SyncFolderOf(save)) FailErrno(save, "remove the save's old log");
}

}  // namespace encore

/*
 * Turns save entries into a JSON text and back, and moves such a text to and from disk. The writer
 * lays the text out by hand, one entry per line, and leaves only the quoting of strings to the
 * JSON library. The parser works from the whole to the parts: nesting, syntax, format name,
 * version, header members, then the entries in turn, and it stops at the first fault with a
 * DocumentError. The file functions deal in bytes and know nothing of JSON, so a caller reads a
 * file first and then hands its text to the parser.
 */
#include "platform/save/SaveDocument.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace encore {

namespace {

using nlohmann::json;

// The writer and the parser share these two spellings; a changed one would make the parser refuse
// documents written before.
constexpr std::string_view kInteger = "integer";
constexpr std::string_view kText = "text";

// A JSON string; throws json::type_error for bytes that are not UTF-8
// (a document must hold what the save holds, never a replacement).
std::string StrictlyQuoted(std::string_view text)
{
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::strict);
}

// A string for a message, whatever bytes it holds.
std::string Shown(std::string_view text)
{
    return OneLine(Quoted(text));
}

// Worded to follow "is" in a message. Signed and unsigned integers both fall to the default.
std::string KindOfJson(const json& value)
{
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "text";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::number_float:
            return "a number with a fraction";
        default:
            return "a number";
    }
}

// Checks parsed values and puts the document's name in front of each fault. The name is kept as a
// view, so its text must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view name) : name_(name) {}

    // Callers depend on this not returning: after a failed check they use the value without a
    // second test, and Integer ends on such a call with no return of its own.
    [[noreturn]] void Fault(std::string_view what) const
    {
        throw DocumentError(fmt::format("{}: {}", OneLine(name_), what));
    }

    // Finds a required member, checks its type and returns a reference into `object`. `where` is a
    // prefix that brings its own trailing space and is empty at the root, which gives messages
    // such as: entry 2 of "keys" has no "key".
    const json& Member(const json& object, std::string_view member, json::value_t type,
                       std::string_view where) const
    {
        const auto found = object.find(member);
        if (found == object.end()) Fault(fmt::format("{}has no \"{}\"", where, member));
        // The library stores a parsed 1 as unsigned and -1 as signed, so comparing the type alone
        // would refuse 1 here; is_number_integer accepts both.
        const bool integerWanted = type == json::value_t::number_integer;
        const bool matches = integerWanted ? found->is_number_integer() : found->type() == type;
        if (!matches) {
            // Only the types this file asks for have a wording; asking Member for another type
            // needs one added here.
            const std::string_view wanted = type == json::value_t::string  ? "text"
                                            : type == json::value_t::array ? "a list"
                                                                           : "an integer";
            Fault(fmt::format("{}\"{}\" is {}, not {}", where, member, KindOfJson(*found), wanted));
        }
        return *found;
    }

    // Narrows by the form in which the library stored the number: unsigned, signed, then floating.
    // 2147483647 passes, while 2147483648 is reported as outside 32 bits.
    int32_t Integer(const json& value, std::string_view where) const
    {
        constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
        constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
        const std::string written = value.dump();
        // Has to come before the signed case, because is_number_integer is true for unsigned
        // values too: 18446744073709551615 read as int64_t would become -1 and pass the range
        // check.
        if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() > static_cast<uint64_t>(kHigh))
                Fault(fmt::format("{}{} is outside 32 bits", where, written));
            return static_cast<int32_t>(value.get<uint64_t>());
        }
        if (value.is_number_integer()) {
            const int64_t number = value.get<int64_t>();
            if (number < kLow || number > kHigh)
                Fault(fmt::format("{}{} is outside 32 bits", where, written));
            return static_cast<int32_t>(number);
        }
        // No floating value is accepted; this only picks the message. An integer too long for 64
        // bits is parsed as a double, so 99999999999999999999 is reported as outside 32 bits,
        // while 1.5 and also 2.0 are reported as not an integer.
        if (value.is_number_float()) {
            const double number = value.get<double>();
            if (std::isfinite(number) && std::trunc(number) == number && (number < kLow || number > kHigh))
                Fault(fmt::format("{}{} is outside 32 bits", where, written));
            Fault(fmt::format("{}{} is not an integer", where, written));
        }
        Fault(fmt::format("{}the value is {}, not an integer", where, KindOfJson(value)));
    }

private:
    std::string_view name_;
};

}  // namespace

std::string UtcStamp(WallTime instant)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// The order of the entries is the map's, so the same entries, version and time give the same text.
std::string WriteSaveDocument(const SaveEntries& entries, std::string_view gameVersion, WallTime exportedAt)
{
    std::string text = "{\n";
    text += fmt::format("  \"format\": {},\n", StrictlyQuoted(kSaveFormatName));
    text += fmt::format("  \"formatVersion\": {},\n", kSaveFormatVersion);
    text += fmt::format("  \"gameVersion\": {},\n", StrictlyQuoted(gameVersion));
    text += fmt::format("  \"exportedAt\": {},\n", StrictlyQuoted(UtcStamp(exportedAt)));
    text += "  \"keys\": [";
    bool first = true;
    for (const auto& [key, value] : entries) {
        std::string line;
        try {
            if (const int32_t* const number = std::get_if<int32_t>(&value)) {
                // Doubled braces are fmt's way to write a single one. An integer goes in without
                // quotes: {"key": "gold", "kind": "integer", "value": 5}.
                line = fmt::format("{{\"key\": {}, \"kind\": \"{}\", \"value\": {}}}", StrictlyQuoted(key),
                                   kInteger, *number);
            } else {
                line = fmt::format("{{\"key\": {}, \"kind\": \"{}\", \"value\": {}}}", StrictlyQuoted(key),
                                   kText, StrictlyQuoted(std::get<std::string>(value)));
            }
        } catch (const json::type_error&) {
            // Reached for bad bytes in the key as well as in the value, which is why the key is
            // printed through Shown and not StrictlyQuoted; that would throw again.
            throw DocumentError(
                fmt::format("key {}: its text is not UTF-8, which the document cannot hold", Shown(key)));
        }
        // The separator goes before an entry, so no comma follows the last one, which JSON would
        // not allow.
        text += first ? "\n    " : ",\n    ";
        text += line;
        first = false;
    }
    // With no entries the list closes on its own line as "keys": [].
    text += first ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

namespace {

// How deep the lists and objects of a text go, strings skipped, counted no
// further than past `limit`: the JSON library reads nesting by recursion,
// and a text nested deep enough would overflow the stack.
size_t NestingBeyond(std::string_view text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string, so a bracket after it still counts as text.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Stops at the first bracket past the limit: with a limit of 64, the 65th open one
            // returns 65 and the rest of the text is not scanned.
            if (++depth > limit) return depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket leaves the depth at 0. Letting it wrap would turn a lone "]"
            // into a huge depth, reported as deep nesting and not as bad JSON.
            --depth;
        }
    }
    // Here the limit was never passed, so the result is the number of brackets still open, 0 for a
    // balanced text, and not the deepest level seen.
    return depth;
}

}  // namespace

SaveDocument ParseSaveDocument(std::string_view text, std::string_view name)
{
    const Reader reader(name);
    if (NestingBeyond(text, kDeepestSaveDocument) > kDeepestSaveDocument)
        reader.Fault(fmt::format("not an Encore save (nested deeper than {} levels)", kDeepestSaveDocument));
    json root;
    // Both specific exceptions derive from json::exception, so the general handler has to stay
    // last.
    try {
        root = json::parse(text);
    } catch (const json::parse_error& error) {
        std::string why = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." without its tag
        if (const size_t tag = why.find("] ");
            why.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
            why.erase(0, tag + 2);
        reader.Fault(fmt::format("not JSON ({})", OneLine(why)));
    } catch (const json::out_of_range& error) {
        // A number beyond what a double holds, such as 1e400.
        std::string why = error.what();
        if (const size_t tag = why.find("] "); tag != std::string::npos) why.erase(0, tag + 2);
        reader.Fault(fmt::format("holds a number too large to read ({})", OneLine(why)));
    } catch (const json::exception& error) {
        reader.Fault(fmt::format("cannot be read ({})", OneLine(error.what())));
    }
    if (!root.is_object())
        reader.Fault(fmt::format("not an Encore save (the document is {})", KindOfJson(root)));
    // The format name is judged before the version, so JSON from another program is called no save
    // at all and not a save of the wrong version.
    const auto format = root.find("format");
    if (format == root.end()) reader.Fault("not an Encore save (it has no \"format\")");
    // The message uses dump() because the member may be of any type; a format of 7 is shown as 7.
    if (!format->is_string() || format->get<std::string>() != kSaveFormatName)
        reader.Fault(fmt::format("not an Encore save (its format is {}, not \"{}\")", OneLine(format->dump()),
                                 kSaveFormatName));
    const json& version = reader.Member(root, "formatVersion", json::value_t::number_integer, "");
    // Compared in 64 bits, since Member has checked only that it is an integer; cut to 32 bits,
    // 4294967297 would look like version 1.
    if (version.get<int64_t>() != kSaveFormatVersion)
        reader.Fault(fmt::format("format version {} is not one this Encore reads (it reads {})",
                                 version.dump(), kSaveFormatVersion));

    SaveDocument document;
    // Only the members asked for are looked at; extra ones, here or in an entry, are ignored.
    document.gameVersion = reader.Member(root, "gameVersion", json::value_t::string, "").get<std::string>();
    document.exportedAt = reader.Member(root, "exportedAt", json::value_t::string, "").get<std::string>();
    const json& keys = reader.Member(root, "keys", json::value_t::array, "");
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& entry = keys[i];
        // Messages name an entry by its place, counted from 1, until its key has been read, and by
        // the key from then on.
        const std::string position = fmt::format("entry {} of \"keys\" ", i + 1);
        if (!entry.is_object())
            reader.Fault(fmt::format("{}is {}, not an object", position, KindOfJson(entry)));
        const std::string key =
            reader.Member(entry, "key", json::value_t::string, position).get<std::string>();
        const std::string where = fmt::format("key {}: ", Shown(key));
        const std::string kind =
            reader.Member(entry, "kind", json::value_t::string, where).get<std::string>();
        // Looked up without Member, which needs to know the type in advance; here the kind just
        // read decides it.
        const auto value = entry.find("value");
        if (value == entry.end()) reader.Fault(fmt::format("{}has no \"value\"", where));
        PrefValue read;
        if (kind == kInteger) {
            read = reader.Integer(*value, where);
        } else if (kind == kText) {
            if (!value->is_string())
                reader.Fault(fmt::format("{}the value is {}, not text", where, KindOfJson(*value)));
            read = value->get<std::string>();
        } else {
            reader.Fault(fmt::format("{}the kind {} is not \"integer\" or \"text\"", where, Shown(kind)));
        }
        // emplace keeps the first value and returns false for a repeated key. The JSON parser
        // cannot catch this, because the two keys sit in separate objects of the list.
        if (!document.entries.emplace(key, std::move(read)).second)
            reader.Fault(fmt::format("{}appears twice", where));
    }
    return document;
}

// A document of exactly 16777216 bytes passes; one byte more is refused.
void CheckDocumentSize(size_t bytes, std::string_view name)
{
    if (bytes <= kLargestSaveDocument) return;
    throw DocumentError(
        fmt::format("{}: too large for a save (over {} MiB)", name, kLargestSaveDocument / (1024 * 1024)));
}

// Takes "-" to mean standard input; a file with that very name can be given as "./-".
std::string ReadDocumentFile(const std::filesystem::path& file)
{
    const bool standardInput = file == "-";
    const std::string name = standardInput ? "standard input" : OneLine(file.string());
    const auto fail = [&](std::string_view what) { throw DocumentError(fmt::format("{}: {}", name, what)); };
    const int fd = standardInput ? 0 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) fail(fmt::format("cannot read it ({})", std::strerror(errno)));
    struct stat status {};
    // Opening a folder for reading succeeds, so it is caught here to give a plain message. A
    // failed fstat is no fault by itself; the read below decides.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        fail("it is a folder, not a save file");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before any byte arrived, so it is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Kept before close, which may overwrite errno.
            const int error = errno;
            if (!standardInput) ::close(fd);
            fail(fmt::format("cannot read it ({})", std::strerror(error)));
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
        // Counted as bytes arrive and not from the file's stated size, so an endless pipe is
        // stopped as well, at most one buffer past the limit. CheckDocumentSize tests the same
        // limit and so throws here; the loop must not go on with a closed descriptor.
        if (bytes.size() > kLargestSaveDocument) {
            if (!standardInput) ::close(fd);
            CheckDocumentSize(bytes.size(), name);
        }
    }
    if (!standardInput) ::close(fd);
    return bytes;
}

// The old file stays untouched until the rename, so an earlier failure leaves the previous
// document whole. A failure to sync the folder also throws, but by then the new document is
// already in place.
void WriteDocumentFile(const std::filesystem::path& file, std::string_view document)
{
    // Reads errno when called, so the branches that clean up first save it and put it back.
    const auto fail = [&](std::string_view doing) {
        throw DocumentError(
            fmt::format("{}: cannot {} ({})", OneLine(file.string()), doing, std::strerror(errno)));
    };
    // Placed in the same folder because rename cannot cross file systems. mkstemp replaces the X's
    // in this very string, which afterwards names the file to rename or remove.
    std::string temporary = file.string() + ".new-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) fail("write it");
    size_t written = 0;
    while (written < document.size()) {
        // write may take fewer bytes than offered: if 4 of 10 go through, the next round offers
        // the remaining 6.
        const ssize_t put = ::write(fd, document.data() + written, document.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            errno = error;
            fail("write it");
        }
        written += static_cast<size_t>(put);
    }
    // The contents must reach the disk before the rename; otherwise a power loss could leave the
    // final name on an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        fail("write it");
    }
    // Replaces an existing file in one step, so a reader opens either the old document or the new
    // one.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        fail("write it");
    }
    // The new name lasts through a power loss only once its folder is synced.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    // A bare file name has an empty parent path, which open would refuse, hence the "." chosen
    // above.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    if (!synced) fail("write it");
}

}  // namespace encore

/*
 * Turns what the game does into single lines of JSON and keeps them in memory, with a bounded
 * queue for testers and a separate buffer for the analytics file. Haptic, audio, log and analytics
 * calls each build a small object, pass it through Line and end in Record, which holds the size
 * limit. Analytics reporters write to the record they point at, if there is one; the file client
 * also buffers its own timestamped line, which reaches the disk only on Flush.
 */
#include "platform/services/Services.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>

namespace encore {

namespace {

// Insertion order keeps every line in the shape testers read.
using Json = nlohmann::ordered_json;

Json ParamsJson(const EventParams& params)
{
    // Starting from an explicit object makes empty parameters print as {} and not as null.
    Json object = Json::object();
    for (const auto& entry : params) {
        // Visiting the variant keeps each value's own JSON type, so a bool prints as true and an
        // integer without quotes.
        std::visit([&](const auto& v) { object[entry.first] = v; }, entry.second);
    }
    return object;
}

// Texts come from the scene and the player; bytes that are not UTF-8 are
// replaced rather than thrown on.
std::string Line(const Json& json)
{
    // An indent of -1 keeps the output on one line, and line breaks inside a text are escaped, so
    // one entry is one line.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string IsoUtcNow()
{
    const auto now = std::chrono::system_clock::now();
    // Rounding down, not towards zero, keeps the milliseconds within 0 to 999: 12.3456 s splits
    // into 12 and 345.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now - seconds).count();
    const std::time_t unixSeconds = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&unixSeconds, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

// Writes all of `text`; the count of bytes written, which is short of the
// whole only when errno says why.
size_t WriteAll(int fd, std::string_view text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 does not set errno, so one is supplied for the caller to
            // report.
            if (n == 0) errno = EIO;
            break;
        }
        written += static_cast<size_t>(n);
    }
    return written;
}

}  // namespace

// --- Random -------------------------------------------------------------------

Random::Random(uint32_t seed) : engine_(seed) {}

int32_t Random::Range(int32_t min, int32_t maxExclusive)
{
    // An empty range returns before the engine is used, so it does not advance the random
    // sequence.
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the -1: Range(0, 3) gives 0, 1 or 2. The check
    // above keeps the subtraction from overflowing.
    return std::uniform_int_distribution<int32_t>(min, maxExclusive - 1)(engine_);
}

// --- Event record ---------------------------------------------------------------

void EventLog::Analytics(std::string_view name, const EventParams& params)
{
    Json entry;
    entry["kind"] = "analytics";
    entry["name"] = name;
    entry["params"] = ParamsJson(params);
    Record(Line(entry));
}

void EventLog::Flush()
{
    // The inner pair starts with a string, so the library reads it as a key and its value:
    // {"kind":"flush"}.
    Record(Line(Json{{"kind", "flush"}}));
}

void EventLog::Haptic(std::string_view pulse)
{
    // A pulse comes with every income tick: its two lines are made once.
    const auto line = [](std::string_view name) {
        Json entry;
        entry["kind"] = "haptic";
        entry["pulse"] = name;
        return Line(entry);
    };
    static const std::string kPop = line("pop");
    static const std::string kSelection = line("selection");
    Record(pulse == "pop" ? kPop : pulse == "selection" ? kSelection : line(pulse));
}

void EventLog::Audio(std::string_view source, std::string_view action)
{
    Json entry;
    entry["kind"] = "audio";
    entry["source"] = source;
    entry["action"] = action;
    Record(Line(entry));
}

void EventLog::Log(std::string_view text)
{
    Json entry;
    entry["kind"] = "log";
    entry["text"] = text;
    Record(Line(entry));
}

void EventLog::Record(std::string entry)
{
    // Making room before the push holds the queue at kKeptEvents: entry 10,001 pushes out the
    // first and raises dropped_ to 1.
    if (entries_.size() >= kKeptEvents) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(std::move(entry));
}

std::vector<std::string> EventLog::Take()
{
    // The strings are moved out, so the queue holds only emptied ones until it is reset below.
    std::vector<std::string> taken(std::make_move_iterator(entries_.begin()),
                                   std::make_move_iterator(entries_.end()));
    entries_ = {};
    dropped_ = 0;
    return taken;
}

// --- Diagnostic log ---------------------------------------------------------------

void Log::Write(std::string_view line)
{
    // A desktop session runs for hours: keep the recent lines only.
    if (lines_.size() >= kKeptLines * 2) lines_.erase(lines_.begin(), lines_.begin() + kKeptLines);
    // Once trimming has begun, the size runs from 1,001 to 2,000, so the costly erase at the front
    // happens once per 1,000 lines.
    lines_.emplace_back(line);
    events_.Log(line);
    if (verbose_) fmt::print(stderr, "{}\n", line);
}

// --- Haptics ----------------------------------------------------------------------

void RecordedHaptics::SelectionPulse()
{
    events_.Haptic("selection");
}

void RecordedHaptics::PopVibration()
{
    events_.Haptic("pop");
}

// --- Analytics --------------------------------------------------------------------

void NullReporter::Report(std::string_view event, const EventParams& params)
{
    if (EventLog* const events = record()) events->Analytics(event, params);
}

void NullReporter::Flush()
{
    if (EventLog* const events = record()) events->Flush();
}

FileAnalyticsClient::FileAnalyticsClient(std::filesystem::path file, EventLog& events)
    : AnalyticsReporter(&events), file_(std::move(file))
{
}

void FileAnalyticsClient::Report(std::string_view event, const EventParams& params)
{
    if (EventLog* const events = record()) events->Analytics(event, params);
    Json line;
    line["event"] = event;
    line["params"] = ParamsJson(params);
    // Stamped when the event is reported, so a late flush does not shift its time.
    line["time"] = IsoUtcNow();
    buffer_.push_back(Line(line) + '\n');
}

void FileAnalyticsClient::Flush()
{
    if (EventLog* const events = record()) events->Flush();
    // With nothing buffered the file is neither opened nor created, though the flush has been
    // recorded.
    if (buffer_.empty()) return;

    // O_APPEND puts each write at the end of the file, and 0600 lets only the owner read a newly
    // created one.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        fmt::print(stderr, "analytics: cannot open {}: {}\n", file_.string(), std::strerror(errno));
        return;  // kept for the next flush
    }
    size_t sent = 0;
    int error = 0;
    for (const std::string& entry : buffer_) {
        if (WriteAll(fd, entry) != entry.size()) {
            // Saved at once, because the close below may change errno.
            error = errno;
            break;
        }
        ++sent;
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    // Only entries written in full leave the buffer: if the third of five fails, sent is 2 and the
    // last three wait for the next flush.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(sent));
    if (error != 0) {
        fmt::print(stderr, "analytics: cannot write {}: {}\n", file_.string(), std::strerror(error));
    }
}

}  // namespace encore

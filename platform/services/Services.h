#pragma once

// Small services the game asks of the platform: the running platform,
// random numbers, haptics, analytics, the diagnostic log, and the record of
// what the game did that the headless driver reports as events.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace encore {

enum class RuntimePlatform { Android, Other };

// Random whole numbers; the upper bound is excluded.
class Random {
public:
    explicit Random(uint32_t seed);
    // min when maxExclusive <= min
    int32_t Range(int32_t min, int32_t maxExclusive);

private:
    std::mt19937 engine_;
};

// --- Event record -----------------------------------------------------------

using EventValue = std::variant<int64_t, double, bool, std::string>;
using EventParams = std::map<std::string, EventValue, std::less<>>;

// What the game did that a tester wants to see, in order. Each entry is one
// line of JSON text; the headless driver hands them out with `events`. Only
// the latest kKeptEvents are kept, so a game that runs for days without
// being asked holds no more; the older ones are counted as dropped.
class EventLog {
public:
    void Analytics(std::string_view name, const EventParams& params);
    void Flush();
    void Haptic(std::string_view pulse);                           // "selection" or "pop"
    void Audio(std::string_view source, std::string_view action);  // "play" or "pause"
    void Log(std::string_view text);

    // Everything kept since the last call, oldest first.
    std::vector<std::string> Take();
    // How many entries were dropped since the last Take(): read it first.
    uint64_t dropped() const { return dropped_; }
    static constexpr size_t kKeptEvents = 10'000;

private:
    void Record(std::string entry);

    std::deque<std::string> entries_;
    uint64_t dropped_ = 0;
};

// --- Diagnostic log ---------------------------------------------------------

class Log {
public:
    explicit Log(EventLog& events, bool verbose = false) : events_(events), verbose_(verbose) {}
    void Write(std::string_view line);
    // The latest lines, at least the last kKeptLines of them.
    const std::vector<std::string>& lines() const { return lines_; }
    static constexpr size_t kKeptLines = 1000;

private:
    EventLog& events_;
    bool verbose_;
    std::vector<std::string> lines_;
};

// --- Haptics ----------------------------------------------------------------

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void SelectionPulse() = 0;  // the lightest preset, used on Android
    virtual void PopVibration() = 0;    // a short pop, used elsewhere
};

// Records each pulse; the desktop has no motor to drive.
class RecordedHaptics final : public Haptics {
public:
    explicit RecordedHaptics(EventLog& events) : events_(events) {}
    void SelectionPulse() override;
    void PopVibration() override;

private:
    EventLog& events_;
};

// --- Analytics --------------------------------------------------------------

// A reporter may outlive the run it was made in (one client serves the
// whole process), while the record that testers read belongs to one run's
// engine: the reporter writes its calls to the record it is pointed at, and
// to none once that run has ended.
class AnalyticsReporter {
public:
    virtual ~AnalyticsReporter() = default;
    virtual void Report(std::string_view event, const EventParams& params) = 0;
    virtual void Flush() = 0;

    void RecordTo(EventLog* events) { record_ = events; }
    EventLog* record() const { return record_; }

protected:
    explicit AnalyticsReporter(EventLog* events) : record_(events) {}

private:
    EventLog* record_;
};

// Stands in on platforms without an analytics client: accepts every call and
// sends nothing. Calls are still recorded for testers.
class NullReporter final : public AnalyticsReporter {
public:
    explicit NullReporter(EventLog& events) : AnalyticsReporter(&events) {}
    void Report(std::string_view event, const EventParams& params) override;
    void Flush() override;
};

// Our Android client: buffers events and, on each flush, appends each one as
// a JSON line to a file (events.jsonl beside the save).
class FileAnalyticsClient final : public AnalyticsReporter {
public:
    FileAnalyticsClient(std::filesystem::path file, EventLog& events);
    void Report(std::string_view event, const EventParams& params) override;
    void Flush() override;

private:
    std::filesystem::path file_;
    std::vector<std::string> buffer_;
};

}  // namespace encore

#pragma once

// Wall clock, local time (TZ honoured, daylight saving included) and the
// 64-bit date value: bit 63 marks a local time, bits 61..0 count 100 ns ticks
// since 0001-01-01 00:00:00 UTC.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace encore {

using WallTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    WallTime Now() const override { return std::chrono::system_clock::now(); }
};

// Set by hand: the headless driver moves it with game time and `clock`.
class ManualClock final : public Clock {
public:
    explicit ManualClock(WallTime start) : now_(start) {}
    WallTime Now() const override { return now_; }
    void Set(WallTime now) { now_ = now; }

private:
    WallTime now_;
};

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;

struct LocalDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t ticks = 0;  // 100 ns ticks since 0001-01-01 00:00:00 local wall clock
};

// The local wall-clock time at this instant, in the TZ in force.
LocalDateTime ToLocal(WallTime instant);

// The date value of a local time, as the game saves it (negative: bit 63 set).
int64_t EncodeDateValue(WallTime instant);
// Local wall-clock ticks of a saved date value; nothing for values outside
// the representable dates (years 1 to 9999).
std::optional<int64_t> DecodeDateValue(int64_t value);
// Parses the decimal text of a date value; nothing when it is not one.
std::optional<int64_t> ParseDateValue(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS" as a local time; nothing when malformed.
std::optional<WallTime> ParseLocalTime(std::string_view text);

}  // namespace encore

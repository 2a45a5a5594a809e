#include "platform/services/Clock.h"

#include <charconv>
#include <ctime>
#include <limits>

namespace encore {

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;

constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999, the last representable moment.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

constexpr uint64_t kLocalBit = uint64_t{1} << 63;
constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil), exact for every year the game can meet.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

constexpr int64_t kDaysBeforeEpoch = -DaysFromCivil(1, 1, 1);
static_assert(kDaysBeforeEpoch * kTicksPerDay == kUnixEpochTicks);

constexpr bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int DaysInMonth(int year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The calendar and the weekdays repeat every 28 years from 1901 to 2099.
constexpr int64_t kTwentyEightYears = (28 * 365 + 7) * int64_t{86'400};

// The wall clock as localtime_r shows it, counted from 0001-01-01 local;
// `fraction` is the part of a second below `seconds`.
std::optional<LocalDateTime> LocalAt(int64_t seconds, int64_t fraction)
{
    // Where time_t is 32 bits (the web build), an instant outside its range
    // (before 1901 or after 2038) is looked up a number of 28-year steps
    // nearer 1970 for the local clock's offset from UTC alone; its date is
    // worked out here in 64 bits. Where time_t holds every instant, the
    // instant itself is looked up.
    constexpr int64_t kFirst = std::numeric_limits<std::time_t>::min();
    constexpr int64_t kLast = std::numeric_limits<std::time_t>::max();
    int64_t looked = seconds;
    if (looked > kLast) looked -= ((looked - kLast) / kTwentyEightYears + 1) * kTwentyEightYears;
    if (looked < kFirst) looked += ((kFirst - looked) / kTwentyEightYears + 1) * kTwentyEightYears;

    tzset();  // localtime_r need not notice a changed TZ on its own
    const auto lookedUp = static_cast<std::time_t>(looked);
    std::tm fields{};
    if (localtime_r(&lookedUp, &fields) == nullptr) return std::nullopt;

    LocalDateTime local;
    local.year = fields.tm_year + 1900;
    local.month = fields.tm_mon + 1;
    local.day = fields.tm_mday;
    local.hour = fields.tm_hour;
    local.minute = fields.tm_min;
    local.second = fields.tm_sec;
    int64_t days = DaysFromCivil(local.year, local.month, local.day) + kDaysBeforeEpoch;
    int64_t secondOfDay = int64_t{local.hour} * 3600 + local.minute * 60 + local.second;
    if (looked != seconds) {
        // The local clock's offset there, applied to the instant itself.
        const int64_t offset = (days - kDaysBeforeEpoch) * 86'400 + secondOfDay - looked;
        const int64_t localSeconds = seconds + offset;
        int64_t sinceEpochDays = localSeconds / 86'400;
        secondOfDay = localSeconds % 86'400;
        if (secondOfDay < 0) {
            secondOfDay += 86'400;
            sinceEpochDays -= 1;
        }
        const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{sinceEpochDays}}};
        local.year = static_cast<int>(date.year());
        local.month = static_cast<int>(static_cast<unsigned>(date.month()));
        local.day = static_cast<int>(static_cast<unsigned>(date.day()));
        local.hour = static_cast<int>(secondOfDay / 3600);
        local.minute = static_cast<int>(secondOfDay / 60 % 60);
        local.second = static_cast<int>(secondOfDay % 60);
        days = sinceEpochDays + kDaysBeforeEpoch;
    }
    local.ticks = days * kTicksPerDay + secondOfDay * kTicksPerSecond + fraction;
    return local;
}

// UTC ticks since 0001-01-01, split into Unix seconds and the rest.
std::optional<LocalDateTime> LocalAtUtcTicks(int64_t utcTicks)
{
    const int64_t sinceEpoch = utcTicks - kUnixEpochTicks;
    int64_t seconds = sinceEpoch / kTicksPerSecond;
    int64_t fraction = sinceEpoch % kTicksPerSecond;
    if (fraction < 0) {
        seconds -= 1;
        fraction += kTicksPerSecond;
    }
    return LocalAt(seconds, fraction);
}

int64_t UtcTicks(WallTime instant)
{
    return kUnixEpochTicks + std::chrono::floor<Ticks>(instant.time_since_epoch()).count();
}

int ReadDigits(std::string_view text, size_t from, size_t count, bool& ok)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') ok = false;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

LocalDateTime ToLocal(WallTime instant)
{
    // Every instant a WallTime holds lies well inside years 1 to 9999.
    if (auto local = LocalAtUtcTicks(UtcTicks(instant))) return *local;
    return {};
}

int64_t EncodeDateValue(WallTime instant)
{
    // The exact instant is kept, so a time in the repeated autumn hour reads
    // back as the same moment.
    return static_cast<int64_t>(kLocalBit | static_cast<uint64_t>(UtcTicks(instant)));
}

std::optional<int64_t> DecodeDateValue(int64_t value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    const int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if (ticks > kMaxTicks) return std::nullopt;
    if ((bits & kLocalBit) == 0) return ticks;

    const auto local = LocalAtUtcTicks(ticks);
    if (!local || local->ticks < 0 || local->ticks > kMaxTicks) return std::nullopt;
    return local->ticks;
}

std::optional<int64_t> ParseDateValue(std::string_view text)
{
    int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::optional<WallTime> ParseLocalTime(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    bool ok = true;
    const int year = ReadDigits(text, 0, 4, ok);
    const int month = ReadDigits(text, 5, 2, ok);
    const int day = ReadDigits(text, 8, 2, ok);
    const int hour = ReadDigits(text, 11, 2, ok);
    const int minute = ReadDigits(text, 14, 2, ok);
    const int second = ReadDigits(text, 17, 2, ok);
    if (!ok || year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }

    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    fields.tm_wday = -1;  // mktime sets it only when it succeeds
    tzset();
    const std::time_t unixSeconds = mktime(&fields);
    if (unixSeconds == static_cast<std::time_t>(-1) && fields.tm_wday == -1) return std::nullopt;

    // A WallTime counts nanoseconds in 64 bits: about 1678 to 2262.
    constexpr auto kFirst = std::chrono::ceil<std::chrono::seconds>(WallTime::min().time_since_epoch());
    constexpr auto kLast = std::chrono::floor<std::chrono::seconds>(WallTime::max().time_since_epoch());
    if (unixSeconds < kFirst.count() || unixSeconds > kLast.count()) return std::nullopt;
    return WallTime{std::chrono::seconds{unixSeconds}};
}

}  // namespace encore

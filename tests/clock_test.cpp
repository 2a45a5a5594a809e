/*
 * Checks the conversions between an instant (WallTime), the 64-bit date value kept as decimal text
 * in a save, and local time counted in ticks. A stamp travels through EncodeDateValue, text,
 * ParseDateValue and DecodeDateValue, and must end at the ticks that ToLocal gives for the same
 * instant. ParseLocalTime goes from a written local time back to an instant. The conversions take
 * no zone argument, so a ScopedTimeZone has to be alive before the calls whose result depends on
 * one.
 */
#include "platform/services/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "tests/support/ScopedTimeZone.h"

namespace encore {
namespace {

using test::ScopedTimeZone;

constexpr const char* kBerlin = "Europe/Berlin";
constexpr const char* kUtc = "UTC0";
// Ticks of 100 ns from 0001-01-01 to 1970-01-01: 719,162 days of 864,000,000,000 ticks each.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The last tick of 9999-12-31. One more is out of range, though the 62 bits below the two marks
// could hold it.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
constexpr int64_t kLocalBit = std::numeric_limits<int64_t>::min();  // bit 63 alone
// Decoding ignores this mark: with bit 63 clear, the ticks come back unshifted whether bit 62 is
// set or not.
constexpr int64_t kUtcKindBit = int64_t{1} << 62;

WallTime At(int64_t unixSeconds, int64_t nanoseconds = 0)
{
    return WallTime{std::chrono::seconds{unixSeconds} + std::chrono::nanoseconds{nanoseconds}};
}

// What the game does with a stamp: save its text at quit, read it at the next
// start, and count wall-clock minutes up to the local time of that start.
std::optional<int64_t> MinutesAway(WallTime left, WallTime back)
{
    const std::string stamp = std::to_string(EncodeDateValue(left));
    const auto value = ParseDateValue(stamp);
    if (!value) return std::nullopt;
    const auto then = DecodeDateValue(*value);
    if (!then) return std::nullopt;
    // Both sides are local ticks, so a change of offset in between counts as time away. The
    // division drops a started minute. The zone in force at this call serves both the decoding and
    // ToLocal.
    return (ToLocal(back).ticks - *then) / kTicksPerMinute;
}

// Tests that set a named zone use this fixture. The C library may quietly take an unknown zone
// name for UTC, so without the database they would fail with puzzling hour offsets. The fatal
// check in SetUp keeps the test body from running and says what is missing.
class ClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin"))
            << "the time zone database (Debian package tzdata) is not installed";
    }
};

TEST_F(ClockTest, EncodesUtcTicksWithTheLocalMark)
{
    const ScopedTimeZone zone(kBerlin);  // the value must not depend on the zone
    struct Case {
        WallTime instant;
        int64_t ticks;
    };
    // Fractions round down to a whole tick: 199 ns is one tick of 100 ns, and the remaining 99 ns
    // are lost.
    const Case cases[] = {
        {At(0), kUnixEpochTicks},
        {At(1'704'067'200), 638'396'640'000'000'000},         // 2024-01-01 00:00:00 UTC
        {At(-2, 500'000'000), kUnixEpochTicks - 15'000'000},  // 1.5 s before the epoch
        {At(0, 199), kUnixEpochTicks + 1},                    // below a tick is dropped
    };
    for (const Case& c : cases) {
        const int64_t value = EncodeDateValue(c.instant);
        // Bit 63 is the sign bit, so a marked value is negative as a signed number.
        EXPECT_LT(value, 0);
        EXPECT_EQ(value & kUtcKindBit, 0);
        EXPECT_EQ(value & ~kLocalBit, c.ticks);
    }
    // The text is the lowest int64 plus the ticks: -9223372036854775808 + 621355968000000000.
    EXPECT_EQ(std::to_string(EncodeDateValue(At(0))), "-8602016068854775808");
}

TEST_F(ClockTest, LocalTimeFollowsTheZoneIncludingDaylightSaving)
{
    struct Case {
        const char* zone;
        WallTime instant;
        LocalDateTime local;
    };
    // The second field rounds down while ticks keep the fraction: half a second before the epoch
    // reads 23:59:59, with ticks 5'000'000 below the epoch's. In the autumn night two instants
    // share the same fields and ticks, so local time alone cannot tell them apart.
    const Case cases[] = {
        {kUtc, At(0), {1970, 1, 1, 0, 0, 0, kUnixEpochTicks}},
        {kBerlin, At(0), {1970, 1, 1, 1, 0, 0, kUnixEpochTicks + 3600 * kTicksPerSecond}},
        {kUtc, At(-1, 500'000'000), {1969, 12, 31, 23, 59, 59, 621'355'967'995'000'000}},
        {kBerlin, At(-144'676'800, 250'000'000), {1965, 6, 1, 13, 0, 0, 619'909'236'002'500'000}},
        // The spring-forward night: 01:59:59 is followed by 03:00:00.
        {kBerlin, At(1'711'846'799), {2024, 3, 31, 1, 59, 59, 638'474'471'990'000'000}},
        {kBerlin, At(1'711'846'800), {2024, 3, 31, 3, 0, 0, 638'474'508'000'000'000}},
        // The autumn night: 02:30 comes twice, an hour apart.
        {kBerlin, At(1'729'989'000), {2024, 10, 27, 2, 30, 0, 638'655'930'000'000'000}},
        {kBerlin, At(1'729'992'600), {2024, 10, 27, 2, 30, 0, 638'655'930'000'000'000}},
    };
    for (const Case& c : cases) {
        const ScopedTimeZone zone(c.zone);
        const LocalDateTime local = ToLocal(c.instant);
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.instant.time_since_epoch().count());
        EXPECT_EQ(local.year, c.local.year);
        EXPECT_EQ(local.month, c.local.month);
        EXPECT_EQ(local.day, c.local.day);
        EXPECT_EQ(local.hour, c.local.hour);
        EXPECT_EQ(local.minute, c.local.minute);
        EXPECT_EQ(local.second, c.local.second);
        EXPECT_EQ(local.ticks, c.local.ticks);
    }
}

// The comparison is with the local ticks and not the instant, because local ticks are what
// decoding returns.
TEST_F(ClockTest, SavedTextReadsBackAsTheSameLocalTime)
{
    const WallTime instants[] = {
        At(0),
        At(-144'676'800, 250'000'000),  // 1965, with a fraction of a second
        At(-9'000'000'000),             // 1684, before the zone had daylight saving
        At(1'729'989'000),              // both 02:30 of the autumn night
        At(1'729'992'600),
        At(9'223'372'036, 854'775'807),  // the last instant a WallTime holds (2262)
        std::chrono::system_clock::now(),
    };
    // The zones cover offsets east and west of UTC, none at all, and Lord Howe's daylight saving
    // shift of half an hour.
    for (const char* name : {kBerlin, kUtc, "America/New_York", "Australia/Lord_Howe"}) {
        const ScopedTimeZone zone(name);
        for (const WallTime instant : instants) {
            SCOPED_TRACE(testing::Message() << name << " " << instant.time_since_epoch().count());
            const std::string text = std::to_string(EncodeDateValue(instant));
            ASSERT_EQ(text.front(), '-');
            const auto value = ParseDateValue(text);
            ASSERT_TRUE(value);
            // An empty optional never equals a number, so a value that fails to decode fails here
            // too.
            EXPECT_EQ(DecodeDateValue(*value), ToLocal(instant).ticks);
        }
    }
}

TEST_F(ClockTest, AbsenceOverDaylightSavingCountsWallClockMinutes)
{
    const ScopedTimeZone zone(kBerlin);
    struct Case {
        const char* night;
        WallTime left, back;
        int64_t realMinutes, wallClockMinutes;
    };
    // In the first case 39'600 s pass, which is 660 minutes. The offset grows from one hour to
    // two, so the local ticks differ by 660 + 60 = 720 minutes.
    const Case cases[] = {
        // 22:00 CET to 10:00 CEST: 11 hours pass, the clock shows 12.
        {"spring forward", At(1'711'832'400), At(1'711'872'000), 660, 720},
        // 22:00 CEST to 10:00 CET: 13 hours pass, the clock shows 12.
        {"fall back", At(1'729'972'800), At(1'730'019'600), 780, 720},
        // Within the repeated hour the clock stands still.
        {"repeated hour", At(1'729'989'000), At(1'729'992'600), 60, 0},
        // 10:00 to 10:00 on a day without a change.
        {"plain day", At(1'718'265'600), At(1'718'352'000), 1440, 1440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.night);
        // Checks the table itself: the two instants really are that far apart, so a wrong constant
        // cannot pass for a clock error.
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::minutes>(c.back - c.left).count(), c.realMinutes);
        EXPECT_EQ(MinutesAway(c.left, c.back), c.wallClockMinutes);
    }
}

TEST_F(ClockTest, DecodesEveryKindOfValueInRangeAndNothingOutside)
{
    struct Case {
        const char* zone;
        int64_t value;
        std::optional<int64_t> localTicks;
    };
    // With bit 63 set the range is checked on the local result as well as on the UTC ticks. Tick 0
    // is valid in UTC, but New York's offset takes it below zero; the last tick is valid in UTC,
    // but Berlin's extra hour takes it past the end. The value -1 has every bit set, so its tick
    // part is far above kMaxTicks.
    const Case cases[] = {
        // Bit 63 clear: the ticks are a local count already, whatever the zone.
        {kBerlin, 0, 0},
        {kBerlin, 638'396'640'000'000'000, 638'396'640'000'000'000},
        {kBerlin, kMaxTicks, kMaxTicks},
        {kBerlin, kUtcKindBit | 638'396'640'000'000'000, 638'396'640'000'000'000},
        {kBerlin, kMaxTicks + 1, std::nullopt},
        {kBerlin, kUtcKindBit - 1, std::nullopt},
        {kBerlin, std::numeric_limits<int64_t>::max(), std::nullopt},
        // Bit 63 set: UTC ticks, shown with the offset of that instant.
        {kBerlin, kLocalBit | 638'396'640'000'000'000, 638'396'640'000'000'000 + 3600 * kTicksPerSecond},
        {kUtc, kLocalBit | kMaxTicks, kMaxTicks},
        {kUtc, kLocalBit, 0},
        {kBerlin, kLocalBit, 3208 * kTicksPerSecond},    // Berlin's local mean time, +0:53:28
        {"America/New_York", kLocalBit, std::nullopt},   // before 0001-01-01 local
        {kBerlin, kLocalBit | kMaxTicks, std::nullopt},  // after 9999-12-31 local
        {kUtc, kLocalBit | (kMaxTicks + 1), std::nullopt},
        {kUtc, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        const ScopedTimeZone zone(c.zone);
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.value);
        EXPECT_EQ(DecodeDateValue(c.value), c.localTicks);
    }
}

// Needs no zone and so no fixture: this step only turns text into a number and leaves the range of
// the ticks to DecodeDateValue.
TEST(ParseDateValue, TakesOnlyStrictDecimalText)
{
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // The whole int64 range is accepted and the first number beyond either end is refused, not
    // clamped. Leading zeros are allowed; a plus sign or a space is not.
    const Case cases[] = {
        {"0", 0},
        {"-8602016068854775808", -8'602'016'068'854'775'808},
        {"638396640000000000", 638'396'640'000'000'000},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"007", 7},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+1", std::nullopt},
        {"--1", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"1e5", std::nullopt},
        {"0x10", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDateValue(c.text), c.value) << '"' << c.text << '"';
    }
    // A stray byte after the digits, as a damaged save might hold.
    EXPECT_EQ(ParseDateValue(std::string_view("123\0", 4)), std::nullopt);
}

TEST_F(ClockTest, ParsesLocalTimeInTheZoneInForce)
{
    struct Case {
        const char* zone;
        const char* text;
        int64_t unixSeconds;
    };
    // Berlin is one hour ahead in winter and two in summer, so 22:00 on the 30th is 21:00 UTC and
    // 10:00 on the 31st is 08:00 UTC. These are the two ends of the "spring forward" absence
    // above.
    const Case cases[] = {
        {kBerlin, "2024-03-30T22:00:00", 1'711'832'400},  // winter time
        {kBerlin, "2024-03-31T10:00:00", 1'711'872'000},  // summer time
        {kBerlin, "1965-06-01T13:00:00", -144'676'800},
        {kUtc, "2024-02-29T12:00:00", 1'709'208'000},
        {kUtc, "1969-12-31T23:59:59", -1},  // the value mktime also uses for failure
        {kUtc, "1970-01-01T00:00:00", 0},
    };
    for (const Case& c : cases) {
        const ScopedTimeZone zone(c.zone);
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.text);
        const auto instant = ParseLocalTime(c.text);
        // Failure shows as an empty optional, which leaves -1 free to be a real result.
        ASSERT_TRUE(instant);
        EXPECT_EQ(*instant, At(c.unixSeconds));
    }
}

TEST_F(ClockTest, RejectsMalformedOrOutOfRangeLocalTime)
{
    const ScopedTimeZone zone(kBerlin);
    // Several entries keep the right length and break one rule, such as a sign where a digit
    // belongs. The impossible dates matter because mktime would accept them and roll over, turning
    // April 31 into May 1. 1900 was no leap year, being divisible by 100 but not by 400.
    const char* const cases[] = {
        "",
        "2024-03-30",
        "2024-03-30 22:00:00",
        "2024-03-30T22:00:00Z",
        "2024-03-30T22:00",
        "2024-3-30T22:00:00",
        "2024-03-30T22:00:0x",
        "2024-03-30T-2:00:00",
        "+024-03-30T22:00:00",
        "2024/03/30T22:00:00",
        " 2024-03-30T22:00:00",
        "0000-01-01T00:00:00",
        "2024-00-10T00:00:00",
        "2024-13-10T00:00:00",
        "2024-01-00T00:00:00",
        "2024-01-32T00:00:00",
        "2024-04-31T00:00:00",
        "2023-02-29T00:00:00",
        "1900-02-29T00:00:00",
        "2024-01-01T24:00:00",
        "2024-01-01T00:60:00",
        "2024-01-01T00:00:60",
        "1600-01-01T00:00:00",  // before the first instant a WallTime holds
        "9999-12-31T23:59:59",  // after the last
    };
    for (const char* text : cases) {
        EXPECT_EQ(ParseLocalTime(text), std::nullopt) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace encore

/*
 * Tells what kind of value a saved key holds and condenses a set of saved entries into the facts a
 * player recognises. The summary reads through two small helpers that answer a fallback both for
 * an absent key and for a value of the other kind, so a partial save still fills every plain
 * field. Only the leave time is decoded further, from text to a date value to ticks to calendar
 * fields, and it stays empty if either decoding step fails. Nothing here keeps state or changes
 * the entries.
 */
#include "core/SavedKeys.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <utility>

namespace encore {

namespace {

// The size is written out by hand. A row too many does not compile, but a row too few leaves an
// entry with an empty name and kind Integer, which an empty key would then match.
constexpr std::array<std::pair<std::string_view, SavedKind>, 23> kFixedKeys = {{
    {"CurrentLevel", SavedKind::Integer},
    {"TotalTargetFansPerLevelArrieved", SavedKind::Integer},
    {"QuestionNumber", SavedKind::Integer},
    {"popupIndex", SavedKind::Integer},
    {"IsPopUpWindowShow", SavedKind::Text},
    {"BandName", SavedKind::Text},
    {"OfflineTimer", SavedKind::Text},
    {"CurrentScene", SavedKind::Text},
    {"Vibration", SavedKind::Text},
    {"IsSoundOn", SavedKind::Text},
    {"IsMusicOn", SavedKind::Text},
    {"TotalCoins", SavedKind::Integer},
    {"Coins", SavedKind::Integer},
    {"TotalFans", SavedKind::Integer},
    {"FansCounter", SavedKind::Integer},
    {"TicketPrice", SavedKind::Integer},
    {"TotalSponser", SavedKind::Integer},
    {"AFKincome", SavedKind::Integer},
    {"TotalNumbersOfFansShow", SavedKind::Integer},
    {"IsGuitaristOn", SavedKind::Text},
    {"IsBaseGuitaristOn", SavedKind::Text},
    {"IsDrummerOn", SavedKind::Text},
    {"firsttimeInstallProject", SavedKind::Text},
}};

// A shop item's keys: its name followed by one of these.
constexpr std::array<std::pair<std::string_view, SavedKind>, 4> kItemSuffixes = {{
    {"IsModelBuyed", SavedKind::Text},
    {"LevelNumberModel", SavedKind::Integer},
    {"CanFurtherUpgradeModel", SavedKind::Text},
    {"PaidStartingPrice", SavedKind::Text},
}};

int32_t IntegerOr(const SaveEntries& entries, std::string_view key, int32_t fallback)
{
    const auto found = entries.find(key);
    if (found == entries.end()) return fallback;
    // get_if gives null for a value of the other kind where std::get would throw, so a key saved
    // as text reads as the fallback here.
    const int32_t* const number = std::get_if<int32_t>(&found->second);
    return number != nullptr ? *number : fallback;
}

std::string TextOr(const SaveEntries& entries, std::string_view key, std::string_view fallback)
{
    const auto found = entries.find(key);
    if (found == entries.end()) return std::string(fallback);
    const std::string* const text = std::get_if<std::string>(&found->second);
    return text != nullptr ? *text : std::string(fallback);
}

std::optional<LocalDateTime> LocalTimeOfDateValue(std::string_view text)
{
    const std::optional<int64_t> value = ParseDateValue(text);
    const std::optional<int64_t> ticks = value ? DecodeDateValue(*value) : std::nullopt;
    if (!ticks) return std::nullopt;
    constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
    using namespace std::chrono;
    // Tick 0 is midnight on 1 January of year 1. Ticks worth 36 hours give one whole day, so 2
    // January, and leave 43200 seconds, which is 12:00.
    const sys_days day = sys_days{year{1} / January / 1} + days{*ticks / kTicksPerDay};
    const year_month_day date{day};
    const int64_t secondOfDay = (*ticks % kTicksPerDay) / kTicksPerSecond;
    LocalDateTime when;
    when.year = static_cast<int>(date.year());
    when.month = static_cast<int>(static_cast<unsigned>(date.month()));
    when.day = static_cast<int>(static_cast<unsigned>(date.day()));
    when.hour = static_cast<int>(secondOfDay / 3600);
    when.minute = static_cast<int>(secondOfDay / 60 % 60);
    when.second = static_cast<int>(secondOfDay % 60);
    // The clock fields drop fractions of a second; the full tick count is kept beside them.
    when.ticks = *ticks;
    return when;
}

}  // namespace

std::optional<SavedKind> SavedKindOf(std::string_view key)
{
    for (const auto& [name, kind] : kFixedKeys)
        if (key == name) return kind;
    // The key must be longer than the suffix, so "LevelNumberModel" alone, with no item name
    // before it, has no kind.
    for (const auto& [suffix, kind] : kItemSuffixes)
        if (key.size() > suffix.size() && key.ends_with(suffix)) return kind;
    return std::nullopt;
}

SavedGameSummary SummaryOf(const SaveEntries& entries)
{
    SavedGameSummary summary;
    summary.band = TextOr(entries, "BandName", "DORE STAR");
    // Levels are saved from 0 and shown from 1. Widening before the addition keeps the largest
    // 32-bit level from overflowing.
    summary.level = int64_t{IntegerOr(entries, "CurrentLevel", 0)} + 1;
    summary.coins = IntegerOr(entries, "TotalCoins", 0);
    summary.fans = IntegerOr(entries, "TotalFans", 0);
    summary.venue = TextOr(entries, "CurrentScene", "Scene_1");
    summary.lastPlayed = LocalTimeOfDateValue(TextOr(entries, "OfflineTimer", ""));
    return summary;
}

std::string SpokenDate(const LocalDateTime& when)
{
    static constexpr std::array<std::string_view, 12> kMonths = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    // The month must be 1 to 12, as it indexes the table unchecked. Hour and minute are padded, so
    // five past nine reads 09:05.
    return fmt::format("{} {} {}, {:02}:{:02}", when.day, kMonths[static_cast<size_t>(when.month - 1)],
                       when.year, when.hour, when.minute);
}

}  // namespace encore

#pragma once

// What the balance report's scripted player saw over a game: the series of
// every game minute and the marks of what it bought, unlocked and took.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Report.h"

namespace encore {

// One game minute. Counters are what the save held at the minute's end;
// earnings are what came in during the minute, by where they came from.
struct ReportMinute {
    int32_t minute = 0;  // 1 for the first minute of play
    int64_t coins = 0;
    int64_t fans = 0;
    int32_t level = 0;      // as the player counts it, from 1
    int64_t income = 0;     // the income tick's awards
    int64_t taps = 0;       // tap awards
    int64_t tickets = 0;    // fans' tickets on the fan tick
    int64_t rewards = 0;    // level-ups, offers and the reward for time away
    int64_t purchases = 0;  // spent in the shops
};

struct ReportPurchase {
    double seconds = 0;  // game time
    std::string shop;    // "Band", "Gear" or "Stage"
    std::string item;
    std::string action;      // "bought" or "upgraded"
    int64_t price = 0;       // what the coin total lost
    int32_t levelAfter = 0;  // the item's level afterwards (0 for a decoration)
};

struct ReportVenue {
    double seconds = 0;
    std::string venue;
};

struct ReportLevel {
    int32_t level = 0;           // as the player counts it
    double reached = 0;          // game seconds
    std::optional<double> left;  // when the next level was reached
};

struct ReportOffers {
    int32_t came = 0;   // quizzes and rings that appeared
    int32_t taken = 0;  // rewards collected from them
    int32_t quizzes = 0;
    int32_t answeredRight = 0;
};

struct ReportWelcomeBack {
    int32_t minutesAway = 0;
    std::optional<int64_t> reward;  // none: no welcome-back window came
};

struct ReportData {
    ReportOptions options;
    std::vector<ReportMinute> minutes;
    std::vector<ReportPurchase> purchases;
    std::vector<ReportVenue> venues;
    std::vector<ReportLevel> levels;
    ReportOffers offers;
    std::vector<ReportWelcomeBack> welcomeBack;
    std::string bandName;
};

// The fault that stops a report: one line, exit status 1.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The temporary folder ($TMPDIR, else /tmp). Throws ReportError when it is
// not a folder.
std::filesystem::path ReportTemporaryFolder();

// Plays options.hours of game time on a new save in a temporary folder
// (removed afterwards) and returns what happened. Throws ReportError.
ReportData PlayReport(const ReportOptions& options);

}  // namespace encore

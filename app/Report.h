#pragma once

// The balance report: a scripted player plays the scene on the virtual clock
// through the headless driver, and what happened is written as one
// self-contained HTML page (and optionally a CSV of the same series).

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/services/Clock.h"

namespace encore {

enum class ReportPlayer {
    Passive,  // never taps or buys; takes every offer, answers every quiz right
    Buyer,    // the passive player, and buys the cheapest affordable item
    Tapper,   // the buyer, tapping five times a second on the main screen
};

struct ReportOptions {
    std::filesystem::path scene;
    std::filesystem::path assets;
    double hours = 24;
    ReportPlayer player = ReportPlayer::Buyer;
    uint32_t seed = 0;
    WallTime clock;                // the wall clock when play begins
    std::filesystem::path out;     // the page
    std::filesystem::path csv;     // empty: no CSV
    std::filesystem::path script;  // empty: the driver script is not kept
    std::filesystem::path charts;  // empty: the charts are only on the page
};

std::string_view ReportPlayerName(ReportPlayer player);

// Plays and writes; returns the exit status (0, or 1 with one line on
// standard error when the scene does not load or a file cannot be written).
int RunReport(const ReportOptions& options);

}  // namespace encore

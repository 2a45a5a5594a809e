#pragma once

// What the game knows of its saved keys outside its controllers: the kind
// each fixed key and each per-item suffix holds, and a summary of a saved
// game that a player reads (for the save tools and the import window).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/save/Store.h"
#include "platform/services/Clock.h"

namespace encore {

enum class SavedKind { Integer, Text };

// The kind the game reads a key as; nothing for a key it does not fix (the
// upgrade bars, named by an item and a level, and keys of other scenes).
std::optional<SavedKind> SavedKindOf(std::string_view key);

struct SavedGameSummary {
    std::string band;
    int64_t level = 1;  // as shown to the player
    int32_t coins = 0;
    int32_t fans = 0;
    std::string venue;  // the saved "Scene_N"
    // The local time of the last leave; nothing before the first start.
    std::optional<LocalDateTime> lastPlayed;
};

SavedGameSummary SummaryOf(const SaveEntries& entries);

// "24 December 2026, 18:30".
std::string SpokenDate(const LocalDateTime& when);

}  // namespace encore

// The rank window: five ranks by displayed level, a new one every five
// levels, each shown with the next rank beside it.

#include <algorithm>
#include <array>

#include "common/Saturating.h"
#include "common/SceneEdits.h"
#include "core/GameManager.h"

namespace encore {

namespace {

constexpr std::array<const char*, 6> kRankNames = {"BEGINNER",     "TRAINEE", "MASTER",
                                                   "PROFESSIONAL", "HERO",    "LEGEND"};
constexpr int32_t kLevelsPerRank = 5;

}  // namespace

void GameManager::OpenRankWindow()
{
    SetIsPopUpWindowShow("Yes");

    const int32_t displayedLevel = SaturatingAdd(CurrentLevel(), 1);
    const int32_t rank = std::clamp(displayedLevel / kLevelsPerRank, 0, 4);
    if (RankBar != nullptr) RankBar->fill = static_cast<float>(rank) * 0.25f;
    SetText(textRank, kRankNames[rank]);
    SetText(textRankBarMin, kRankNames[rank]);
    SetText(textRankBarMax, kRankNames[rank + 1]);

    // The level numbers keep moving past the last rank; 64 bits so that they
    // cannot wrap at the top level.
    const int64_t step = displayedLevel / kLevelsPerRank;
    SetText(textRankNumberMin, std::to_string(step * kLevelsPerRank));
    SetText(textRankNumberMax, std::to_string(step * kLevelsPerRank + kLevelsPerRank));

    ButtonSoundPlay();
    Vibrate();
}

}  // namespace encore

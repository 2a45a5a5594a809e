// The reward for time away, measured in local wall-clock minutes from the
// leave time saved at the last quit.

#include "core/WelcomeBack.h"

#include <algorithm>
#include <limits>

#include "common/AmountText.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"

namespace encore {

namespace {

constexpr int32_t kMinutesBeforeReward = 60;
constexpr int32_t kFlatRewardUpTo = 3600;  // minutes
constexpr int32_t kFlatReward = 500;

}  // namespace

int32_t WelcomeBackAmount(int32_t minutesAway, int32_t bonus)
{
    if (minutesAway <= kMinutesBeforeReward) return 0;
    // In 64 bits: a thousand coins per minute overflows 32 bits after about
    // four years away.
    const int64_t base = minutesAway <= kFlatRewardUpTo ? kFlatReward : int64_t{minutesAway} * 1000 / 3600;
    return static_cast<int32_t>(std::min<int64_t>(base + bonus, std::numeric_limits<int32_t>::max()));
}

void GameManager::welcomeBackReward()
{
    currentDate = ToLocal(engine().clock().Now());

    const std::optional<int64_t> stamp = ParseDateValue(OfflineTimer());
    if (!stamp) return;
    const std::optional<int64_t> leftAt = DecodeDateValue(*stamp);
    if (!leftAt) return;

    const int64_t minutes = (currentDate.ticks - *leftAt) / kTicksPerMinute;
    const auto minutesAway = static_cast<int32_t>(std::clamp<int64_t>(
        minutes, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (minutesAway <= kMinutesBeforeReward) return;

    const int32_t bonus = coinsManager != nullptr ? coinsManager->AFKincome() : 0;
    wellcomeBackRewardCoins = WelcomeBackAmount(minutesAway, bonus);
    if (panalWellcomeback != nullptr) panalWellcomeback->SetActive(true);
    if (textWellcomeBackReward != nullptr)
        textWellcomeBackReward->text = PlusAmountText(wellcomeBackRewardCoins);
    // No offers until this reward is collected.
    engine().scheduler().CancelInvoke(*this, "popupringNotification");
}

}  // namespace encore

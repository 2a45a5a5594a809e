/*
 * Gives the shops one shared way to look up prices, compare them with the balance, pay and run the
 * indicator scan. CanAfford reports its comparisons to the innermost living AffordWatch, which is
 * how a shop learns between which balances its answers stay the same. Managers are looked up again
 * on each call; when one is missing, lookups return null or 0 and actions do nothing.
 */
#include "shops/ShopPattern.h"

#include <algorithm>
#include <limits>

#include "common/AmountText.h"
#include "common/GameManagerServices.h"
#include "common/Saturating.h"
#include "economy/CoinsManager.h"
#include "venue/AudioManager.h"

namespace encore {

namespace {

// The watch of the look in progress; looks run one at a time, on the game's thread.
AffordWatch* watching = nullptr;

}  // namespace

// Watches form a stack: each remembers the one before it and restores it when destroyed. They must
// therefore end in reverse order of creation, as local variables do.
AffordWatch::AffordWatch() : outer_(watching)
{
    watching = this;
}

AffordWatch::~AffordWatch()
{
    watching = outer_;
}

// Starting from a wider band, a balance of 1000 compared with 400, 900 and 1300 leaves low at 900
// and high at 1300. A balance from 900 to 1299 gives the same three answers.
void AffordWatch::Compared(int64_t price, bool covered)
{
    if (covered) {
        band_.low = std::max(band_.low, price);
    } else {
        band_.high = std::min(band_.high, price);
    }
}

CoinsManager* LinkedCoins()
{
    GameManagerServices* const game = GameManagerServices::Instance;
    return game != nullptr ? game->Coins() : nullptr;
}

AudioManager* LinkedAudio()
{
    GameManagerServices* const game = GameManagerServices::Instance;
    return game != nullptr ? game->Audio() : nullptr;
}

int32_t GameLevel()
{
    const GameManagerServices* const game = GameManagerServices::Instance;
    return game != nullptr ? game->CurrentLevel() : 0;
}

void GameVibrate()
{
    if (GameManagerServices* const game = GameManagerServices::Instance) game->Vibrate();
}

void GameResetPopupTimer()
{
    if (GameManagerServices* const game = GameManagerServices::Instance)
        game->InvokeResetPopupringNotification();
}

void GameSetWindowState(const std::string& state)
{
    if (GameManagerServices* const game = GameManagerServices::Instance) game->SetIsPopUpWindowShow(state);
}

void PlayGameSound(AudioSource* AudioManager::*sound)
{
    if (AudioManager* const audio = LinkedAudio()) audio->playSound(audio->*sound);
}

int32_t UpgradePrice(const std::array<std::array<int32_t, 6>, 6>& table, int64_t row, int64_t progress)
{
    const auto r = static_cast<size_t>(std::clamp<int64_t>(row, 0, static_cast<int64_t>(table.size()) - 1));
    // Each 20 points of progress move one column on: row 1 at progress 60 reads column 3, which is
    // 20500 in kUpgradePrices.
    const auto c =
        static_cast<size_t>(std::clamp<int64_t>(progress / 20, 0, static_cast<int64_t>(table[r].size()) - 1));
    return table[r][c];
}

std::string ShopPriceText(int32_t price)
{
    return ShopAmountText(price);
}

bool CanAfford(int32_t price)
{
    const CoinsManager* const coins = LinkedCoins();
    // Without a coins manager the answer does not depend on a balance, so nothing is reported to
    // the watch.
    if (coins == nullptr) return false;
    const bool covered = coins->TotalCoins() >= price;
    if (watching != nullptr) watching->Compared(price, covered);
    return covered;
}

void StyleButton(GameObject* button, int32_t price, const Picture& normal, const Picture& disable)
{
    Image* const face = button != nullptr ? button->GetComponent<Image>() : nullptr;
    // Leaving before CanAfford keeps a button without an Image from narrowing the watched band.
    if (face == nullptr) return;
    const bool affordable = CanAfford(price);
    face->sprite = affordable ? normal : disable;
    face->raycastTarget = affordable;
}

void PayPrice(int32_t price)
{
    CoinsManager* const coins = LinkedCoins();
    if (coins == nullptr) return;
    // The subtraction runs in 64 bits so that it cannot overflow before the clamp.
    const int64_t left = int64_t{coins->TotalCoins()} - price;
    coins->SetTotalCoins(static_cast<int32_t>(
        std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    coins->SetCoinsPrice(SaturatingAdd(coins->CoinsPrice(), 1));
    coins->SetText();
}

void RunIndicatorCheck(Image* dot, size_t items, const std::function<bool(size_t)>& qualifies,
                       const std::function<void()>& openList)
{
    for (size_t i = 0; i < items; ++i) {
        if (!qualifies(i)) continue;
        // The watch records this apart from the band, because a check that acts also redraws the
        // list and gives a pulse. The scan then stops, so later items are not asked.
        if (watching != nullptr) watching->Acted();
        openList();
        GameVibrate();
        if (dot != nullptr) dot->enabled = true;
        return;
    }
    if (dot != nullptr) dot->enabled = false;
}

}  // namespace encore

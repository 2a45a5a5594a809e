#pragma once

// What every shop shares: saved keys per item, rows bound by child-index
// paths, prices on buttons, affordability styling, paying for a purchase and
// the indicator dot.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ChildPaths.h"
#include "common/SceneEdits.h"
#include "common/ShopFace.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/GameObject.h"

namespace encore {

class AudioManager;
class CoinsManager;

// The upgrade price of the member and instrument shops: row r at level r + 1,
// column c at progress 20 * c.
constexpr std::array<std::array<int32_t, 6>, 6> kUpgradePrices = {{
    {400, 1300, 2300, 3700, 4500, 4500},
    {5900, 9200, 13200, 20500, 32200, 32200},
    {40000, 54000, 64000, 86000, 93000, 93000},
    {110000, 122000, 134000, 142000, 155000, 155000},
    {190000, 220000, 220000, 255000, 300000, 300000},
    {190000, 220000, 220000, 255000, 300000, 300000},
}};

// The price at a level row and progress column, both clamped to the table.
int32_t UpgradePrice(const std::array<std::array<int32_t, 6>, 6>& table, int64_t row, int64_t progress);

// An item's key: its name followed directly by the suffix.
inline std::string ItemKey(std::string_view name, std::string_view suffix)
{
    return std::string(name).append(suffix);
}

// --- the game manager and its links, through the Service Locator; a scene
// may leave them out, and a shop then sells nothing and stays quiet.
CoinsManager* LinkedCoins();
AudioManager* LinkedAudio();
// The saved level index; 0 without a game manager.
int32_t GameLevel();
// The game manager's haptic pulse, popup timer restart and window state.
void GameVibrate();
void GameResetPopupTimer();
void GameSetWindowState(const std::string& state);
// Plays one of the audio manager's sounds while sound is on.
void PlayGameSound(AudioSource* AudioManager::*sound);

// Prices on buttons: plain below 10000, then whole thousands and "k".
std::string ShopPriceText(int32_t price);

// The player's coins cover the price.
bool CanAfford(int32_t price);

// Gathers, while it lives, the band of balances for which every CanAfford
// asked meanwhile answers the same, and whether an indicator check acted:
// what a shop's income-tick look returns.
class AffordWatch {
public:
    AffordWatch();
    ~AffordWatch();
    AffordWatch(const AffordWatch&) = delete;
    AffordWatch& operator=(const AffordWatch&) = delete;
    const CoinsBand& band() const { return band_; }
    void Compared(int64_t price, bool covered);
    void Acted() { band_.acted = true; }

private:
    CoinsBand band_;
    AffordWatch* outer_;
};
// Affordable: the normal face and touches accepted; otherwise the disabled
// face and touches ignored. The button stays visible either way.
void StyleButton(GameObject* button, int32_t price, const Picture& normal, const Picture& disable);

// Takes the price, raises the coins paid per award by 1 and refreshes the
// coin label. Callers check CanAfford first, so the balance never goes
// below zero.
void PayPrice(int32_t price);

// Scans the items in order; at the first that qualifies, refreshes the list,
// gives a pulse and lights the dot; with none, the dot goes off.
void RunIndicatorCheck(Image* dot, size_t items, const std::function<bool(size_t)>& qualifies,
                       const std::function<void()>& openList);

}  // namespace encore

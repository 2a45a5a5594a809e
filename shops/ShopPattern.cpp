#include "shops/ShopPattern.h"

#include <algorithm>
#include <limits>

#include "common/AmountText.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"

namespace encore {

namespace {

CoinsManager& Coins()
{
    return *GameManager::Instance->coinsManager;
}

}  // namespace

int32_t UpgradePrice(const std::array<std::array<int32_t, 6>, 6>& table, int64_t row, int64_t progress)
{
    const auto r = static_cast<size_t>(std::clamp<int64_t>(row, 0, static_cast<int64_t>(table.size()) - 1));
    const auto c =
        static_cast<size_t>(std::clamp<int64_t>(progress / 20, 0, static_cast<int64_t>(table[r].size()) - 1));
    return table[r][c];
}

GameObject* ChildAt(GameObject* row, std::initializer_list<size_t> path)
{
    GameObject* object = row;
    for (const size_t index : path) {
        if (object == nullptr) return nullptr;
        object = object->GetChild(index);
    }
    return object;
}

std::string ShopPriceText(int32_t price)
{
    return ShopAmountText(price);
}

bool CanAfford(int32_t price)
{
    return Coins().TotalCoins() >= price;
}

void StyleButton(GameObject* button, int32_t price, const Picture& normal, const Picture& disable)
{
    Image* const face = button != nullptr ? button->GetComponent<Image>() : nullptr;
    if (face == nullptr) return;
    const bool affordable = CanAfford(price);
    face->sprite = affordable ? normal : disable;
    face->raycastTarget = affordable;
}

void PayPrice(int32_t price)
{
    CoinsManager& coins = Coins();
    const int64_t left = int64_t{coins.TotalCoins()} - price;
    coins.SetTotalCoins(static_cast<int32_t>(
        std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    coins.SetCoinsPrice(SaturatingAdd(coins.CoinsPrice(), 1));
    coins.SetText();
}

void RunIndicatorCheck(Image* dot, size_t items, const std::function<bool(size_t)>& qualifies,
                       const std::function<void()>& openList)
{
    for (size_t i = 0; i < items; ++i) {
        if (!qualifies(i)) continue;
        openList();
        GameManager::Instance->Vibrate();
        if (dot != nullptr) dot->enabled = true;
        return;
    }
    if (dot != nullptr) dot->enabled = false;
}

}  // namespace encore

#pragma once

// How amounts read on screen.

#include <cstdint>
#include <string>

namespace encore {

// Coin and fan totals, the info panel: plain up to 99999, then thousands with
// two decimals and "k" (123456 reads "123.46k").
std::string TotalsAmountText(int32_t value);
// Shop prices: plain up to 9999, then whole thousands and "k" (142000 reads "142k").
std::string ShopAmountText(int32_t value);
// "+" and the plain number, for coin pops and rewards.
std::string PlusAmountText(int32_t value);
// The level caption: "Level: " and the level as the player counts it, from 1.
std::string LevelText(int32_t levelIndex);

}  // namespace encore

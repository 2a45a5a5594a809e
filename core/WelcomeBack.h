#pragma once

#include <cstdint>

namespace encore {

// Coins offered for `minutesAway` minutes away plus the decorations' bonus;
// 0 for an hour or less. Never more than the largest saved integer.
int32_t WelcomeBackAmount(int32_t minutesAway, int32_t bonus);

}  // namespace encore

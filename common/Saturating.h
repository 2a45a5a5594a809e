#pragma once

// Saved counters stop at the 32-bit limit instead of wrapping to negative.

#include <cstdint>

namespace encore {

int32_t SaturatingAdd(int32_t a, int32_t b);
int32_t SaturatingMultiply(int32_t a, int32_t b);

}  // namespace encore

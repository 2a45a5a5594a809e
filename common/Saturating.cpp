/*
 * Computes in 64 bits, where two 32-bit operands cannot overflow, then clamps before narrowing
 * back.
 */
#include "common/Saturating.h"

#include <limits>

namespace encore {

int32_t SaturatingAdd(int32_t a, int32_t b)
{
    // Widening one operand first matters: a plain 32-bit sum would overflow, which is undefined,
    // before the checks ran.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int32_t SaturatingMultiply(int32_t a, int32_t b)
{
    const int64_t product = static_cast<int64_t>(a) * b;
    // 50000 * 50000 is 2500000000, so 2147483647 comes back.
    if (product > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (product < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}

}  // namespace encore

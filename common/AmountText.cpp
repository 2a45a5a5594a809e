#include "common/AmountText.h"

#include <fmt/format.h>

#include <cmath>

namespace encore {

std::string TotalsAmountText(int32_t value)
{
    if (value <= 99999) return std::to_string(value);
    // Single precision, as the totals have always been shown; it is exact for
    // every whole number below 2^24. Above that its rounding error reaches
    // the second decimal, so the largest totals are divided in double.
    if (value >= (1 << 24)) return fmt::format("{:.2f}k", static_cast<double>(value) / 1000.0);
    // The coin label changes every second, so this is worth doing by hand.
    // The quotient's 24 significant bits times 100 fit a double exactly, and
    // rounding that to the nearest, ties to even, is the two-decimal text
    // "{:.2f}" prints for it.
    const float thousands = static_cast<float>(value) / 1000.0f;
    const auto hundredths = static_cast<int64_t>(std::nearbyint(static_cast<double>(thousands) * 100.0));
    std::string text = std::to_string(hundredths / 100);
    const auto cents = static_cast<char>(hundredths % 100);
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    text += 'k';
    return text;
}

std::string ShopAmountText(int32_t value)
{
    if (value <= 9999) return std::to_string(value);
    return fmt::format("{}k", value / 1000);
}

std::string PlusAmountText(int32_t value)
{
    return "+" + std::to_string(value);
}

// In 64 bits, so that the top level reads one past the saved index too.
std::string LevelText(int32_t levelIndex)
{
    return "Level: " + std::to_string(int64_t{levelIndex} + 1);
}

}  // namespace encore

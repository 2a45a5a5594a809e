// How amounts read on screen, and how saved counters grow near the 32-bit
// limit.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/AmountText.h"
#include "common/Saturating.h"
#include "core/GameManager.h"

namespace encore {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct TextCase {
    int32_t value;
    const char* text;
};

TEST(AmountText, TotalsArePlainUpTo99999ThenThousandsWithTwoDecimals)
{
    // Ties show only where the quotient is exact in binary: 100.125 goes down to 100.12 and
    // 100.375 up to 100.38. Single precision decides other rows: 16777.215 is stored as
    // 16777.21484375, so it reads 16777.21k, not 16777.22k. There is no unit above k, so 999999
    // rounds up to 1000.00k.
    const TextCase cases[] = {
        {0, "0"},
        {-250, "-250"},
        {99999, "99999"},
        {100000, "100.00k"},
        {100004, "100.00k"},
        {123456, "123.46k"},
        {100125, "100.12k"},  // exactly halfway: to the even hundredth
        {100375, "100.38k"},
        {999999, "1000.00k"},
        {16777215, "16777.21k"},  // 2^24 - 1, the last whole number single precision holds exactly
        {123456789, "123456.79k"},
        {kMax, "2147483.65k"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TotalsAmountText(c.value), c.text) << c.value;
        EXPECT_EQ(GameManager::PriceToString(c.value), c.text) << c.value;
    }
}

// The totals below 2^24 are formatted by hand; they must read exactly as
// the general two-decimal formatting of the same single-precision quotient.
TEST(AmountText, TotalsFormattedByHandMatchTheGeneralFormatting)
{
    // Every value is tried up to 300000. After that the stride of 997 lowers the last three digits
    // by 3 each step, modulo 1000, so all remainders still come up without testing millions of
    // values.
    for (int32_t value = 100000; value < (1 << 24); value += value < 300000 ? 1 : 997) {
        ASSERT_EQ(TotalsAmountText(value), fmt::format("{:.2f}k", static_cast<float>(value) / 1000.0f))
            << value;
    }
}

TEST(AmountText, ShopPricesArePlainUpTo9999ThenWholeThousands)
{
    // The thousands are cut, not rounded as in the totals: 10999 reads 10k.
    const TextCase cases[] = {
        {0, "0"},       {400, "400"},     {9999, "9999"},   {10000, "10k"},
        {10999, "10k"}, {142000, "142k"}, {300000, "300k"}, {kMax, "2147483k"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShopAmountText(c.value), c.text) << c.value;
}

TEST(AmountText, PopsAndRewardsShowAPlusAndThePlainNumber)
{
    EXPECT_EQ(PlusAmountText(10), "+10");
    EXPECT_EQ(PlusAmountText(123456), "+123456");
    EXPECT_EQ(PlusAmountText(kMax), "+2147483647");
}

TEST(AmountText, LevelCaptionCountsFromOne)
{
    EXPECT_EQ(LevelText(0), "Level: 1");
    EXPECT_EQ(LevelText(1), "Level: 2");
    // One more than kMax does not fit in int32_t, so the caption has to count in a wider type.
    EXPECT_EQ(LevelText(kMax), "Level: 2147483648");
}

TEST(SaturatingArithmetic, StopsAtTheLimitsInsteadOfWrapping)
{
    struct Case {
        int32_t a, b, sum, product;
    };
    // Results that land exactly on a limit sit beside those just past it: kMax - 10 plus 10 is
    // kMax unclamped, plus 11 is clamped. kMin times -1 would be 2147483648, one too many, so it
    // stops at kMax.
    const Case cases[] = {
        {10, 50, 60, 500},           {kMax - 10, 10, kMax, kMax},
        {kMax - 10, 11, kMax, kMax}, {kMax, kMax, kMax, kMax},
        {kMax, -1, kMax - 1, -kMax}, {kMin, -1, kMin, kMax},
        {kMin, kMin, kMin, kMax},    {kMin, 1, kMin + 1, kMin},
        {46341, 46341, 92682, kMax},  // 46341^2 is just above 2^31 - 1
        {-46341, 46341, 0, kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(SaturatingMultiply(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}

}  // namespace
}  // namespace encore

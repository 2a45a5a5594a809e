#include "platform/Shake.h"

#include <cmath>
#include <numbers>

namespace encore {

namespace {

struct Strength {
    float pixels;    // the first jolt, canvas pixels
    double seconds;  // until the view is still again
};

constexpr Strength kSelection{2.5f, 0.15};
constexpr Strength kPop{5.0f, 0.2};
// Not a divisor of common frame rates, so that frames never all land where
// the swing crosses the middle.
constexpr double kSwingsPerSecond = 25;

}  // namespace

ShakeOffset ShakeAt(HapticPulse pulse, double seconds)
{
    const Strength& strength = pulse == HapticPulse::Pop ? kPop : kSelection;
    if (seconds < 0 || seconds >= strength.seconds) return {};
    const double left = 1 - seconds / strength.seconds;
    const double reach = strength.pixels * left * left;
    const double phase = 2 * std::numbers::pi * kSwingsPerSecond * seconds;
    return {static_cast<float>(reach * std::cos(phase)), static_cast<float>(reach * 0.5 * std::sin(phase))};
}

void ViewShake::Pulse(HapticPulse pulse, double now)
{
    if (shaking_ && pulse_ == HapticPulse::Pop && pulse == HapticPulse::Selection &&
        now - start_ < kPop.seconds)
        return;
    shaking_ = true;
    pulse_ = pulse;
    start_ = now;
}

ShakeOffset ViewShake::OffsetAt(double now) const
{
    return shaking_ ? ShakeAt(pulse_, now - start_) : ShakeOffset{};
}

}  // namespace encore

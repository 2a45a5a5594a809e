#pragma once

// The view's shake that stands in for a haptic pulse where nothing can
// vibrate: the drawn picture jolts and settles; the pointer's mapping never
// follows it.

namespace encore {

enum class HapticPulse { Selection, Pop };

// How far the view is moved, in canvas pixels.
struct ShakeOffset {
    float x = 0;
    float y = 0;
};

// The shake `seconds` after a pulse: a jolt at once that swings back and
// forth and dies down within a fifth of a second, lighter and shorter for
// the selection pulse; nothing before the pulse or after the shake.
ShakeOffset ShakeAt(HapticPulse pulse, double seconds);

// The latest shake; a selection pulse does not cut a stronger shake short.
class ViewShake {
public:
    void Pulse(HapticPulse pulse, double now);
    ShakeOffset OffsetAt(double now) const;

private:
    bool shaking_ = false;
    HapticPulse pulse_ = HapticPulse::Selection;
    double start_ = 0;
};

}  // namespace encore

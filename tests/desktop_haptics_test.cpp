// The haptic pulse on a desktop: recorded as everywhere, and, with no
// gamepad to rumble, a short shake of the drawn view that dies down, lighter
// and shorter for the selection pulse.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/SdlHaptics.h"

namespace encore {
namespace {

float Reach(ShakeOffset offset)
{
    return std::hypot(offset.x, offset.y);
}

// The largest reach over [from, to), sampled finely.
float Largest(HapticPulse pulse, double from, double to)
{
    float largest = 0;
    for (double t = from; t < to; t += 1.0 / 960) largest = std::max(largest, Reach(ShakeAt(pulse, t)));
    return largest;
}

TEST(ViewShake, JoltsAtOnceThenSwingsAndDiesDown)
{
    struct Case {
        const char* what;
        HapticPulse pulse;
        float jolt;      // canvas pixels at the pulse
        double stillBy;  // seconds
    };
    const Case cases[] = {
        {"pop", HapticPulse::Pop, 5, 0.2},
        {"selection", HapticPulse::Selection, 2.5, 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(Reach(ShakeAt(c.pulse, -0.001)), 0) << "nothing before the pulse";
        EXPECT_NEAR(Reach(ShakeAt(c.pulse, 0)), c.jolt, 0.01);
        EXPECT_FLOAT_EQ(Reach(ShakeAt(c.pulse, c.stillBy)), 0);
        EXPECT_FLOAT_EQ(Reach(ShakeAt(c.pulse, 10)), 0);
        EXPECT_LE(Largest(c.pulse, 0, c.stillBy), c.jolt + 0.01) << "never further than the first jolt";
        EXPECT_GT(Largest(c.pulse, 0, c.stillBy / 2), 2 * Largest(c.pulse, c.stillBy / 2, c.stillBy))
            << "dies down";

        // Seen at 60 frames a second it moves from frame to frame, to both
        // sides, while it is more than a faint tremble.
        bool left = false;
        bool right = false;
        ShakeOffset before = ShakeAt(c.pulse, 0);
        for (int frame = 1; frame * (1.0 / 60) < c.stillBy; ++frame) {
            const ShakeOffset now = ShakeAt(c.pulse, frame / 60.0);
            left = left || now.x < -0.5f;
            right = right || now.x > 0.5f;
            if (Reach(before) > 0.5f) {
                EXPECT_GT(std::abs(now.x - before.x) + std::abs(now.y - before.y), 0.25f)
                    << "frame " << frame;
            }
            before = now;
        }
        EXPECT_TRUE(left && right);
    }
    for (double t = 0; t < 0.25; t += 1.0 / 480)
        EXPECT_LE(Reach(ShakeAt(HapticPulse::Selection, t)), Reach(ShakeAt(HapticPulse::Pop, t)) + 1e-4f)
            << "the selection pulse is the lighter one, at " << t;
}

TEST(DesktopHaptics, EveryPulseIsRecordedAndShakesTheViewWithNoGamepad)
{
    EventLog events;
    SdlHaptics haptics(events);
    if (haptics.hasController()) GTEST_SKIP() << "a gamepad is connected: pulses rumble it instead";

    haptics.SetTime(3);
    EXPECT_FLOAT_EQ(Reach(haptics.ViewOffset()), 0) << "still before any pulse";
    haptics.PopVibration();
    EXPECT_EQ(events.Take(), std::vector<std::string>{R"({"kind":"haptic","pulse":"pop"})"});
    EXPECT_NEAR(Reach(haptics.ViewOffset()), 5, 0.01);
    haptics.SetTime(3.05);
    EXPECT_NEAR(Reach(haptics.ViewOffset()), Reach(ShakeAt(HapticPulse::Pop, 0.05)), 1e-4);

    // A selection pulse during the pop's shake is recorded but leaves the
    // stronger shake running.
    haptics.SelectionPulse();
    EXPECT_EQ(events.Take(), std::vector<std::string>{R"({"kind":"haptic","pulse":"selection"})"});
    haptics.SetTime(3.1);
    EXPECT_NEAR(Reach(haptics.ViewOffset()), Reach(ShakeAt(HapticPulse::Pop, 0.1)), 1e-4);

    haptics.SetTime(3.3);
    EXPECT_FLOAT_EQ(Reach(haptics.ViewOffset()), 0);
    haptics.SelectionPulse();
    EXPECT_NEAR(Reach(haptics.ViewOffset()), 2.5, 0.01);
    haptics.SetTime(3.46);
    EXPECT_FLOAT_EQ(Reach(haptics.ViewOffset()), 0);

    // Plugging and pulling events about devices that are not there change nothing.
    SDL_Event event{};
    event.type = SDL_CONTROLLERDEVICEREMOVED;
    event.cdevice.which = 12345;
    haptics.Handle(event);
    EXPECT_FALSE(haptics.hasController());
}

}  // namespace
}  // namespace encore

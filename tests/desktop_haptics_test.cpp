// The haptic pulse on a desktop: recorded as everywhere; with no gamepad to
// rumble, nothing else (a desktop has no vibrator).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/SdlHaptics.h"

namespace encore {
namespace {

TEST(DesktopHaptics, EveryPulseIsRecordedAndAGamepadPluggedOrPulledElsewhereChangesNothing)
{
    EventLog events;
    SdlHaptics haptics(events);
    if (haptics.hasController()) GTEST_SKIP() << "a gamepad is connected: pulses rumble it";

    haptics.PopVibration();
    haptics.SelectionPulse();
    EXPECT_EQ(events.Take(), (std::vector<std::string>{R"({"kind":"haptic","pulse":"pop"})",
                                                       R"({"kind":"haptic","pulse":"selection"})"}));

    // Plugging and pulling events about devices that are not there change nothing.
    SDL_Event event{};
    event.type = SDL_CONTROLLERDEVICEREMOVED;
    event.cdevice.which = 12345;
    haptics.Handle(event);
    EXPECT_FALSE(haptics.hasController());
}

}  // namespace
}  // namespace encore

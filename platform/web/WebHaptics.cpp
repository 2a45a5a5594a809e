#include "platform/web/WebHaptics.h"

#include <emscripten.h>

namespace encore {

namespace {

EM_JS(void, Vibrate, (int ms), { encoreHost.vibrate(ms); });

// Android's lightest haptic, its selection tick, lasts a few milliseconds;
// a browser offers only lengths, and the game pulses with every coin award,
// once a second, so both pulses are that light tick. Only Android's
// browsers vibrate, where the game's pulse is the selection one anyway.
constexpr int kLightestMs = 5;

}  // namespace

void WebHaptics::SelectionPulse()
{
    recorded_.SelectionPulse();
    Vibrate(kLightestMs);
}

void WebHaptics::PopVibration()
{
    recorded_.PopVibration();
    Vibrate(kLightestMs);
}

}  // namespace encore

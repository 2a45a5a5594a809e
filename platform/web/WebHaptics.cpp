#include "platform/web/WebHaptics.h"

#include <emscripten.h>

namespace encore {

namespace {

// True when the browser took the vibration.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(int, Vibrate, (int ms), { return encoreHost.vibrate(ms) ? 1 : 0; });
// clang-format on

constexpr int kSelectionMs = 15;
constexpr int kPopMs = 40;

}  // namespace

void WebHaptics::SelectionPulse()
{
    recorded_.SelectionPulse();
    Pulse(HapticPulse::Selection);
}

void WebHaptics::PopVibration()
{
    recorded_.PopVibration();
    Pulse(HapticPulse::Pop);
}

void WebHaptics::Pulse(HapticPulse pulse)
{
    if (Vibrate(pulse == HapticPulse::Pop ? kPopMs : kSelectionMs) != 0) return;
    shake_.Pulse(pulse, now_);
}

}  // namespace encore

#pragma once

// The haptic pulse in a browser: navigator.vibrate where the browser has it
// (a phone), else the view's shake. Every pulse is still recorded, as the
// headless driver records it.

#include "platform/Services.h"
#include "platform/Shake.h"

namespace encore {

class WebHaptics final : public Haptics {
public:
    explicit WebHaptics(EventLog& events) : recorded_(events) {}

    void SelectionPulse() override;
    void PopVibration() override;

    // The time of the frame being played, in seconds; a shake starts there.
    void SetTime(double seconds) { now_ = seconds; }
    ShakeOffset ViewOffset() const { return shake_.OffsetAt(now_); }

private:
    void Pulse(HapticPulse pulse);

    RecordedHaptics recorded_;
    ViewShake shake_;
    double now_ = 0;
};

}  // namespace encore

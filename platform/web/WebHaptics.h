#pragma once

// The haptic pulse in a browser: navigator.vibrate where the browser has a
// vibrator (Android's browsers), at the lightest it does, from the player's
// first tap on (browsers refuse it before); no pulse elsewhere. Every pulse
// is still recorded, as the headless driver records it.

#include "platform/services/Services.h"

namespace encore {

class WebHaptics final : public Haptics {
public:
    explicit WebHaptics(EventLog& events) : recorded_(events) {}

    void SelectionPulse() override;
    void PopVibration() override;

private:
    RecordedHaptics recorded_;
};

}  // namespace encore

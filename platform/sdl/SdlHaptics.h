#pragma once

// The haptic pulse on a desktop: a gamepad's rumble where one is connected,
// else a short shake of the drawn view. Every pulse is still recorded, as
// the headless driver records it.

#include <SDL.h>

#include <optional>

#include "platform/Services.h"
#include "platform/Shake.h"

namespace encore {

class SdlHaptics final : public Haptics {
public:
    // Starts SDL's game controller part (when it can) and opens the first
    // connected controller.
    explicit SdlHaptics(EventLog& events);
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void SelectionPulse() override;
    void PopVibration() override;

    // Opens a controller plugged in while none is open; closes the open one
    // when it is pulled out, and takes another if there is one.
    void Handle(const SDL_Event& event);
    // The time of the frame being played, in seconds; a pulse shakes from there.
    void SetTime(double seconds) { now_ = seconds; }
    // Where the view stands now; the pointer's mapping never follows it.
    ShakeOffset ViewOffset() const;
    bool hasController() const { return controller_ != nullptr; }

private:
    void Pulse(HapticPulse pulse);
    void OpenFirst();
    void Close();

    RecordedHaptics recorded_;
    bool started_ = false;
    SDL_GameController* controller_ = nullptr;
    double now_ = 0;
    ViewShake shake_;
};

}  // namespace encore

#pragma once

// The haptic pulse on a desktop: a gamepad's rumble where one is connected;
// a desktop has no vibrator of its own, so without one there is no pulse.
// Every pulse is still recorded, as the headless driver records it.

#include <SDL.h>

#include "platform/services/Services.h"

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
    bool hasController() const { return controller_ != nullptr; }

private:
    void Rumble(Uint16 lowMotor, Uint16 highMotor, Uint32 ms);
    void OpenFirst();
    void Close();

    RecordedHaptics recorded_;
    bool started_ = false;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace encore

/*
 * Records each pulse first, then plays it on the one open controller, if there is one. controller_
 * is null while none is open, and Handle must be given SDL's device events to keep it so.
 */
#include "platform/sdl/SdlHaptics.h"

namespace encore {

// Motor strengths are 0..65535.

SdlHaptics::SdlHaptics(EventLog& events) : recorded_(events)
{
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (started_) OpenFirst();
}

SdlHaptics::~SdlHaptics()
{
    // The controller has to be closed while its subsystem still runs.
    Close();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::SelectionPulse()
{
    recorded_.SelectionPulse();
    // The high-frequency motor alone, at 12288 of 65535, for 40 ms.
    Rumble(0, 0x3000, 40);
}

void SdlHaptics::PopVibration()
{
    recorded_.PopVibration();
    Rumble(0x5000, 0xa000, 110);
}

// A controller without motors does nothing.
void SdlHaptics::Rumble(Uint16 lowMotor, Uint16 highMotor, Uint32 ms)
{
    if (controller_ != nullptr) SDL_GameControllerRumble(controller_, lowMotor, highMotor, ms);
}

void SdlHaptics::Handle(const SDL_Event& event)
{
    if (!started_) return;
    // `which` is a device index when a controller is added, an instance id
    // when one is removed.
    if (event.type == SDL_CONTROLLERDEVICEADDED && controller_ == nullptr) {
        controller_ = SDL_GameControllerOpen(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller_ != nullptr &&
               SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == event.cdevice.which) {
        Close();
        // Close has set controller_ to null, without which OpenFirst would not search.
        OpenFirst();
    }
}

void SdlHaptics::OpenFirst()
{
    // A controller that fails to open leaves null, and the search goes on to the next.
    for (int i = 0; i < SDL_NumJoysticks() && controller_ == nullptr; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
}

void SdlHaptics::Close()
{
    if (controller_ == nullptr) return;
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
}

}  // namespace encore

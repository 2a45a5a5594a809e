/*
 * Plays a haptic pulse as a gamepad rumble, or as a shake of the view when no controller is open
 * or the rumble call fails. Both public pulse methods record the pulse first and then go through
 * Pulse. At most one controller is held at a time, and Handle keeps it current as devices come and
 * go. A shake starts at the time last given to SetTime, and ViewOffset reads it at that same
 * clock.
 */
#include "platform/sdl/SdlHaptics.h"

namespace encore {

namespace {

struct Rumble {
    Uint16 lowMotor;  // 0..65535
    Uint16 highMotor;
    Uint32 ms;
};

constexpr Rumble kSelection{0, 0x3000, 40};
constexpr Rumble kPop{0x5000, 0xa000, 110};

const Rumble& RumbleOf(HapticPulse pulse)
{
    return pulse == HapticPulse::Pop ? kPop : kSelection;
}

}  // namespace

SdlHaptics::SdlHaptics(EventLog& events) : recorded_(events)
{
    // On failure no controller is ever opened, so pulses shake the view, and the destructor leaves
    // the subsystem alone.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (started_) OpenFirst();
}

SdlHaptics::~SdlHaptics()
{
    // The controller has to be closed while its subsystem is still running.
    Close();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::SelectionPulse()
{
    recorded_.SelectionPulse();
    Pulse(HapticPulse::Selection);
}

void SdlHaptics::PopVibration()
{
    recorded_.PopVibration();
    Pulse(HapticPulse::Pop);
}

void SdlHaptics::Pulse(HapticPulse pulse)
{
    const Rumble& rumble = RumbleOf(pulse);
    // A controller without motors shakes the view instead.
    if (controller_ != nullptr &&
        SDL_GameControllerRumble(controller_, rumble.lowMotor, rumble.highMotor, rumble.ms) == 0)
        return;
    shake_.Pulse(pulse, now_);
}

ShakeOffset SdlHaptics::ViewOffset() const
{
    return shake_.OffsetAt(now_);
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
        // Closing comes first because OpenFirst does nothing while controller_ is set.
        Close();
        OpenFirst();
    }
}

void SdlHaptics::OpenFirst()
{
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

#include "platform/sdl/SdlHaptics.h"

#include <cmath>
#include <numbers>

namespace encore {

namespace {

struct Strength {
    float pixels;     // the first jolt, canvas pixels
    double seconds;   // until the view is still again
    Uint16 lowMotor;  // rumble, 0..65535
    Uint16 highMotor;
    Uint32 rumbleMs;
};

constexpr Strength kSelection{2.5f, 0.15, 0, 0x3000, 40};
constexpr Strength kPop{5.0f, 0.2, 0x5000, 0xa000, 110};
// Not a divisor of common frame rates, so that frames never all land where
// the swing crosses the middle.
constexpr double kSwingsPerSecond = 25;

const Strength& StrengthOf(HapticPulse pulse)
{
    return pulse == HapticPulse::Pop ? kPop : kSelection;
}

}  // namespace

ShakeOffset ShakeAt(HapticPulse pulse, double seconds)
{
    const Strength& strength = StrengthOf(pulse);
    if (seconds < 0 || seconds >= strength.seconds) return {};
    const double left = 1 - seconds / strength.seconds;
    const double reach = strength.pixels * left * left;
    const double phase = 2 * std::numbers::pi * kSwingsPerSecond * seconds;
    return {static_cast<float>(reach * std::cos(phase)), static_cast<float>(reach * 0.5 * std::sin(phase))};
}

SdlHaptics::SdlHaptics(EventLog& events) : recorded_(events)
{
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (started_) OpenFirst();
}

SdlHaptics::~SdlHaptics()
{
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
    const Strength& strength = StrengthOf(pulse);
    // A controller without motors shakes the view instead.
    if (controller_ != nullptr &&
        SDL_GameControllerRumble(controller_, strength.lowMotor, strength.highMotor, strength.rumbleMs) == 0)
        return;
    // A selection pulse does not cut a stronger shake short.
    if (shake_ && shake_->pulse == HapticPulse::Pop && pulse == HapticPulse::Selection &&
        now_ - shake_->start < kPop.seconds)
        return;
    shake_ = Shake{pulse, now_};
}

ShakeOffset SdlHaptics::ViewOffset() const
{
    if (!shake_) return {};
    return ShakeAt(shake_->pulse, now_ - shake_->start);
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

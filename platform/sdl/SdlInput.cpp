/*
 * Turns SDL mouse, touch and keyboard events into presses, releases and typing on the pointer
 * controls, with positions mapped to the canvas by the given View. The finger that pressed last is
 * remembered, so that only its lifting counts as a release. What a key does depends on whether a
 * label is being typed into.
 */
#include "platform/sdl/SdlInput.h"

namespace encore {

namespace {

// Fingers on a trackpad move the mouse, which clicks by itself; and the
// touches SDL may make from mouse clicks would count them twice.
bool IsTouchScreen(const SDL_TouchFingerEvent& finger)
{
    if (finger.touchId == SDL_MOUSE_TOUCHID) return false;
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(finger.touchId);
    return type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

}  // namespace

PointerInput::PointerInput(const GameObject& root) : controls_(root)
{
    // SDL sends text events only while text input is on, so it is switched along with the
    // controls' typing state.
    controls_.onTyping = [](bool typing) {
        if (typing) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    };
}

void PointerInput::Handle(const SDL_Event& event, const View& view)
{
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // Mouse events that SDL makes from a touch carry SDL_TOUCH_MOUSEID; the finger cases
            // below already handle that touch.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) break;
            controls_.Press(view.CanvasXOfWindow(static_cast<float>(event.button.x)),
                            view.CanvasYOfWindow(static_cast<float>(event.button.y)));
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) break;
            controls_.Release(view.CanvasXOfWindow(static_cast<float>(event.button.x)),
                              view.CanvasYOfWindow(static_cast<float>(event.button.y)));
            break;
        }
        case SDL_FINGERDOWN: {
            if (!IsTouchScreen(event.tfinger)) break;
            // The latest finger makes the click, so a lost release never
            // leaves the pointer stuck.
            finger_ = event.tfinger.fingerId;
            controls_.Press(view.CanvasXOfFinger(event.tfinger.x), view.CanvasYOfFinger(event.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            // If finger A goes down and then B, finger_ holds B: lifting A is ignored and lifting
            // B releases.
            if (!IsTouchScreen(event.tfinger) || finger_ != event.tfinger.fingerId) break;
            finger_.reset();
            controls_.Release(view.CanvasXOfFinger(event.tfinger.x), view.CanvasYOfFinger(event.tfinger.y));
            break;
        }
        case SDL_TEXTINPUT:
            if (controls_.typing()) controls_.Type(event.text.text);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            if (!controls_.typing()) {
                // A held key would close one window after another.
                if (key == SDLK_ESCAPE && event.key.repeat == 0) controls_.PressCloseControl();
                break;
            }
            if (key == SDLK_BACKSPACE) {
                controls_.EraseLastTyped();
            } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
                // While typing, Escape only ends the editing. Holding it down does not go on to
                // close a window, because its repeats are skipped above.
                controls_.StopEditing();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace encore

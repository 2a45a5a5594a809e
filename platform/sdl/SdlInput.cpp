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
            if (!IsTouchScreen(event.tfinger) || finger_ != event.tfinger.fingerId) break;
            finger_.reset();
            controls_.Release(view.CanvasXOfFinger(event.tfinger.x), view.CanvasYOfFinger(event.tfinger.y));
            break;
        }
        case SDL_TEXTINPUT:
            if (controls_.typing()) controls_.Type(event.text.text);
            break;
        case SDL_KEYDOWN:
            HandleKey(event.key);
            break;
        default:
            break;
    }
}

void PointerInput::HandleKey(const SDL_KeyboardEvent& event)
{
    const SDL_Keycode key = event.keysym.sym;
    const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
    if (key == SDLK_TAB) {
        controls_.StopEditing();
        keyboardUsed_ = true;
        focus_.Move(screen_, shift);
        Focused();
        return;
    }
    if (controls_.typing()) {
        if (key == SDLK_BACKSPACE) {
            controls_.EraseLastTyped();
        } else if (key == SDLK_a && ctrl) {
            controls_.SelectAll();
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
            controls_.StopEditing();
        }
        return;
    }
    // A held key would close one window after another, or tap on and on.
    if (event.repeat != 0) return;
    if (key == SDLK_ESCAPE) {
        controls_.PressCloseControl();
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
        keyboardUsed_ = true;
        PressFocused();
    }
}

void PointerInput::Describe(const SceneLayout& layout)
{
    screen_ = DescribeScreen(layout);
    if (focus_.Follow(screen_)) Focused();
}

// A field that gets the focus takes the typing at once, its text selected,
// so that typing replaces it.
void PointerInput::Focused()
{
    const int at = focus_.Index(screen_);
    if (at < 0) return;
    const AccessibleItem& item = screen_.items[static_cast<size_t>(at)];
    if (item.role == AccessRole::TextField && item.enabled && !controls_.typing())
        controls_.Activate(*const_cast<GameObject*>(item.object));
}

// As a tap on it: the tap award, and the control's own press.
void PointerInput::PressFocused()
{
    const int at = focus_.Index(screen_);
    if (at < 0) {
        if (screen_.dialog == nullptr) controls_.TapStage();
        return;
    }
    const AccessibleItem& item = screen_.items[static_cast<size_t>(at)];
    controls_.TapStage();
    if (item.object != nullptr && item.enabled) controls_.Activate(*const_cast<GameObject*>(item.object));
}

const ScreenRect* PointerInput::FocusRing()
{
    if (!keyboardUsed_) return nullptr;
    const int at = focus_.Index(screen_);
    if (at < 0) return nullptr;
    const AccessibleItem& item = screen_.items[static_cast<size_t>(at)];
    if (item.role != AccessRole::Stage) return &item.rect;
    // The stage is the whole canvas: its ring goes just inside the edges.
    constexpr float kInside = 12;
    stageRing_ = {item.rect.x + kInside, item.rect.y + kInside, item.rect.w - 2 * kInside,
                  item.rect.h - 2 * kInside};
    return &stageRing_;
}

}  // namespace encore

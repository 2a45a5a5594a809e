#include "platform/sdl/SdlInput.h"

#include "platform/Widgets.h"

namespace encore {

namespace {

bool IsControl(const GameObject& object)
{
    return object.GetComponent<Button>() != nullptr || object.GetComponent<Toggle>() != nullptr ||
           object.GetComponent<TextInput>() != nullptr;
}

bool CatchesPointer(const Placement& placement)
{
    const GameObject& object = *placement.object;
    if (const Image* const image = object.GetComponent<Image>())
        return image->enabled && image->raycastTarget;
    return IsControl(object) && placement.rect.w > 0 && placement.rect.h > 0;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Fingers on a trackpad move the mouse, which clicks by itself; and the
// touches SDL may make from mouse clicks would count them twice.
bool IsTouchScreen(const SDL_TouchFingerEvent& finger)
{
    if (finger.touchId == SDL_MOUSE_TOUCHID) return false;
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(finger.touchId);
    return type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

size_t CodePoints(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

}  // namespace

const GameObject* HitTest(const SceneLayout& layout, float canvasX, float canvasY)
{
    for (auto it = layout.ui.rbegin(); it != layout.ui.rend(); ++it) {
        if (!it->rect.Contains(canvasX, canvasY)) continue;
        if (CatchesPointer(*it)) return it->object;
    }
    return nullptr;
}

GameObject* ClickHandler(const GameObject* hit)
{
    for (const GameObject* object = hit; object != nullptr; object = object->parent())
        if (IsControl(*object)) return const_cast<GameObject*>(object);
    return nullptr;
}

GameObject* CloseControl(const SceneLayout& layout)
{
    for (auto it = layout.ui.rbegin(); it != layout.ui.rend(); ++it) {
        const Button* const button = it->object->GetComponent<Button>();
        if (button == nullptr || !button->cancel || !button->Interactable()) continue;
        GameObject* const reached = ClickHandler(HitTest(layout, it->rect.centerX(), it->rect.centerY()));
        return reached == it->object ? reached : nullptr;
    }
    return nullptr;
}

void AppendTyped(std::string& text, const std::string& typed, int maxLength)
{
    size_t length = CodePoints(text);
    size_t i = 0;
    while (i < typed.size()) {
        size_t end = i + 1;
        while (end < typed.size() && IsContinuation(static_cast<unsigned char>(typed[end]))) ++end;
        if (maxLength > 0 && length >= static_cast<size_t>(maxLength)) return;
        text.append(typed, i, end - i);
        ++length;
        i = end;
    }
}

void EraseLast(std::string& text)
{
    if (text.empty()) return;
    size_t start = text.size() - 1;
    while (start > 0 && IsContinuation(static_cast<unsigned char>(text[start]))) --start;
    text.erase(start);
}

void PointerInput::Handle(const SDL_Event& event, const View& view)
{
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) break;
            pointerDown_ = true;
            Press(view.CanvasXOfWindow(static_cast<float>(event.button.x)),
                  view.CanvasYOfWindow(static_cast<float>(event.button.y)));
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) break;
            Release(view.CanvasXOfWindow(static_cast<float>(event.button.x)),
                    view.CanvasYOfWindow(static_cast<float>(event.button.y)));
            break;
        }
        case SDL_FINGERDOWN: {
            if (!IsTouchScreen(event.tfinger)) break;
            pointerDown_ = true;
            // The latest finger makes the click, so a lost release never
            // leaves the pointer stuck.
            finger_ = event.tfinger.fingerId;
            Press(view.CanvasXOfFinger(event.tfinger.x), view.CanvasYOfFinger(event.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            if (!IsTouchScreen(event.tfinger) || finger_ != event.tfinger.fingerId) break;
            finger_.reset();
            Release(view.CanvasXOfFinger(event.tfinger.x), view.CanvasYOfFinger(event.tfinger.y));
            break;
        }
        case SDL_TEXTINPUT:
            if (focus_ != nullptr) Type(event.text.text);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            if (focus_ == nullptr) {
                // A held key would close one window after another.
                if (key == SDLK_ESCAPE && event.key.repeat == 0) PressCloseControl();
                break;
            }
            if (key == SDLK_BACKSPACE) {
                if (Label* const label = focus_->gameObject().GetComponent<Label>()) EraseLast(label->text);
            } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
                StopEditing();
            }
            break;
        }
        default:
            break;
    }
}

void PointerInput::Press(float canvasX, float canvasY)
{
    const SceneLayout layout = LayOut(root_);
    GameObject* const control = ClickHandler(HitTest(layout, canvasX, canvasY));
    pressed_ = control;
    if (focus_ != nullptr && (control == nullptr || &focus_->gameObject() != control)) StopEditing();
}

// A click is a press and a release over the same control.
void PointerInput::Release(float canvasX, float canvasY)
{
    const GameObject* const pressed = pressed_;
    pressed_ = nullptr;
    if (pressed == nullptr) return;
    const SceneLayout layout = LayOut(root_);
    GameObject* const control = ClickHandler(HitTest(layout, canvasX, canvasY));
    if (control != nullptr && control == pressed) Click(*control);
}

void PointerInput::PressCloseControl()
{
    if (GameObject* const control = CloseControl(LayOut(root_))) Click(*control);
}

void PointerInput::Click(GameObject& control)
{
    if (Button* const button = control.GetComponent<Button>()) {
        button->Press();
        return;
    }
    if (Toggle* const toggle = control.GetComponent<Toggle>()) {
        if (toggle->enabled) toggle->SetIsOn(!toggle->isOn());
        return;
    }
    if (TextInput* const input = control.GetComponent<TextInput>()) {
        if (!input->enabled || input->gameObject().GetComponent<Label>() == nullptr) return;
        focus_ = input;
        SDL_StartTextInput();
    }
}

void PointerInput::Type(const std::string& typed)
{
    if (Editing() == nullptr) return;
    if (Label* const label = focus_->gameObject().GetComponent<Label>())
        AppendTyped(label->text, typed, focus_->maxLength);
}

const Label* PointerInput::Editing()
{
    if (focus_ == nullptr) return nullptr;
    if (!StillShown(*focus_)) {
        StopEditing();
        return nullptr;
    }
    return focus_->gameObject().GetComponent<Label>();
}

void PointerInput::StopEditing()
{
    if (focus_ == nullptr) return;
    focus_ = nullptr;
    SDL_StopTextInput();
}

// The input may have been destroyed with its object: it is looked for among
// the shown objects by address before it is touched.
bool PointerInput::StillShown(const TextInput& input) const
{
    const SceneLayout layout = LayOut(root_);
    for (const Placement& placement : layout.ui)
        for (const auto& component : placement.object->components())
            if (component.get() == &input) return input.enabled;
    return false;
}

}  // namespace encore

/*
 * Turns presses, clicks and typing at canvas points into changes of buttons, toggles and text
 * labels. Press and Release lay the scene out afresh, find the topmost object that catches the
 * pointer and climb from it to a control, which Release passes to Click only when it is the one
 * kept in pressed_. Clicking a text input sets focus_, and the typing calls then edit the Label on
 * the same object. They go through Editing first, which ends the typing when the input is no
 * longer shown.
 */
#include "platform/draw/PointerControls.h"

#include "platform/draw/Widgets.h"

namespace encore {

namespace {

bool IsControl(const GameObject& object)
{
    return object.GetComponent<Button>() != nullptr || object.GetComponent<Toggle>() != nullptr ||
           object.GetComponent<TextInput>() != nullptr;
}

// An object with an Image is judged by that image alone, so a button whose image is disabled
// catches nothing itself, though a hit on one of its children still climbs to it.
bool CatchesPointer(const Placement& placement)
{
    const GameObject& object = *placement.object;
    if (const Image* const image = object.GetComponent<Image>())
        return image->enabled && image->raycastTarget;
    return IsControl(object) && placement.rect.w > 0 && placement.rect.h > 0;
}

// UTF-8 continuation bytes have the form 10xxxxxx. In é (C3 A9), A9 & C0 is 80, a continuation,
// while C3 & C0 is C0, the start of a character.
bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

size_t CodePoints(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

// A press on a window that is still opening reaches none of its controls.
bool StillOpening(const GameObject& control)
{
    for (const GameObject* object = &control; object != nullptr; object = object->parent()) {
        const WindowOpening* const window = object->GetComponent<WindowOpening>();
        if (window != nullptr && window->enabled && !window->Settled()) return true;
    }
    return false;
}

}  // namespace

const GameObject* HitTest(const SceneLayout& layout, float canvasX, float canvasY)
{
    // The list is in drawing order, so going backwards meets what is drawn on top first.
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
        // The search ends at this button either way: when something covers it, no button further
        // down is tried.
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
        // Checked before each whole character, so the limit never splits one. With a limit of 5
        // and "abcd" present, typing "éx" adds both bytes of é and stops before x.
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

void PointerControls::Press(float canvasX, float canvasY)
{
    pointerDown_ = true;
    const SceneLayout layout = LayOut(root_);
    GameObject* control = ClickHandler(HitTest(layout, canvasX, canvasY));
    if (control != nullptr && StillOpening(*control)) control = nullptr;
    pressed_ = control;
    // Pressing the field being typed into keeps the typing going; a press anywhere else ends it.
    if (focus_ != nullptr && (control == nullptr || &focus_->gameObject() != control)) StopEditing();
}

// A click is a press and a release over the same control.
void PointerControls::Release(float canvasX, float canvasY)
{
    const GameObject* const pressed = pressed_;
    // Cleared before any return, so held() is null after every release. The old pointer is only
    // compared, since its object may have gone.
    pressed_ = nullptr;
    if (pressed == nullptr) return;
    const SceneLayout layout = LayOut(root_);
    GameObject* const control = ClickHandler(HitTest(layout, canvasX, canvasY));
    if (control != nullptr && control == pressed) Click(*control);
}

void PointerControls::PressCloseControl()
{
    if (GameObject* const control = CloseControl(LayOut(root_))) Click(*control);
}

void PointerControls::Click(GameObject& control)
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
        // The typed text lives in the Label on the same object, so an input without one cannot
        // take the focus.
        if (!input->enabled || input->gameObject().GetComponent<Label>() == nullptr) return;
        focus_ = input;
        allSelected_ = true;
        if (onTyping) onTyping(true);
    }
}

void PointerControls::EraseLastTyped()
{
    // Editing may clear focus_, so it has to run before focus_ is used.
    if (Editing() == nullptr) return;
    Label* const label = focus_->gameObject().GetComponent<Label>();
    if (label == nullptr) return;
    if (allSelected_) {
        label->text.clear();
        allSelected_ = false;
        return;
    }
    EraseLast(label->text);
}

void PointerControls::ReplaceTyped(const std::string& text)
{
    if (Editing() == nullptr) return;
    allSelected_ = false;
    if (Label* const label = focus_->gameObject().GetComponent<Label>()) {
        label->text.clear();
        AppendTyped(label->text, text, focus_->maxLength);
    }
}

const GameObject* PointerControls::typingInto() const
{
    return focus_ != nullptr ? &focus_->gameObject() : nullptr;
}

void PointerControls::Type(const std::string& typed)
{
    if (Editing() == nullptr) return;
    if (Label* const label = focus_->gameObject().GetComponent<Label>()) {
        // Emptied before appending, so that the selected text does not count towards maxLength.
        if (allSelected_) label->text.clear();
        allSelected_ = false;
        AppendTyped(label->text, typed, focus_->maxLength);
    }
}

const Label* PointerControls::Editing()
{
    if (focus_ == nullptr) return nullptr;
    if (!StillShown(*focus_)) {
        StopEditing();
        return nullptr;
    }
    return focus_->gameObject().GetComponent<Label>();
}

void PointerControls::StopEditing()
{
    if (focus_ == nullptr) return;
    // Cleared before the callback, which therefore already sees typing() as false.
    focus_ = nullptr;
    allSelected_ = false;
    if (onTyping) onTyping(false);
}

// The input may have been destroyed with its object: it is looked for among
// the shown objects by address before it is touched.
bool PointerControls::StillShown(const TextInput& input) const
{
    const SceneLayout layout = LayOut(root_);
    for (const Placement& placement : layout.ui)
        for (const auto& component : placement.object->components())
            if (component.get() == &input) return input.enabled;
    return false;
}

}  // namespace encore

#pragma once

// The pointer and the keyboard on the UI, whatever delivers them: presses
// anywhere for the tap award, clicks on the topmost control under the
// pointer, typing into a focused text input, and the close control of the
// top window. Front-ends turn their events into canvas points and text.

#include <functional>
#include <string>

#include "platform/draw/SceneLayout.h"
#include "platform/scene/GameObject.h"

namespace encore {

class Label;
class TextInput;

// The object that takes a click at a canvas point: the topmost object that
// catches the pointer (an enabled raycast-target image, or a button, toggle
// or text input with a rectangle), or null.
const GameObject* HitTest(const SceneLayout& layout, float canvasX, float canvasY);
// The control that handles a click on `hit`: the nearest of it and its
// ancestors with a button, toggle or text input; null when there is none
// (a panel swallows the click).
GameObject* ClickHandler(const GameObject* hit);
// The close control Escape presses: the topmost shown, interactable button
// marked `cancel`, when a click on its centre would reach it; null when there
// is none or something without one lies on top of it.
GameObject* CloseControl(const SceneLayout& layout);

// Appends UTF-8 `typed` to `text`, keeping at most `maxLength` characters
// (code points; 0 or less: no limit).
void AppendTyped(std::string& text, const std::string& typed, int maxLength);
// Removes the last character (code point) of UTF-8 `text`.
void EraseLast(std::string& text);

class PointerControls {
public:
    explicit PointerControls(const GameObject& root) : root_(root) {}

    // Call at the start of each frame's event pass.
    void BeginFrame() { pointerDown_ = false; }
    // The primary pointer goes down or up at a canvas point; a click is a
    // press and a release over the same control.
    void Press(float canvasX, float canvasY);
    void Release(float canvasX, float canvasY);
    // Typing into the focused text input, if any.
    void Type(const std::string& typed);
    void EraseLastTyped();
    // The whole text typed so far, from a text field that keeps it (a
    // phone's keyboard edits in place): the label becomes it, kept to the
    // input's length.
    void ReplaceTyped(const std::string& text);
    // Clicks the top window's close control, if there is one.
    void PressCloseControl();
    // A press from the keyboard or assistive technology: the control does
    // what a click on it does (a field starts taking typing).
    void Activate(GameObject& control) { Click(control); }
    // A press on the stage from the keyboard: the tap award, no control.
    void TapStage() { pointerDown_ = true; }
    // Select-all in the field being typed into: what is typed next replaces
    // the whole text. Typing starts with the text selected.
    void SelectAll() { allSelected_ = focus_ != nullptr; }
    bool allSelected() const { return allSelected_ && focus_ != nullptr; }

    // True when the primary pointer went down during this frame.
    bool pointerDown() const { return pointerDown_; }
    // The control under the primary pointer while it is held down, or null;
    // for comparing only (it may have left the scene since).
    const GameObject* held() const { return pressed_; }

    // The label being typed into, or null. Drops a text input that has left
    // the scene or been hidden.
    const Label* Editing();
    bool typing() const { return focus_ != nullptr; }
    // The object whose label is being typed into, or null; compared and
    // laid out only.
    const GameObject* typingInto() const;
    void StopEditing();

    // Told true when typing into a text input starts, false when it stops
    // (the desktop starts its text input, a page its text field).
    std::function<void(bool)> onTyping;

private:
    void Click(GameObject& control);
    bool StillShown(const TextInput& input) const;

    const GameObject& root_;
    bool pointerDown_ = false;
    const GameObject* pressed_ = nullptr;  // the control under the last press, compared only
    TextInput* focus_ = nullptr;
    bool allSelected_ = false;
};

}  // namespace encore

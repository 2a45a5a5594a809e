#pragma once

// The pointer and the keyboard on the UI: presses anywhere for the tap
// award, clicks on the topmost control under the pointer, typing into a
// focused text input, and Escape on the top window's close control.

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/GameObject.h"
#include "platform/SceneLayout.h"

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

class PointerInput {
public:
    // Mouse coordinates are window points; the canvas lies on the output,
    // which has more pixels than the window on high-density screens. Finger
    // coordinates are fractions of the window, so of the output too.
    struct View {
        Viewport viewport;
        float outputPerWindowX = 1;
        float outputPerWindowY = 1;
        float outputWidth = 0;
        float outputHeight = 0;

        float CanvasXOfWindow(float x) const { return viewport.CanvasX(x * outputPerWindowX); }
        float CanvasYOfWindow(float y) const { return viewport.CanvasY(y * outputPerWindowY); }
        float CanvasXOfFinger(float x) const { return viewport.CanvasX(x * outputWidth); }
        float CanvasYOfFinger(float y) const { return viewport.CanvasY(y * outputHeight); }
    };

    explicit PointerInput(const GameObject& root) : root_(root) {}

    // Call at the start of each frame's event pass.
    void BeginFrame() { pointerDown_ = false; }
    // Handles one event; presses, clicks and typing are acted on at once.
    void Handle(const SDL_Event& event, const View& view);
    // True when the primary pointer went down during this frame: the left
    // mouse button or a finger on a touch screen. A touch counts once: the
    // mouse events SDL makes from it are ignored.
    bool pointerDown() const { return pointerDown_; }

    // The control under the primary pointer while it is held down, or null;
    // for comparing only (it may have left the scene since).
    const GameObject* held() const { return pressed_; }

    // The label being typed into, or null. Drops a text input that has left
    // the scene or been hidden.
    const Label* Editing();
    void StopEditing();

private:
    void Press(float canvasX, float canvasY);
    void Release(float canvasX, float canvasY);
    void Click(GameObject& control);
    void PressCloseControl();
    void Type(const std::string& typed);
    bool StillShown(const TextInput& input) const;

    const GameObject& root_;
    bool pointerDown_ = false;
    const GameObject* pressed_ = nullptr;  // the control under the last press, compared only
    std::optional<SDL_FingerID> finger_;   // the finger of the last press, while it is down
    TextInput* focus_ = nullptr;
};

}  // namespace encore

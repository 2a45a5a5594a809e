#pragma once

// SDL's mouse, touch and keyboard events on the UI's pointer controls
// (platform/draw/PointerControls.h): a touch counts once, Escape presses the top
// window's close control, Tab and Shift+Tab move the keyboard's focus
// through the screen's controls (platform/draw/Accessibility.h), Enter and Space
// press the focused one or tap the stage.

#include <SDL.h>

#include <optional>

#include "platform/draw/Accessibility.h"
#include "platform/draw/PointerControls.h"
#include "platform/draw/SceneLayout.h"
#include "platform/scene/GameObject.h"

namespace encore {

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

    explicit PointerInput(const GameObject& root);

    // Call at the start of each frame's event pass.
    void BeginFrame() { controls_.BeginFrame(); }
    // Handles one event; presses, clicks and typing are acted on at once.
    void Handle(const SDL_Event& event, const View& view);
    // True when the primary pointer went down during this frame: the left
    // mouse button or a finger on a touch screen. A touch counts once: the
    // mouse events SDL makes from it are ignored.
    bool pointerDown() const { return controls_.pointerDown(); }

    // The control under the primary pointer while it is held down, or null;
    // for comparing only (it may have left the scene since).
    const GameObject* held() const { return controls_.held(); }

    // The label being typed into, or null. Drops a text input that has left
    // the scene or been hidden.
    const Label* Editing() { return controls_.Editing(); }
    void StopEditing() { controls_.StopEditing(); }
    // The text being typed into is selected whole.
    bool allSelected() const { return controls_.allSelected(); }

    // The screen as drawn, for the keyboard: call after a frame that drew
    // something new. The focus follows windows opening and closing.
    void Describe(const SceneLayout& layout);
    // Where the keyboard's focus ring goes, in canvas pixels; null when the
    // keyboard has not been used or nothing has the focus.
    const ScreenRect* FocusRing();
    // The control with the keyboard's focus, or null; compared only.
    const GameObject* focused() const { return focus_.object(); }

private:
    void HandleKey(const SDL_KeyboardEvent& key);
    void Focused();
    void PressFocused();

    PointerControls controls_;
    AccessibleScreen screen_;
    KeyboardFocus focus_;
    bool keyboardUsed_ = false;  // the ring shows once the keyboard moved the focus
    ScreenRect stageRing_;
    std::optional<SDL_FingerID> finger_;  // the finger of the last press, while it is down
};

}  // namespace encore

#pragma once

// UI widgets: label, image, toggle, button and text input. Buttons and
// toggles are Observers: pressing or switching runs the actions bound to them
// in the scene.

#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace encore {

// One thing a bound control does: call a controller operation, or show or
// hide an object. Exactly one of `call`, `show`, `hide` is set.
struct ControlAction {
    std::string call;                 // "Class.Operation"
    int32_t intArg = 0;               // for operations taking an integer
    std::string textArg;              // for operations taking a string
    GameObject* objectArg = nullptr;  // the label or toggle, for operations taking one
    GameObject* show = nullptr;
    GameObject* hide = nullptr;

    void Reflect(FieldVisitor& v);
    void Run(Engine& engine) const;
};

class Label : public ComponentOf<Label> {
public:
    static constexpr std::string_view kType = "Label";
    std::string text;
    int32_t fontSize = 24;
    std::string color = "#ffffff";
    std::string align = "center";  // left, center, right
    // One line, the font made smaller as far as the text needs to fit the
    // box; otherwise the text wraps at the box's width.
    bool shrinkToFit = false;

    void Reflect(FieldVisitor& v) override;
};

class Image : public ComponentOf<Image> {
public:
    static constexpr std::string_view kType = "Image";
    Picture sprite;
    float fill = 1;                   // fill fraction 0..1 (values above 1 draw full)
    std::string fillMethod = "none";  // none, horizontal, vertical, radial
    bool raycastTarget = true;
    std::string color = "#ffffff";  // tint; a plain rectangle when no sprite

    void Reflect(FieldVisitor& v) override;  // includes "enabled"
};

class Toggle : public ComponentOf<Toggle> {
public:
    static constexpr std::string_view kType = "Toggle";
    GameObject* checkmark = nullptr;  // shown while on
    std::vector<ControlAction> onValueChanged;

    bool isOn() const { return on_; }
    // A different state runs the change handlers; the same state does nothing.
    void SetIsOn(bool on);

    void Reflect(FieldVisitor& v) override;  // "isOn", "checkmark", "onValueChanged"
    void Awake() override;                   // shows the checkmark as the scene set the state

private:
    bool on_ = true;
};

class Button : public ComponentOf<Button> {
public:
    static constexpr std::string_view kType = "Button";
    std::vector<ControlAction> onClick;
    // The close control of its window: Escape presses the topmost one.
    bool cancel = false;

    // Does nothing unless the object is active in the hierarchy, the button is
    // enabled and its image (if any) is a raycast target.
    void Press();
    bool Interactable() const;

    void Reflect(FieldVisitor& v) override;
};

// Marks a window: its controls ignore pointer presses that began before it
// was shown or within its first `settleSeconds` (while it opens), so that a
// tap meant for the screen beneath does not land on what just opened there.
// Bound calls, the driver's press and Escape are not presses.
class WindowOpening : public ComponentOf<WindowOpening> {
public:
    static constexpr std::string_view kType = "WindowOpening";
    float settleSeconds = 0.4f;

    // Whether a press beginning now may reach the window's controls.
    bool Settled() const;

    void OnEnable() override;
    void Reflect(FieldVisitor& v) override;

private:
    double shownAt_ = 0;  // game time
};

// Makes the Label on the same object editable by the player.
class TextInput : public ComponentOf<TextInput> {
public:
    static constexpr std::string_view kType = "TextInput";
    int32_t maxLength = 24;

    void Reflect(FieldVisitor& v) override;
};

}  // namespace encore

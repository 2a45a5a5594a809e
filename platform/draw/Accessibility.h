#pragma once

// The scene as assistive technology and the keyboard see it: the controls
// of the screen the player can act on (the open window's, or the main
// screen's), in reading order, each with a role, a name and a state; the
// texts beside them; the modal window and its name; and what to say when
// something comes into view. The web page lays real elements over the
// canvas from it, the window moves its keyboard focus through it, so the two
// cannot disagree about what can be reached or in which order.

#include <set>
#include <string>
#include <vector>

#include "platform/draw/SceneLayout.h"
#include "platform/scene/GameObject.h"

namespace encore {

// What the scene says for assistive technology, where the drawing does not
// say it: the name of an icon-only control or of a readout, that an object is
// a window (a modal dialog named by its first label, its title), that a
// subtree is decoration, and what to announce when an object comes into view.
class Accessible : public ComponentOf<Accessible> {
public:
    static constexpr std::string_view kType = "Accessible";
    std::string name;              // the control's or readout's name; a window's when set
    std::string role;              // "" (from the object's components), "dialog", "total", "none"
    std::string announce;          // said once each time the object comes into view
    bool announceChanges = false;  // its label's text is said whenever it changes

    void Reflect(FieldVisitor& v) override;
    void Validate(SceneCheck& check) const override;
};

enum class AccessRole { Stage, Button, Switch, TextField, Text };

struct AccessibleItem {
    const GameObject* object = nullptr;  // compared and pressed only; null for the stage
    AccessRole role = AccessRole::Text;
    std::string name;
    std::string value;  // a text field's text, a text's text
    bool on = false;    // a switch's state
    bool enabled = true;
    bool total = false;  // read out by the totals key
    ScreenRect rect;     // canvas pixels

    bool focusable() const { return role != AccessRole::Text; }
    bool operator==(const AccessibleItem& other) const;
};

struct AccessibleScreen {
    const GameObject* dialog = nullptr;  // the modal window on top; null on the main screen
    std::string dialogName;
    std::vector<AccessibleItem> items;  // reading order

    bool operator==(const AccessibleScreen&) const = default;
    // The index of the item for `object`, or -1.
    int IndexOf(const GameObject* object) const;
};

// The screen as laid out: the topmost shown window's controls and texts, or
// with none open the main screen's, the stage first (a press there is a tap).
AccessibleScreen DescribeScreen(const SceneLayout& layout);

// What to say: the texts of objects with an `announce` that came into view
// since the last call, and of `announceChanges` labels whose text changed.
class Announcements {
public:
    std::vector<std::string> Take(const SceneLayout& layout);

private:
    std::set<const GameObject*> shown_;
    std::vector<std::pair<const GameObject*, std::string>> texts_;
    bool first_ = true;
};

// The keyboard's place among the screen's controls, for a front-end that
// draws its own focus (the window) and for the page, which follows it when a
// window opens or closes. Focus moves into a window when it opens, to its
// first control, and back to the control that had it when the window closes.
class KeyboardFocus {
public:
    // Keeps the focus on the screen as it now is; true when it moved.
    bool Follow(const AccessibleScreen& screen);
    // Tab and Shift+Tab: the next or previous focusable item, round the end.
    void Move(const AccessibleScreen& screen, bool backwards);
    // The page's own focus moved (a tap, the browser's Tab).
    void Set(const AccessibleScreen& screen, int index);
    // The focused item's index on `screen`, or -1 for none.
    int Index(const AccessibleScreen& screen) const;
    const GameObject* object() const { return focused_; }
    bool stage() const { return stage_; }

private:
    struct Held {
        const GameObject* dialog;
        const GameObject* focused;
        bool stage;
    };
    const GameObject* dialog_ = nullptr;
    const GameObject* focused_ = nullptr;  // compared only
    bool stage_ = false;
    std::vector<Held> behind_;  // the focus under each open window, to come back to
};

}  // namespace encore

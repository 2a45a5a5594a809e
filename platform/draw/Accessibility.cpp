/*
 * Turns a laid-out scene into a list of named items with states, and keeps the keyboard focus and
 * the spoken announcements in step with it. DescribeScreen picks the dialog, then walks the UI
 * placements once, making items of controls and free-standing texts and folding labels inside a
 * control into its name. KeyboardFocus works on the resulting AccessibleScreen: Follow reconciles
 * the remembered focus with a new screen, while Move, Set and Index deal in item positions on the
 * screen passed to them. Announcements reads the layout directly and compares it with what its
 * previous call saw.
 */
#include "platform/draw/Accessibility.h"

#include <algorithm>
#include <unordered_map>

#include "platform/draw/Widgets.h"

namespace encore {

void Accessible::Reflect(FieldVisitor& v)
{
    Visit(v, "name", name);
    Visit(v, "role", role);
    Visit(v, "announce", announce);
    Visit(v, "announceChanges", announceChanges);
}

// Roles are matched by exact text, "dialog" and "total" in DescribeScreen and "none" in
// Decoration, so a new role has to be admitted here too.
void Accessible::Validate(SceneCheck& check) const
{
    if (role != "" && role != "dialog" && role != "total" && role != "none")
        check.Fail("role", "must be \"\", \"dialog\", \"total\" or \"none\"");
}

// Written out field by field: a field added to AccessibleItem must be added here, or the defaulted
// comparison of AccessibleScreen will miss changes to it.
bool AccessibleItem::operator==(const AccessibleItem& other) const
{
    return object == other.object && role == other.role && name == other.name && value == other.value &&
           on == other.on && enabled == other.enabled && total == other.total && rect.x == other.rect.x &&
           rect.y == other.rect.y && rect.w == other.rect.w && rect.h == other.rect.h;
}

// The stage item has a null object, so a null argument finds the stage at 0 on the main screen;
// callers that mean "no focus" test for null first.
int AccessibleScreen::IndexOf(const GameObject* object) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].object == object) return static_cast<int>(i);
    return -1;
}

namespace {

const Accessible* AccessOf(const GameObject& object)
{
    return object.GetComponent<Accessible>();
}

bool IsControl(const GameObject& object)
{
    return object.GetComponent<Button>() != nullptr || object.GetComponent<Toggle>() != nullptr ||
           object.GetComponent<TextInput>() != nullptr;
}

// An object counts as within itself, so a dialog that is also a control stays on its own screen.
bool Within(const GameObject* object, const GameObject* ancestor)
{
    for (; object != nullptr; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

// Hidden from assistive technology: it or an ancestor is marked "none".
bool Decoration(const GameObject& object)
{
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const Accessible* const access = AccessOf(*o);
        if (access != nullptr && access->role == "none") return true;
    }
    return false;
}

GameObject* ControlAbove(const GameObject& object)
{
    for (GameObject* o = object.parent(); o != nullptr; o = o->parent())
        if (IsControl(*o)) return o;
    return nullptr;
}

// The text of the shown label named `name` in the subtree of `object`,
// depth first; null for none.
const std::string* LabelNamed(const GameObject& object, std::string_view name)
{
    // An inactive object hides its whole subtree from the search.
    if (!object.activeSelf()) return nullptr;
    if (object.name() == name)
        if (const Label* label = object.GetComponent<Label>()) return &label->text;
    for (const auto& child : object.children())
        if (const std::string* found = LabelNamed(*child, name)) return found;
    return nullptr;
}

// A name such as "Buy {Title} for {Price} coins": each {Label} is the text
// of the nearest shown label of that name, looked for under the control
// first, then under each of its ancestors in turn.
std::string FillName(const std::string& pattern, const GameObject& control)
{
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t open = pattern.find('{', i);
        // Without an opening brace, or without a closing one after it, the rest of the pattern is
        // copied as it stands.
        const size_t close = open == std::string::npos ? std::string::npos : pattern.find('}', open);
        if (close == std::string::npos) {
            out.append(pattern, i);
            break;
        }
        out.append(pattern, i, open - i);
        const std::string_view wanted = std::string_view(pattern).substr(open + 1, close - open - 1);
        // Each step up searches that ancestor's whole subtree, so labels beside the control are
        // found too. With Title "Hat" and Price "50", "Buy {Title} for {Price} coins" gives "Buy
        // Hat for 50 coins"; a name found nowhere adds nothing.
        for (const GameObject* o = &control; o != nullptr; o = o->parent()) {
            if (const std::string* text = LabelNamed(*o, wanted)) {
                out += *text;
                break;
            }
        }
        i = close + 1;
    }
    return out;
}

void Append(std::string& name, const std::string& text)
{
    if (text.empty()) return;
    if (!name.empty()) name += ' ';
    name += text;
}

}  // namespace

AccessibleScreen DescribeScreen(const SceneLayout& layout)
{
    AccessibleScreen screen;
    // There is no break, so the last dialog in layout order wins.
    for (const Placement& placement : layout.ui) {
        const Accessible* const access = AccessOf(*placement.object);
        if (access != nullptr && access->role == "dialog") screen.dialog = placement.object;
    }
    if (screen.dialog != nullptr) {
        const Accessible& access = *AccessOf(*screen.dialog);
        screen.dialogName = access.name;
    } else {
        // The stage is named by the canvas's Accessible, as the scene says it.
        AccessibleItem stage;
        stage.role = AccessRole::Stage;
        const Accessible* const canvas = layout.ui.empty() ? nullptr : AccessOf(*layout.ui.front().object);
        stage.name = canvas != nullptr && !canvas->name.empty() ? canvas->name : "Stage";
        stage.rect = {0, 0, layout.canvasWidth, layout.canvasHeight};
        // The stage has to be the first item: KeyboardFocus looks for it only at the front.
        screen.items.push_back(stage);
    }

    // Controls by object, for the labels inside them that make their names.
    std::unordered_map<const GameObject*, size_t> controls;
    for (const Placement& placement : layout.ui) {
        const GameObject& object = *placement.object;
        if (screen.dialog != nullptr && !Within(&object, screen.dialog)) continue;
        if (Decoration(object)) continue;
        const Accessible* const access = AccessOf(object);
        const Label* const label = object.GetComponent<Label>();

        if (IsControl(object)) {
            AccessibleItem item;
            item.object = &object;
            item.rect = placement.rect;
            if (const Button* button = object.GetComponent<Button>()) {
                item.role = AccessRole::Button;
                item.enabled = button->Interactable();
            } else if (const Toggle* toggle = object.GetComponent<Toggle>()) {
                item.role = AccessRole::Switch;
                item.on = toggle->isOn();
                item.enabled = toggle->enabled;
            } else {
                // IsControl passed and the object is neither a Button nor a Toggle, so the
                // TextInput is there.
                const TextInput* const input = object.GetComponent<TextInput>();
                item.role = AccessRole::TextField;
                item.enabled = input->enabled;
                if (label != nullptr) item.value = label->text;
            }
            if (access != nullptr && !access->name.empty()) item.name = FillName(access->name, object);
            // A control's own label names it, unless it is a field's text.
            if (access == nullptr && label != nullptr && item.role != AccessRole::TextField)
                item.name = label->text;
            controls.emplace(&object, screen.items.size());
            screen.items.push_back(std::move(item));
            continue;
        }
        if (label == nullptr || label->text.empty()) continue;
        if (const GameObject* control = ControlAbove(object)) {
            const auto found = controls.find(control);
            if (found == controls.end()) continue;  // a control that is not on this screen
            AccessibleItem& item = screen.items[found->second];
            const Accessible* const named = AccessOf(*control);
            // Labels join in layout order: "Buy" and "50" inside an unnamed button make "Buy 50".
            // An explicit name is left alone.
            if (named == nullptr || named->name.empty()) Append(item.name, label->text);
            continue;
        }
        if (&object == screen.dialog) continue;
        AccessibleItem text;
        text.object = &object;
        text.rect = placement.rect;
        text.value = label->text;
        if (access != nullptr) {
            text.name = access->name;
            text.total = access->role == "total";
        }
        // A window's name is its title, its first text.
        if (screen.dialog != nullptr && screen.dialogName.empty()) screen.dialogName = label->text;
        screen.items.push_back(std::move(text));
    }
    return screen;
}

// The first call only records what is there and says nothing, so a scene does not read itself out
// on start.
std::vector<std::string> Announcements::Take(const SceneLayout& layout)
{
    std::vector<std::string> said;
    std::set<const GameObject*> shown;
    std::vector<std::pair<const GameObject*, std::string>> texts;
    const auto look = [&](const Placement& placement) {
        const Accessible* const access = AccessOf(*placement.object);
        if (access == nullptr) return;
        if (!access->announce.empty()) {
            shown.insert(placement.object);
            if (!first_ && !shown_.contains(placement.object)) said.push_back(access->announce);
        }
        if (access->announceChanges) {
            const Label* const label = placement.object->GetComponent<Label>();
            if (label == nullptr) return;
            texts.emplace_back(placement.object, label->text);
            const auto before = std::find_if(texts_.begin(), texts_.end(), [&](const auto& entry) {
                return entry.first == placement.object;
            });
            // Going from "10" to "12" says "12". A label seen for the first time, or one that
            // became empty, is recorded but not said.
            if (!first_ && before != texts_.end() && before->second != label->text && !label->text.empty())
                said.push_back(label->text);
        }
    };
    for (const Placement& placement : layout.world) look(placement);
    for (const Placement& placement : layout.ui) look(placement);
    // Replaced, not merged, so an object that goes away and comes back is announced again.
    shown_ = std::move(shown);
    texts_ = std::move(texts);
    first_ = false;
    return said;
}

bool KeyboardFocus::Follow(const AccessibleScreen& screen)
{
    const GameObject* const wasFocused = focused_;
    const bool wasStage = stage_;
    if (screen.dialog != dialog_) {
        // A record for the dialog now on top means the focus was there before, so this is a
        // return. With D opened over the main screen and E over D, behind_ holds the main screen,
        // then D.
        const auto held = std::find_if(behind_.begin(), behind_.end(),
                                       [&](const Held& h) { return h.dialog == screen.dialog; });
        if (held != behind_.end()) {
            // A window closed: back to where the focus was under it.
            focused_ = held->focused;
            stage_ = held->stage;
            // Drops the record and those above it, so closing D and E together leaves none behind.
            // The erase ends the life of `held`, so its fields are copied first.
            behind_.erase(held, behind_.end());
        } else {
            // A window opened: the focus goes in, to its first control.
            behind_.push_back({dialog_, focused_, stage_});
            focused_ = nullptr;
            stage_ = false;
            for (const AccessibleItem& item : screen.items) {
                if (!item.focusable() || !item.enabled) continue;
                focused_ = item.object;
                break;
            }
        }
        dialog_ = screen.dialog;
    }
    // A restored or kept focus may point to a control that has since left the screen.
    if (focused_ != nullptr && screen.IndexOf(focused_) < 0) focused_ = nullptr;
    if (stage_ && (screen.items.empty() || screen.items.front().role != AccessRole::Stage)) stage_ = false;
    return focused_ != wasFocused || stage_ != wasStage;
}

void KeyboardFocus::Move(const AccessibleScreen& screen, bool backwards)
{
    const int count = static_cast<int>(screen.items.size());
    if (count == 0) return;
    int at = Index(screen);
    // At most one full round, ending on the starting item, so a screen with nothing focusable
    // leaves the focus as it was. Disabled controls are stopped at too, unlike in Follow.
    for (int step = 0; step < count; ++step) {
        if (at < 0) {
            at = backwards ? count - 1 : 0;
        } else {
            // Adding count - 1 steps back without going negative: from 0 of 5 items, (0 + 4) % 5
            // is 4.
            at = (at + (backwards ? count - 1 : 1)) % count;
        }
        if (screen.items[static_cast<size_t>(at)].focusable()) {
            Set(screen, at);
            return;
        }
    }
}

void KeyboardFocus::Set(const AccessibleScreen& screen, int index)
{
    // An index out of range, such as the -1 that Index returns, clears the focus.
    if (index < 0 || index >= static_cast<int>(screen.items.size())) {
        focused_ = nullptr;
        stage_ = false;
        return;
    }
    const AccessibleItem& item = screen.items[static_cast<size_t>(index)];
    stage_ = item.role == AccessRole::Stage;
    focused_ = item.object;
}

int KeyboardFocus::Index(const AccessibleScreen& screen) const
{
    if (stage_) return screen.items.empty() || screen.items.front().role != AccessRole::Stage ? -1 : 0;
    // Needed before IndexOf, which would match null to the stage.
    if (focused_ == nullptr) return -1;
    return screen.IndexOf(focused_);
}

}  // namespace encore

/*
 * Runs what the scene binds to buttons and toggles, and declares the widgets' fields to the
 * visitors that load or read them. A press, or a real change of a toggle's state, goes through a
 * list of ControlActions, each of which may call a controller operation named by text and then
 * show or hide an object. The call is looked up at the moment it runs, so a wrong binding becomes
 * a log line and the rest of the list goes on. Pressing, switching and window timing first check
 * that the object has an engine.
 */
#include "platform/draw/Widgets.h"

#include <fmt/format.h>

#include <optional>

#include "platform/scene/Engine.h"

namespace encore {

// --- ControlAction --------------------------------------------------------------

void ControlAction::Reflect(FieldVisitor& v)
{
    // The strings are the names by which a scene or a field path knows these fields. Renaming one
    // breaks the scenes and paths that use it; the C++ member can be renamed freely.
    Visit(v, "call", call);
    Visit(v, "intArg", intArg);
    Visit(v, "textArg", textArg);
    Visit(v, "objectArg", objectArg);
    Visit(v, "show", show);
    Visit(v, "hide", hide);
}

namespace {

// The argument a bound control passes, by the kind the operation takes; an
// empty optional when the scene does not supply it.
std::optional<OperationArg> BoundArgument(const ControlAction& action, ArgKind kind)
{
    switch (kind) {
        case ArgKind::None:
            return OperationArg{};
        // Integer and text arguments cannot be missing: a scene that sets neither passes 0 or an
        // empty text.
        case ArgKind::Int:
            return OperationArg{action.intArg};
        case ArgKind::Text:
            return OperationArg{action.textArg};
        case ArgKind::Label: {
            Label* const label =
                action.objectArg != nullptr ? action.objectArg->GetComponent<Label>() : nullptr;
            if (label == nullptr) return std::nullopt;
            return OperationArg{label};
        }
        case ArgKind::Toggle: {
            Toggle* const toggle =
                action.objectArg != nullptr ? action.objectArg->GetComponent<Toggle>() : nullptr;
            if (toggle == nullptr) return std::nullopt;
            return OperationArg{toggle};
        }
    }
    // Reached only by a kind the switch does not list. The caller logs it like a missing component
    // and makes no call.
    return std::nullopt;
}

// Each failed lookup writes its own log line and returns before engine.Call, so an operation never
// starts without the label or toggle it takes.
void RunCall(const ControlAction& action, Engine& engine)
{
    const size_t dot = action.call.find('.');
    if (dot == std::string::npos) {
        engine.log().Write(fmt::format("control bound to \"{}\": not Class.Operation", action.call));
        return;
    }
    // Only the first dot splits: "Shop.Buy" gives "Shop" and "Buy", while "A.B.C" looks for an
    // operation "B.C" on A. Both are views into action.call, not copies.
    const std::string_view type = std::string_view(action.call).substr(0, dot);
    const std::string_view name = std::string_view(action.call).substr(dot + 1);
    Component* const controller = engine.FindController(type);
    if (controller == nullptr) {
        engine.log().Write(fmt::format("control bound to \"{}\": no {} in the scene", action.call, type));
        return;
    }
    const Operation* const operation = engine.OperationsOf(*controller).Find(name);
    if (operation == nullptr) {
        engine.log().Write(
            fmt::format("control bound to \"{}\": {} has no operation {}", action.call, type, name));
        return;
    }
    const std::optional<OperationArg> arg = BoundArgument(action, operation->arg);
    // An operation without an argument passes this test, since BoundArgument gives it a default
    // OperationArg, not an empty optional.
    if (!arg) {
        engine.log().Write(
            fmt::format("control bound to \"{}\": objectArg lacks the component it takes", action.call));
        return;
    }
    engine.Call(*controller, name, *arg);
}

}  // namespace

void ControlAction::Run(Engine& engine) const
{
    // The call comes first, so an operation sees the objects as they were before this action shows
    // or hides them.
    if (!call.empty()) RunCall(*this, engine);
    if (show != nullptr) show->SetActive(true);
    if (hide != nullptr) hide->SetActive(false);
}

// --- Label, Image ---------------------------------------------------------------

void Label::Reflect(FieldVisitor& v)
{
    Visit(v, "text", text);
    Visit(v, "fontSize", fontSize);
    Visit(v, "color", color);
    Visit(v, "align", align);
    Visit(v, "shrinkToFit", shrinkToFit);
}

void Image::Reflect(FieldVisitor& v)
{
    Visit(v, "sprite", sprite);
    Visit(v, "fill", fill);
    Visit(v, "fillMethod", fillMethod);
    Visit(v, "raycastTarget", raycastTarget);
    Visit(v, "color", color);
    // Not declared in Image itself; it is listed here because visitors see only the fields that
    // Reflect names.
    Visit(v, "enabled", enabled);
}

// --- Toggle ---------------------------------------------------------------------

void Toggle::SetIsOn(bool on)
{
    // Compared before on_ is overwritten. The new state and checkmark are in place before the
    // handlers run, so a handler that reads isOn() gets the new value, and one that sets the same
    // state again stops at the early return.
    const bool changed = on != on_;
    on_ = on;
    if (checkmark != nullptr) checkmark->SetActive(on_);
    if (!changed || gameObject().engine() == nullptr) return;
    // Observer: by index, since a handler may be the one that edits the list.
    for (size_t i = 0; i < onValueChanged.size(); ++i) onValueChanged[i].Run(engine());
}

void Toggle::Reflect(FieldVisitor& v)
{
    // The scene sets the state as it is; no handler runs on loading.
    Visit(v, "isOn", on_);
    Visit(v, "checkmark", checkmark);
    Visit(v, "onValueChanged", onValueChanged);
}

void Toggle::Awake()
{
    // Loading writes on_ directly, not through SetIsOn, so the checkmark is matched to it here,
    // without running handlers.
    if (checkmark != nullptr) checkmark->SetActive(on_);
}

// --- Button ---------------------------------------------------------------------

bool Button::Interactable() const
{
    if (!enabled || !gameObject().activeInHierarchy()) return false;
    const Image* const image = gameObject().GetComponent<Image>();
    // A button without an image can still be pressed; only an image that is there can refuse.
    return image == nullptr || image->raycastTarget;
}

void Button::Press()
{
    if (!Interactable() || gameObject().engine() == nullptr) return;
    // The size is read again on each pass, so an action added by a handler runs within this same
    // press.
    for (size_t i = 0; i < onClick.size(); ++i) onClick[i].Run(engine());
}

void Button::Reflect(FieldVisitor& v)
{
    Visit(v, "onClick", onClick);
    Visit(v, "cancel", cancel);
    Visit(v, "enabled", enabled);
}

// --- WindowOpening --------------------------------------------------------------

bool WindowOpening::Settled() const
{
    // The limit is inclusive: shown at 10.0 with settleSeconds 0.5, a press at 10.4 is too early
    // and one at 10.5 gets through. Without an engine there is no clock, and the window counts as
    // settled.
    return gameObject().engine() == nullptr || engine().time() - shownAt_ >= settleSeconds;
}

void WindowOpening::OnEnable()
{
    // Taken again on each enabling, so a reopened window starts a new waiting period.
    if (gameObject().engine() != nullptr) shownAt_ = engine().time();
}

void WindowOpening::Reflect(FieldVisitor& v)
{
    Visit(v, "settleSeconds", settleSeconds);
}

// --- TextInput ------------------------------------------------------------------

void TextInput::Reflect(FieldVisitor& v)
{
    Visit(v, "maxLength", maxLength);
}

}  // namespace encore

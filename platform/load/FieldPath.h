#pragma once

// Names a thing in a running scene by a path, for the headless driver: a
// scene path ("/Canvas/Shop", "@Fan" for templates) or a field path read
// through the components' field declarations: `Class.field`, then `.member`
// for records and for the fields of a referenced component, `[i]` for list
// entries ("GameManager.gameplay.textLevelNumber", "ShopModels.buyButton[2]",
// "Location.listScene[1].goButton"). Class is the scene's controller of that
// type.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/scene/Engine.h"

namespace encore {

// A path that names nothing; the message is one line.
class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PathTarget {
    enum class Kind {
        Object,     // `object`
        Component,  // `component`
        Value,  // `value`: a number, flag, text, picture name, {"length": N} of a list, or a record's fields
        Unset,  // a reference the scene leaves empty
    };
    Kind kind = Kind::Unset;
    GameObject* object = nullptr;
    Component* component = nullptr;
    nlohmann::ordered_json value;
};

// Throws PathError.
PathTarget ResolvePath(const Engine& engine, std::string_view path);

// How `get` shows a target: an object {"active","activeInHierarchy","position","children"},
// a label {"text"}, an image {"enabled","fill","sprite","raycastTarget"}, a toggle {"on"},
// an audio source {"playing"}, an animator {"state"}, a renderer {"offset"}, any other
// component {"type"}; a value as itself; an unset reference as null.
nlohmann::ordered_json RenderTarget(const PathTarget& target);
// ResolvePath, then RenderTarget, as JSON text.
std::string RenderPath(const Engine& engine, std::string_view path);

// The object a path names: a scene path, an object reference, or the object
// that carries a referenced component. Throws PathError.
GameObject& ResolveObject(const Engine& engine, std::string_view path);
// The same for a target already resolved from `path`.
GameObject& ObjectOf(const PathTarget& target, std::string_view path);

[[noreturn]] void ThrowMissingComponent(std::string_view path, std::string_view type);

// The T a path names, or the T on the object it names (for `press`, `toggle`,
// `text` and the label and toggle arguments of `call`). Throws PathError.
template <class T>
T& ResolveAs(const Engine& engine, std::string_view path)
{
    const PathTarget target = ResolvePath(engine, path);
    if (target.kind == PathTarget::Kind::Component)
        if (T* const typed = dynamic_cast<T*>(target.component)) return *typed;
    if (T* const found = ObjectOf(target, path).GetComponent<T>()) return *found;
    ThrowMissingComponent(path, T::kType);
}

}  // namespace encore

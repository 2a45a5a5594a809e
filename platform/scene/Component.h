#pragma once

// Component: everything that sits on a scene object, from a label to a game
// controller. Controllers are components that declare operations, which bound
// controls, scheduled calls and the headless driver invoke by name.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/scene/Fields.h"

namespace encore {

class Engine;
class GameObject;
class Label;
class Toggle;

// --- Operations ---------------------------------------------------------------

enum class ArgKind { None, Int, Text, Label, Toggle };

using OperationArg = std::variant<std::monostate, int32_t, std::string, Label*, Toggle*>;

struct Operation {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OperationArg&)> invoke;
};

class OperationTable {
public:
    template <class T>
    void Add(std::string name, void (T::*method)())
    {
        Push(std::move(name), ArgKind::None,
             [method](Component& c, const OperationArg&) { (static_cast<T&>(c).*method)(); });
    }
    template <class T>
    void Add(std::string name, void (T::*method)(int32_t))
    {
        Push(std::move(name), ArgKind::Int, [method](Component& c, const OperationArg& a) {
            (static_cast<T&>(c).*method)(std::get<int32_t>(a));
        });
    }
    template <class T>
    void Add(std::string name, void (T::*method)(const std::string&))
    {
        Push(std::move(name), ArgKind::Text, [method](Component& c, const OperationArg& a) {
            (static_cast<T&>(c).*method)(std::get<std::string>(a));
        });
    }
    template <class T>
    void Add(std::string name, void (T::*method)(Label&))
    {
        Push(std::move(name), ArgKind::Label, [method](Component& c, const OperationArg& a) {
            (static_cast<T&>(c).*method)(*std::get<Label*>(a));
        });
    }
    template <class T>
    void Add(std::string name, void (T::*method)(Toggle&))
    {
        Push(std::move(name), ArgKind::Toggle, [method](Component& c, const OperationArg& a) {
            (static_cast<T&>(c).*method)(*std::get<Toggle*>(a));
        });
    }

    const Operation* Find(std::string_view name) const;

private:
    void Push(std::string name, ArgKind arg, std::function<void(Component&, const OperationArg&)> fn);
    std::vector<Operation> operations_;
};

// --- Scene checks ---------------------------------------------------------------

// Requirements a component states on its scene-set values ("at least ten
// questions"). A failed check stops loading with the field's path.
class SceneCheck {
public:
    virtual ~SceneCheck() = default;
    // `field` is the field path inside the component, e.g. "question.strQuestion".
    virtual void Fail(std::string_view field, std::string_view what) = 0;

    void AtLeast(std::string_view field, size_t length, size_t minimum);
    void NotNull(std::string_view field, const void* reference);
};

// --- Component ------------------------------------------------------------------

class Component {
public:
    virtual ~Component() = default;

    virtual std::string_view Type() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;

    virtual void Reflect(FieldVisitor&) {}
    virtual void DeclareOperations(OperationTable&) {}
    virtual void Validate(SceneCheck&) const {}

    // Update Method: the engine runs each phase over every component of the
    // scene before the next phase starts; Update runs every frame on enabled
    // components of active objects.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    // Whether Update does anything at all: the engine keeps only these in its
    // per-frame list. ComponentOf answers from whether the class overrides
    // Update; a class of its own that does not say is taken to have one.
    virtual bool HasUpdate() const { return true; }
    // Fast-forward: the headless driver may pass over frames in which
    // nothing can happen (the pointer stays up, no scheduled call falls due).
    // QuietFrames says how many of the coming frames of `deltaTime` (at most
    // `limit`) this Update may sit out; SkipFrames then leaves the component
    // as running it in each of them would have, the engine's time reading
    // the last of them. 0, the default, has every frame run.
    virtual int64_t QuietFrames(double /*deltaTime*/, int64_t /*limit*/) const { return 0; }
    virtual void SkipFrames(int64_t /*count*/, double /*deltaTime*/) {}
    virtual void OnApplicationQuit() {}
    // The object went from inactive to active in the hierarchy.
    virtual void OnEnable() {}

    GameObject& gameObject() const { return *gameObject_; }
    Engine& engine() const;

    bool enabled = true;

private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
};

// Supplies Type() and Clone() (Prototype: a spawned copy is a member-wise copy
// whose references the engine then remaps into the copied subtree).
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    std::string_view Type() const override { return Derived::kType; }
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // Only Component's own Update has Component's member type.
    bool HasUpdate() const override
    {
        return !std::is_same_v<decltype(&Derived::Update), void (Component::*)()>;
    }
};

}  // namespace encore

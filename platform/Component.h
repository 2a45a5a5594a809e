#pragma once

// Component: everything that sits on a scene object, from a label to a game
// controller. Controllers are components that declare operations, which bound
// controls, scheduled calls and the headless driver invoke by name.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Fields.h"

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
        Push(std::move(name), ArgKind::None, [method](Component& c, const OperationArg&) {
            (static_cast<T&>(c).*method)();
        });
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
};

}  // namespace encore

#pragma once

// Scene objects: a tree of named objects, each with a transform and a list
// of components. Parents own their children and components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace encore {

class GameObject {
public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    // "/Canvas/Shop/Row"
    std::string Path() const;

    // --- activity
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Runs OnEnable on the components of objects that become active.
    void SetActive(bool active);

    // --- hierarchy
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const;  // null past the end
    GameObject* FindChild(std::string_view name) const;
    GameObject& AddChild(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> DetachChild(GameObject& child);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    // --- transform (world space; children follow their parent)
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 local)
    {
        localPosition_ = local;
        Moved();
    }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat local)
    {
        localRotation_ = local;
        Moved();
    }
    // Turns the object so that its forward axis points at `target`.
    void LookAt(Vec3 target);

    // --- presentation, used by the front-ends and preset tweens
    float alpha = 1;  // multiplies into the subtree
    float scale = 1;  // multiplies into the subtree
    float width = 0;  // size of the object's rectangle or picture
    float height = 0;

    // --- components
    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const;  // self first, then depth first
    Component& AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Deep copy of this object with its components and children. References
    // that point inside this subtree are remapped into the copy; others are
    // kept. The copy has no parent.
    std::unique_ptr<GameObject> CloneTree() const;

    Engine* engine() const { return engine_; }
    // Sets the engine on this object and its whole subtree.
    void SetEngine(Engine* engine);

private:
    void NotifyEnabled();
    void World(Vec3& position, Quat& rotation) const;
    // The transform or the parent changed: a newer stamp than any before.
    void Moved();
    // The newest stamp from here up to the root.
    uint64_t ChainStamp() const;

    std::string name_;
    bool active_ = true;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    Quat localRotation_;
    // The world transform as last worked out, for the chain whose newest
    // stamp was `worldFor_`: a tween moves an object of a still parent at
    // every step, and the parents' walk is the same each time.
    uint64_t stamp_ = 0;
    mutable uint64_t worldFor_ = 0;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    Engine* engine_ = nullptr;
};

template <class T>
T* GameObject::GetComponentInChildren() const
{
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : children_)
        if (T* found = child->GetComponentInChildren<T>()) return found;
    return nullptr;
}

template <class T>
requires std::derived_from<T, Component> Component* TypedReference<T>::FindOn(const GameObject& object) const
{
    return object.GetComponent<T>();
}

template <class Face>
requires std::derived_from<Face, Component> Face* NamedReference<Face>::Accept(Component* component) const
{
    return component->Type() == type_ ? dynamic_cast<Face*>(component) : nullptr;
}

template <class Face>
requires std::derived_from<Face, Component> Component* NamedReference<Face>::FindOn(
    const GameObject& object) const
{
    for (const auto& component : object.components())
        if (Accept(component.get()) != nullptr) return component.get();
    return nullptr;
}

}  // namespace encore

#include "platform/scene/GameObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "platform/scene/Engine.h"

namespace encore {

GameObject::GameObject(std::string name) : name_(std::move(name))
{
    Moved();
}

GameObject::~GameObject() = default;

std::string GameObject::Path() const
{
    std::vector<const GameObject*> chain;
    for (const GameObject* node = this; node != nullptr; node = node->parent_) chain.push_back(node);
    // The scene root is nameless and stands for the leading "/".
    if (chain.back()->name_.empty()) chain.pop_back();
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += '/';
        path += (*it)->name_;
    }
    return path;
}

// --- activity -------------------------------------------------------------------

bool GameObject::activeInHierarchy() const
{
    for (const GameObject* node = this; node != nullptr; node = node->parent_)
        if (!node->active_) return false;
    return true;
}

void GameObject::SetActive(bool active)
{
    if (active == active_) return;
    const bool parentActive = parent_ == nullptr || parent_->activeInHierarchy();
    active_ = active;
    if (!parentActive) return;  // nothing below changes in the hierarchy
    // The engine's per-frame list first, so that what OnEnable does is seen after it.
    if (engine_ != nullptr) engine_->ActivityChanged(*this);
    if (active) NotifyEnabled();
}

void GameObject::NotifyEnabled()
{
    // By index: an OnEnable may add components or children, or hide objects.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& component = *components_[i];
        if (component.enabled) component.OnEnable();
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        GameObject& child = *children_[i];
        if (child.activeInHierarchy()) child.NotifyEnabled();
    }
}

// --- hierarchy ------------------------------------------------------------------

GameObject* GameObject::GetChild(size_t index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const
{
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

GameObject& GameObject::AddChild(std::unique_ptr<GameObject> child)
{
    child->parent_ = this;
    child->Moved();
    children_.push_back(std::move(child));
    return *children_.back();
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject& child)
{
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const auto& owned) { return owned.get() == &child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<GameObject> detached = std::move(*it);
    children_.erase(it);
    detached->parent_ = nullptr;
    detached->Moved();
    return detached;
}

// --- transform ------------------------------------------------------------------

// Both in one walk up the parents, with the same arithmetic as each alone.
void GameObject::World(Vec3& position, Quat& rotation) const
{
    if (parent_ == nullptr) {
        position = localPosition_;
        rotation = localRotation_;
        return;
    }
    const uint64_t chain = ChainStamp();
    if (worldFor_ != chain) {
        parent_->World(worldPosition_, worldRotation_);
        worldPosition_ = worldPosition_ + worldRotation_ * localPosition_;
        worldRotation_ = worldRotation_ * localRotation_;
        worldFor_ = chain;
    }
    position = worldPosition_;
    rotation = worldRotation_;
}

namespace {

// Every object's stamps come from one count, so that a stamp taken later is
// newer than all before it, whichever object took it.
std::atomic<uint64_t> lastStamp{0};

}  // namespace

void GameObject::Moved()
{
    stamp_ = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Whatever moved or was moved on the way took a newer stamp than the chain
// had when the transform was worked out.
uint64_t GameObject::ChainStamp() const
{
    uint64_t newest = 0;
    for (const GameObject* node = this; node != nullptr; node = node->parent_)
        newest = std::max(newest, node->stamp_);
    return newest;
}

Vec3 GameObject::position() const
{
    if (parent_ == nullptr) return localPosition_;
    Vec3 position;
    Quat rotation;
    parent_->World(position, rotation);
    return position + rotation * localPosition_;
}

void GameObject::SetPosition(Vec3 world)
{
    Moved();
    if (parent_ == nullptr) {
        localPosition_ = world;
        return;
    }
    Vec3 position;
    Quat rotation;
    parent_->World(position, rotation);
    localPosition_ = rotation.Inverse() * (world - position);
}

Quat GameObject::rotation() const
{
    if (parent_ == nullptr) return localRotation_;
    return parent_->rotation() * localRotation_;
}

void GameObject::SetRotation(Quat world)
{
    localRotation_ = parent_ == nullptr ? world : parent_->rotation().Inverse() * world;
    Moved();
}

void GameObject::LookAt(Vec3 target)
{
    // Figures stay upright: only the heading turns, whatever the target's height.
    Vec3 direction = target - position();
    direction.y = 0;
    if (std::fabs(direction.x) < 1e-6f && std::fabs(direction.z) < 1e-6f) return;
    SetRotation(Quat::LookRotation(direction));
}

// --- components -----------------------------------------------------------------

Component& GameObject::AddComponent(std::unique_ptr<Component> component)
{
    component->gameObject_ = this;
    components_.push_back(std::move(component));
    return *components_.back();
}

void GameObject::SetEngine(Engine* engine)
{
    engine_ = engine;
    for (const auto& child : children_) child->SetEngine(engine);
}

// --- Prototype --------------------------------------------------------------------

namespace {

struct CloneMap {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    std::vector<Component*> copies;  // in scene order
};

// Points every reference into the original subtree at its copy.
class Remapper final : public FieldVisitor {
public:
    explicit Remapper(const CloneMap& map) : map_(map) {}

    void Int(std::string_view, int32_t&) override {}
    void Float(std::string_view, float&) override {}
    void Bool(std::string_view, bool&) override {}
    void Text(std::string_view, std::string&) override {}
    void Sprite(std::string_view, Picture&) override {}
    void Object(std::string_view, GameObject*& value) override
    {
        const auto it = map_.objects.find(value);
        if (it != map_.objects.end()) value = it->second;
    }
    void Reference(std::string_view, ReferenceSlot& slot) override
    {
        const auto it = map_.components.find(slot.Get());
        if (it != map_.components.end()) slot.Set(it->second);
    }
    void List(std::string_view name, ListSlot& list) override
    {
        for (size_t i = 0; i < list.Size(); ++i) list.Element(i, name, *this);
    }
    void Record(std::string_view, RecordSlot& record) override { record.Reflect(*this); }

private:
    const CloneMap& map_;
};

// Copies the structure and records which copy stands for which original; the
// references are fixed up once the whole subtree exists.
std::unique_ptr<GameObject> CopyStructure(const GameObject& original, CloneMap& map)
{
    auto copy = std::make_unique<GameObject>(original.name());
    copy->SetActive(original.activeSelf());
    copy->SetLocalPosition(original.localPosition());
    copy->SetLocalRotation(original.localRotation());
    copy->alpha = original.alpha;
    copy->scale = original.scale;
    copy->width = original.width;
    copy->height = original.height;
    map.objects[&original] = copy.get();
    for (const auto& component : original.components()) {
        Component& cloned = copy->AddComponent(component->Clone());
        map.components[component.get()] = &cloned;
        map.copies.push_back(&cloned);
    }
    for (const auto& child : original.children()) copy->AddChild(CopyStructure(*child, map));
    return copy;
}

}  // namespace

std::unique_ptr<GameObject> GameObject::CloneTree() const
{
    CloneMap map;
    std::unique_ptr<GameObject> copy = CopyStructure(*this, map);
    Remapper remapper(map);
    for (Component* const cloned : map.copies) cloned->Reflect(remapper);
    return copy;
}

}  // namespace encore

#include "platform/scene/Engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/scene/ScenePath.h"

namespace encore {

namespace {

// A component takes part in the run while its object hangs under the scene
// root; a destroyed object is detached at once, so this also says "not
// destroyed". `active` tells whether every object on the way is active.
struct Placement {
    bool inScene = false;
    bool active = true;
};

Placement PlacementOf(const Component& component, const GameObject& root)
{
    Placement placement;
    const GameObject* node = &component.gameObject();
    for (; node->parent() != nullptr; node = node->parent())
        if (!node->activeSelf()) placement.active = false;
    placement.inScene = node == &root;
    placement.active = placement.active && root.activeSelf();
    return placement;
}

bool ArgumentFits(ArgKind kind, const OperationArg& arg)
{
    switch (kind) {
        case ArgKind::None:
            return std::holds_alternative<std::monostate>(arg);
        case ArgKind::Int:
            return std::holds_alternative<int32_t>(arg);
        case ArgKind::Text:
            return std::holds_alternative<std::string>(arg);
        case ArgKind::Label: {
            const auto* label = std::get_if<Label*>(&arg);
            return label != nullptr && *label != nullptr;
        }
        case ArgKind::Toggle: {
            const auto* toggle = std::get_if<Toggle*>(&arg);
            return toggle != nullptr && *toggle != nullptr;
        }
    }
    return false;
}

bool IsWithin(const GameObject& object, const GameObject& ancestor)
{
    for (const GameObject* node = &object; node != nullptr; node = node->parent())
        if (node == &ancestor) return true;
    return false;
}

bool HoldsUpdate(const GameObject& object)
{
    for (const auto& component : object.components())
        if (component->HasUpdate()) return true;
    for (const auto& child : object.children())
        if (HoldsUpdate(*child)) return true;
    return false;
}

void CollectComponents(const GameObject& object, std::vector<Component*>& into)
{
    for (const auto& component : object.components()) into.push_back(component.get());
    for (const auto& child : object.children()) CollectComponents(*child, into);
}

}  // namespace

Engine::Engine(Services services)
    : services_(std::move(services)), scheduler_([this](Component& owner, const std::string& operation) {
          if (!Call(owner, operation, std::monostate{}))
              log().Write(fmt::format("scheduled call of {}.{} has no such operation without arguments",
                                      owner.Type(), operation));
      })
{
    scene_.root = std::make_unique<GameObject>("");
}

Engine::~Engine()
{
    // Components may unregister from the tweens and the scheduler as they go,
    // so the scene goes before the services it uses; the lists of it go first.
    updaters_.clear();
    awake_.clear();
    destroyed_.clear();
    scene_.root.reset();
    scene_.templates.reset();
}

// --- the run ------------------------------------------------------------------------

void Engine::Load(Scene scene)
{
    components_.clear();
    controllers_.clear();
    ++sceneChanges_;
    updaters_.clear();
    awake_.clear();
    pendingStarts_.clear();
    scene_ = std::move(scene);
    if (!scene_.root) scene_.root = std::make_unique<GameObject>("");
    scene_.root->SetEngine(this);
    if (scene_.templates) scene_.templates->SetEngine(this);
    std::vector<Component*> added;
    Register(*scene_.root, added);
}

void Engine::Register(GameObject& object, std::vector<Component*>& added)
{
    controllers_.clear();
    ++sceneChanges_;
    const size_t first = added.size();
    CollectComponents(object, added);
    components_.insert(components_.end(), added.begin() + static_cast<std::ptrdiff_t>(first), added.end());
    for (size_t i = first; i < added.size(); ++i) {
        if (!added[i]->HasUpdate()) continue;
        updaters_.push_back({added[i], nextOrder_++});
        Reconsider(updaters_.back());
    }
}

void Engine::Unregister(GameObject& object)
{
    controllers_.clear();
    ++sceneChanges_;
    std::vector<Component*> gone;
    CollectComponents(object, gone);
    const std::unordered_set<const Component*> goneSet(gone.begin(), gone.end());
    std::erase_if(components_, [&](const Component* c) { return goneSet.contains(c); });
    const auto isGone = [&](const Updater& u) { return goneSet.contains(u.component); };
    std::erase_if(updaters_, isGone);
    if (std::erase_if(awake_, isGone) > 0) ++awakeChanges_;
    std::erase_if(pendingStarts_, [&](const Component* c) { return goneSet.contains(c); });
    for (Component* const component : gone) {
        scheduler_.CancelAll(*component);
        if (const auto* source = dynamic_cast<const AudioSource*>(component)) audio().Forget(*source);
    }
}

void Engine::Begin()
{
    time_ = 0;
    deltaTime_ = 0;
    scheduler_.SetNow(0);
    // Objects spawned during these phases are awake already and start with
    // the first frame.
    const std::vector<Component*> loaded = components_;
    for (Component* const component : loaded)
        if (PlacementOf(*component, *scene_.root).inScene) component->Awake();
    for (Component* const component : loaded)
        if (PlacementOf(*component, *scene_.root).inScene) component->Start();
    destroyed_.clear();
    if (saveStore().HasPendingWrites()) saveStore().Commit();
    changesAtFrameEnd_ = saveStore().changes();
}

void Engine::Frame(double time, double deltaTime, bool pointerDown)
{
    time_ = time;
    deltaTime_ = deltaTime;
    pointerDown_ = pointerDown;
    changesAtFrameStart_ = saveStore().changes();
    if (changesAtFrameStart_ != changesAtFrameEnd_) ++outsideEdits_;

    const std::vector<Component*> starting = std::exchange(pendingStarts_, {});
    for (Component* const component : starting)
        if (PlacementOf(*component, *scene_.root).inScene) component->Start();

    scheduler_.RunDue(time);

    RunUpdates();
    tweens_.UpdateTo(time);
    audio().Update(deltaTime);
    destroyed_.clear();
    if (saveStore().HasPendingWrites()) saveStore().Commit();
    changesAtFrameEnd_ = saveStore().changes();
}

// Update Method over the components present when the phase began, in scene
// order; an object shown by an earlier Update is updated in this very phase
// when it comes later in the scene, one hidden or destroyed is not.
void Engine::RunUpdates()
{
    const uint64_t end = nextOrder_;  // spawned from here on: from the next frame
    uint64_t next = 0;
    size_t at = 0;
    uint64_t seen = awakeChanges_;
    for (;;) {
        if (seen != awakeChanges_) {
            seen = awakeChanges_;
            at = static_cast<size_t>(
                std::lower_bound(awake_.begin(), awake_.end(), next,
                                 [](const Updater& u, uint64_t order) { return u.order < order; }) -
                awake_.begin());
        }
        if (at == awake_.size() || awake_[at].order >= end) return;
        Component& component = *awake_[at].component;
        next = awake_[at].order + 1;
        ++at;
        if (component.enabled) component.Update();
    }
}

void Engine::ActivityChanged(const GameObject& object)
{
    // Most objects shown and hidden during play (coin pops, speech bubbles)
    // hold no Update at all: then there is nothing to reconsider.
    if (!HoldsUpdate(object)) return;
    for (const Updater& updater : updaters_)
        if (IsWithin(updater.component->gameObject(), object)) Reconsider(updater);
}

void Engine::Reconsider(const Updater& updater)
{
    const Placement placement = PlacementOf(*updater.component, *scene_.root);
    const bool awake = placement.inScene && placement.active;
    const auto at = std::lower_bound(awake_.begin(), awake_.end(), updater.order,
                                     [](const Updater& u, uint64_t order) { return u.order < order; });
    const bool listed = at != awake_.end() && at->order == updater.order;
    if (awake == listed) return;
    if (awake)
        awake_.insert(at, updater);
    else
        awake_.erase(at);
    ++awakeChanges_;
}

int64_t Engine::QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const
{
    if (!pendingStarts_.empty()) return 0;
    // The cheap bounds first: each later one only looks as far as the last.
    limit = scheduler_.QuietFrames(rate, next, limit);
    const double deltaTime = rate.deltaTime();
    for (const Updater& updater : awake_) {
        if (limit == 0) return 0;
        if (updater.component->enabled) limit = updater.component->QuietFrames(deltaTime, limit);
    }
    if (limit > 0) limit = tweens_.QuietFrames(rate, next, limit);
    if (limit > 0) limit = services_.audio->QuietFrames(deltaTime, limit);
    return limit;
}

void Engine::SkipFrames(const FrameRate& rate, int64_t next, int64_t count)
{
    if (count <= 0) return;
    time_ = rate.TimeOf(next + count - 1);
    deltaTime_ = rate.deltaTime();
    pointerDown_ = false;
    if (saveStore().changes() != changesAtFrameEnd_) ++outsideEdits_;
    scheduler_.SetNow(std::max(scheduler_.now(), time_));
    // In the order of a frame's phases, so that the last word on a value is the same.
    for (size_t i = 0; i < awake_.size(); ++i) {
        Component& component = *awake_[i].component;
        if (component.enabled) component.SkipFrames(count, deltaTime_);
    }
    tweens_.SkipFrames(rate, next, count);
    audio().SkipFrames(count, deltaTime_);
    destroyed_.clear();  // destroyed between frames: freed in the first of them
    if (saveStore().HasPendingWrites()) saveStore().Commit();
    changesAtFrameEnd_ = saveStore().changes();
}

void Engine::Quit()
{
    const std::vector<Component*> quitting = components_;
    for (Component* const component : quitting)
        if (PlacementOf(*component, *scene_.root).inScene) component->OnApplicationQuit();
    destroyed_.clear();
    if (saveStore().HasPendingWrites()) saveStore().Commit();
}

// --- scene ------------------------------------------------------------------------

GameObject* Engine::Find(std::string_view path) const
{
    return FindByPath(scene_.root.get(), scene_.templates.get(), path);
}

GameObject& Engine::Spawn(const GameObject& prototype, Vec3 position, Quat rotation)
{
    GameObject& copy = scene_.root->AddChild(prototype.CloneTree());
    copy.SetPosition(position);
    copy.SetRotation(rotation);
    copy.SetEngine(this);
    std::vector<Component*> added;
    Register(copy, added);
    for (Component* const component : added)
        if (PlacementOf(*component, *scene_.root).inScene) component->Awake();
    // An Awake may have destroyed the copy already; only survivors wait for
    // their Start.
    for (Component* const component : added)
        if (PlacementOf(*component, *scene_.root).inScene) pendingStarts_.push_back(component);
    return copy;
}

void Engine::Destroy(GameObject& object)
{
    GameObject* const parent = object.parent();
    if (parent == nullptr) return;  // the scene root, or destroyed already
    std::unique_ptr<GameObject> owned = parent->DetachChild(object);
    Unregister(object);
    tweens_.Forget(object);
    destroyed_.push_back(std::move(owned));
}

Component* Engine::FindController(std::string_view type) const
{
    if (const auto known = controllers_.find(type); known != controllers_.end()) return known->second;
    Component* found = nullptr;
    for (Component* const component : components_) {
        if (component->Type() != type) continue;
        found = component;
        break;
    }
    controllers_.emplace(std::string(type), found);
    return found;
}

const OperationTable& Engine::OperationsOf(const Component& component) const
{
    const std::string_view type = component.Type();
    if (const auto it = operations_.find(type); it != operations_.end()) return it->second;
    OperationTable table;
    // Declaring reads nothing of the instance; the table is the class's.
    const_cast<Component&>(component).DeclareOperations(table);
    return operations_.emplace(std::string(type), std::move(table)).first->second;
}

bool Engine::Call(Component& target, std::string_view operation, const OperationArg& arg)
{
    const Operation* const found = OperationsOf(target).Find(operation);
    if (found == nullptr || !ArgumentFits(found->arg, arg)) return false;
    found->invoke(target, arg);
    return true;
}

// --- services ---------------------------------------------------------------------

std::unique_ptr<AnalyticsReporter> Engine::MakeAndroidAnalytics() const
{
    return std::make_unique<FileAnalyticsClient>(services_.saveFolder / "events.jsonl", events());
}

std::unique_ptr<AnalyticsReporter> Engine::MakeNullAnalytics() const
{
    return std::make_unique<NullReporter>(events());
}

}  // namespace encore

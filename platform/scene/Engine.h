#pragma once

// The engine: owns the scene of one run and drives it (Game Loop). The
// services it hands to components belong to the front-end and outlive runs.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/FrameRate.h"
#include "platform/save/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Tweens.h"
#include "platform/services/Clock.h"
#include "platform/services/Services.h"

namespace encore {

struct Services {
    SaveStore* store = nullptr;
    Clock* clock = nullptr;
    AudioBackend* audio = nullptr;
    Haptics* haptics = nullptr;
    Log* log = nullptr;
    EventLog* events = nullptr;
    Random* random = nullptr;
    RuntimePlatform platform = RuntimePlatform::Other;
    std::filesystem::path saveFolder;  // the Android analytics file lives here
};

// A loaded scene: the live object tree and the templates that are spawned
// from (never updated or drawn themselves).
struct Scene {
    std::unique_ptr<GameObject> root;
    std::unique_ptr<GameObject> templates;
};

class Engine {
public:
    explicit Engine(Services services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- the run
    void Load(Scene scene);
    // The creation phase, then the before-first-frame phase, at game time 0;
    // then the writes so far are committed.
    void Begin();
    // One step of the Game Loop at game time `time` (seconds since Begin):
    // pending starts of spawned components, due scheduled calls, every-frame
    // updates, tweens, audio, destruction of destroyed objects, store commit.
    void Frame(double time, double deltaTime, bool pointerDown);
    // The quit phase, then a commit.
    void Quit();

    // --- fast-forward: frames at a fixed rate in which nothing can happen
    // How many frames from `next` on (at most `limit`) can pass that way,
    // the pointer staying up: no start pending, no scheduled call due, no
    // tween starting or completing, no sound ending, and every awake Update
    // able to sit them out (Component::QuietFrames).
    int64_t QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const;
    // Passes frames next .. next + count - 1, found quiet: everything stands
    // as if each of them had run, then the writes are committed.
    void SkipFrames(const FrameRate& rate, int64_t next, int64_t count);

    // --- scene
    GameObject& root() const { return *scene_.root; }
    GameObject* templates() const { return scene_.templates.get(); }
    // "/A/B" in the scene, "@A/B" among the templates (the rule of ScenePath.h).
    GameObject* Find(std::string_view path) const;
    // Prototype: a deep copy of `prototype` placed at the scene's top level.
    GameObject& Spawn(const GameObject& prototype, Vec3 position, Quat rotation);
    // Removes the object from the scene now; it is freed at the end of the frame.
    void Destroy(GameObject& object);

    // The scene's controller of this class (the first in scene order), or null.
    Component* FindController(std::string_view type) const;
    template <class T>
    T* FindController() const
    {
        return dynamic_cast<T*>(FindController(T::kType));
    }
    const OperationTable& OperationsOf(const Component& component) const;
    // Raised whenever components join or leave the scene (a load, a spawn, a
    // destroy): what a controller found among them holds while it stays the same.
    uint64_t sceneChanges() const { return sceneChanges_; }
    // Runs an operation of the component; false when it has no such operation
    // or the argument kind does not match.
    bool Call(Component& target, std::string_view operation, const OperationArg& arg);

    // --- time and input
    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }
    bool pointerDown() const { return pointerDown_; }
    // Something was saved since this frame began.
    bool FrameSaved() const { return saveStore().changes() != changesAtFrameStart_; }

    // --- edits from outside the frames: the save written between two frames
    // (the driver's pref set, a tool's or a test's own writes, a control
    // pressed) or the scene changed by the driver (text, toggle). What a
    // controller keeps derived from the save or the scene holds while this
    // count stays the same.
    uint64_t outsideEdits() const { return outsideEdits_; }
    void NoteOutsideEdit() { ++outsideEdits_; }

    // --- services
    PrefsStore& store() const { return *services_.store; }
    SaveStore& saveStore() const { return *services_.store; }
    const Clock& clock() const { return *services_.clock; }
    AudioBackend& audio() const { return *services_.audio; }
    Haptics& haptics() const { return *services_.haptics; }
    Log& log() const { return *services_.log; }
    EventLog& events() const { return *services_.events; }
    Random& random() const { return *services_.random; }
    RuntimePlatform platform() const { return services_.platform; }
    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return tweens_; }
    // A new Android analytics client (events.jsonl beside the save).
    std::unique_ptr<AnalyticsReporter> MakeAndroidAnalytics() const;
    std::unique_ptr<AnalyticsReporter> MakeNullAnalytics() const;

    // Every component of the live scene, in scene order.
    const std::vector<Component*>& components() const { return components_; }

    // An object's activeInHierarchy changed (GameObject::SetActive says so).
    void ActivityChanged(const GameObject& object);

private:
    // A component with an Update, numbered in scene order: spawned objects
    // join the scene at its end, so numbers only grow along the scene.
    struct Updater {
        Component* component;
        uint64_t order;
    };

    void Register(GameObject& object, std::vector<Component*>& added);
    void Unregister(GameObject& object);
    void RunUpdates();
    // Puts the updater in the awake list or takes it out, as its object stands now.
    void Reconsider(const Updater& updater);

    Services services_;
    Scene scene_;
    Scheduler scheduler_;
    Tweens tweens_;
    std::vector<Component*> components_;
    std::vector<Updater> updaters_;  // every one in the scene, in scene order
    std::vector<Updater> awake_;     // those whose object is active, in scene order
    uint64_t nextOrder_ = 0;
    uint64_t awakeChanges_ = 0;  // tells a running update phase to look again
    std::vector<Component*> pendingStarts_;
    std::vector<std::unique_ptr<GameObject>> destroyed_;
    mutable std::map<std::string, OperationTable, std::less<>> operations_;
    // FindController's answers (null ones too) while the scene's components
    // stay the same: the driver and the bound controls ask on every command.
    mutable std::map<std::string, Component*, std::less<>> controllers_;
    double time_ = 0;
    double deltaTime_ = 0;
    bool pointerDown_ = false;
    uint64_t changesAtFrameStart_ = 0;
    uint64_t changesAtFrameEnd_ = 0;  // of the last frame run or passed over
    uint64_t outsideEdits_ = 0;
    uint64_t sceneChanges_ = 0;
};

}  // namespace encore

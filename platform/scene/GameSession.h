#pragma once

// One game on one save, as every front-end plays it (the window, the page,
// the headless driver, the benchmarks, the test rigs): the services, the
// engine, the store and the loaded scene, and the few things done to them,
// begin, a frame, a restart on new save contents, quit. A front-end brings
// its clock, audio and haptics, feeds the session its time steps and its
// pointer, and draws what the session's engine holds.

#include <functional>
#include <memory>

#include "platform/save/SaveError.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ServiceBuilder.h"

namespace encore {

class GameSession {
public:
    // Where each run's scene comes from; throws SceneError.
    using SceneSource = std::function<Scene()>;

    GameSession(const ServiceBuilder::Settings& settings, SceneSource scene);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Made first, so that the front-end's parts can write to its log and events.
    ServiceBuilder& services() { return services_; }
    // Before the first run: the front-end's clock, audio and haptics, which
    // it keeps alive as long as the session.
    void Connect(Clock& clock, AudioBackend& audio, Haptics& haptics);
    // Between runs: the save the next run plays on, owned or borrowed.
    void UseStore(std::unique_ptr<SaveStore> store);
    void UseStore(SaveStore& store);
    SaveStore& store() const { return *store_; }

    // A front-end's hooks on each run's controllers (an import's file
    // chooser, the page's downloads): after the scene is loaded, before its
    // creation steps.
    std::function<void(Engine&)> onLoad;
    // Where a save that cannot be written is told (a full disk: the writes
    // stay pending and the game plays on); unset, the SaveError is thrown.
    std::function<void(const SaveError&)> onSaveFailure;

    // A new run on the store: the scene loaded, then the creation and
    // before-first-frame steps, at game time 0.
    void Begin();
    void Begin(Scene scene);
    // The same in two steps, for a rig that looks at the loaded scene before
    // its creation steps: Load ends a run still going as a killed game's
    // would, then loads the scene into a new engine; Start begins it.
    void Load(Scene scene);
    void Start();
    // One frame `deltaTime` after the last, the front-end's clock having cut
    // a stall short.
    void Frame(double deltaTime, bool pointerDown);
    // The quit steps (the leave time is saved), then the run ends with its
    // writes committed.
    void Quit();
    // The run ends as a killed game's would: no quit steps.
    void Abandon();
    // The game starts again on new save contents, as a quit and a relaunch
    // would: the quit steps, then `replace` puts the new contents in place
    // (the old game kept as a backup, through the store's own replace
    // step), then a new run. When `replace` throws, the new run plays on the
    // save as it was, and what it threw is thrown after that run has begun.
    void Restart(const std::function<void()>& replace);

    bool running() const { return engine_ != nullptr; }
    // The run's engine; only while running().
    Engine& engine() const { return *engine_; }
    // Seconds of game time since the run began.
    double time() const { return time_; }

private:
    template <typename Step>
    void Guarded(Step step);

    ServiceBuilder services_;
    SceneSource scene_;
    Clock* clock_ = nullptr;
    AudioBackend* audio_ = nullptr;
    Haptics* haptics_ = nullptr;
    std::unique_ptr<SaveStore> ownedStore_;
    SaveStore* store_ = nullptr;
    std::unique_ptr<Engine> engine_;
    double time_ = 0;
};

}  // namespace encore

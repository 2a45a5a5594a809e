#pragma once

// A game run as the headless driver runs it: a scene file loaded with the
// engine's components and the game's controllers, frames at 60 fps on a game
// clock that the wall clock follows, and relaunches over the same save.
// Everything lives in memory or in the fixture's own temporary folder.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameComponents.h"
#include "core/GameManager.h"
#include "platform/draw/Widgets.h"
#include "platform/load/SceneLoader.h"
#include "platform/save/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameSession.h"
#include "platform/services/Clock.h"
#include "platform/services/Services.h"
#include "tests/support/TempFolder.h"

namespace encore::testing {

class GameFixture {
public:
    static constexpr int kFps = 60;

    // The wall clock of the first launch: a fixed moment, so that saved
    // leave times are the same on every machine.
    explicit GameFixture(RuntimePlatform platform = RuntimePlatform::Other,
                         WallTime start = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} +
                                          std::chrono::hours{12})
        : session({7, false, platform, folder.path()}, {}), anchor_(start), clock_(start)
    {
        session.UseStore(store);
        session.Connect(clock_, audio, haptics);
    }
    ~GameFixture() { session.Abandon(); }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // --- runs

    // Loads the scene into a new engine over the same save; a run still going
    // ends as if the game were killed (no quit step).
    void Load(const std::filesystem::path& sceneFile) { Install(LoadSceneFile(sceneFile, factory_)); }
    void LoadText(std::string_view sceneText) { Install(LoadSceneText(sceneText, "test scene", factory_)); }

    // The creation and before-first-frame steps.
    void Begin()
    {
        engine();
        clock_.Set(anchor_);
        session.Start();
    }

    void Launch(const std::filesystem::path& sceneFile)
    {
        Load(sceneFile);
        Begin();
    }

    // The quit step; the wall clock of the next launch carries on from here.
    void Quit()
    {
        engine();
        session.Quit();
        anchor_ = WallNow();
        frames_ = 0;
    }

    // The process dies after its last frame: no quit step. The wall clock of
    // the next launch carries on from here.
    void Kill()
    {
        anchor_ = WallNow();
        frames_ = 0;
    }

    // Time away between two runs, on the wall clock only.
    void Away(std::chrono::minutes minutes) { anchor_ += minutes; }

    // Runs round(seconds × 60) frames.
    void Run(double seconds) { Frames(static_cast<int64_t>(seconds * kFps + 0.5)); }
    void Frames(int64_t count)
    {
        for (int64_t i = 0; i < count; ++i) {
            ++frames_;
            clock_.Set(WallNow());
            engine().Frame(time(), 1.0 / kFps, tapPending_);
            tapPending_ = false;
        }
    }
    // The primary pointer goes down in the next frame.
    void Tap() { tapPending_ = true; }

    // Game seconds since the creation step of this run.
    double time() const { return static_cast<double>(frames_) / kFps; }

    // --- the scene

    Engine& engine() const
    {
        if (!session.running()) throw std::logic_error("no scene loaded");
        return session.engine();
    }
    template <class T>
    T& Controller() const
    {
        T* const found = engine().FindController<T>();
        if (found == nullptr) throw std::logic_error("the scene has no " + std::string(T::kType));
        return *found;
    }
    GameObject& Object(std::string_view path) const
    {
        GameObject* const found = engine().Find(path);
        if (found == nullptr) throw std::logic_error("no object at " + std::string(path));
        return *found;
    }
    template <class T>
    T& Widget(std::string_view path) const
    {
        T* const found = Object(path).GetComponent<T>();
        if (found == nullptr)
            throw std::logic_error("no " + std::string(T::kType) + " at " + std::string(path));
        return *found;
    }
    const std::string& Text(std::string_view path) const { return Widget<Label>(path).text; }
    bool Shown(std::string_view path) const { return Object(path).activeInHierarchy(); }
    void Press(std::string_view path) const { Widget<Button>(path).Press(); }

    // --- what the game did

    // The recorded events since the last call, parsed.
    std::vector<nlohmann::json> TakeEvents()
    {
        std::vector<nlohmann::json> parsed;
        for (const std::string& line : events.Take()) parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }
    // Of those, the ones of one kind ("analytics", "flush", "haptic", "audio", "log").
    std::vector<nlohmann::json> TakeEvents(std::string_view kind)
    {
        std::vector<nlohmann::json> matching;
        for (nlohmann::json& event : TakeEvents())
            if (event.value("kind", "") == kind) matching.push_back(std::move(event));
        return matching;
    }

    // --- services, shared by every run of the fixture
    TempFolder folder;                             // the Android analytics file goes here
    GameSession session;                           // the engine of each run, on the services below
    ServiceBuilder& builder = session.services();  // the event record, the log, the random numbers
    MemoryStore store;
    EventLog& events = builder.events;
    Log& log = builder.log;
    RecordedHaptics haptics{events};
    SilentAudio audio;
    Random& random = builder.random;

private:
    void Install(Scene scene)
    {
        frames_ = 0;
        tapPending_ = false;
        session.Load(std::move(scene));
    }

    // The wall clock moves with game time, from this run's start.
    WallTime WallNow() const
    {
        return anchor_ + std::chrono::duration_cast<WallTime::duration>(
                             std::chrono::nanoseconds(frames_ * int64_t{1'000'000'000} / kFps));
    }

    WallTime anchor_;
    ManualClock clock_;
    ComponentFactory factory_ = GameFactory();
    int64_t frames_ = 0;
    bool tapPending_ = false;
};

// The game core's test scene: the central controller, the economy and the
// audio manager with every widget they use, and a valid quiz and popup setup.
inline std::filesystem::path CoreScene()
{
    return std::filesystem::path(ENCORE_TEST_DATA) / "core_scene.json";
}

// The same scene as JSON, for tests that add objects or change values before
// loading it with LoadText.
inline nlohmann::json CoreSceneJson()
{
    std::ifstream in(CoreScene());
    return nlohmann::json::parse(in, nullptr, true, true);
}

// The component of `type` on the top-level object `name` of a scene's JSON.
inline nlohmann::json& ComponentJson(nlohmann::json& scene, std::string_view name, std::string_view type)
{
    for (nlohmann::json& object : scene.at("objects")) {
        if (object.at("name") != name) continue;
        for (nlohmann::json& component : object.at("components"))
            if (component.at("type") == type) return component;
    }
    throw std::logic_error("no " + std::string(type) + " on " + std::string(name));
}

// --- reading the recorded events

inline size_t CountAudio(const std::vector<nlohmann::json>& events, std::string_view source,
                         std::string_view action)
{
    size_t count = 0;
    for (const nlohmann::json& event : events)
        if (event.value("kind", "") == "audio" && event.value("source", "") == source &&
            event.value("action", "") == action)
            ++count;
    return count;
}

// Haptic pulses of any kind, or of one ("selection", "pop").
inline size_t CountHaptics(const std::vector<nlohmann::json>& events, std::string_view pulse = "")
{
    size_t count = 0;
    for (const nlohmann::json& event : events)
        if (event.value("kind", "") == "haptic" && (pulse.empty() || event.value("pulse", "") == pulse))
            ++count;
    return count;
}

}  // namespace encore::testing

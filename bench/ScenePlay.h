#pragma once

// The default scene run as the headless driver runs it: 60 frames a second
// on a game clock that the wall clock follows, on the store a benchmark
// gives (in memory, or a real file).

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Assets.h"
#include "app/GameComponents.h"
#include "platform/base/FrameRate.h"
#include "platform/draw/Widgets.h"
#include "platform/load/SceneLoader.h"
#include "platform/save/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/scene/FrameStepper.h"
#include "platform/scene/GameSession.h"
#include "platform/services/Clock.h"
#include "platform/services/Services.h"

namespace encore {

class ScenePlay {
public:
    static constexpr int kFps = 60;

    explicit ScenePlay(SaveStore& store) : clock_(start_)
    {
        const char* const chosen = ::getenv("ENCORE_ASSETS");
        const auto assets = FindAssets(
            chosen != nullptr ? std::optional<std::filesystem::path>(chosen) : std::nullopt, ExecutableDir());
        session_.UseStore(store);
        session_.Connect(clock_, audio_, haptics_);
        session_.Begin(LoadSceneFile(DefaultScene(assets), GameFactory()));
    }
    ~ScenePlay() { session_.Abandon(); }

    void Frame(bool tap = false)
    {
        ++frames_;
        clock_.Set(At(frames_));
        engine().Frame(static_cast<double>(frames_) / kFps, 1.0 / kFps, tap);
        // Nobody reads the record here; keep it from growing without end.
        if (frames_ % kFps == 0) session_.services().events.Take();
    }
    void Run(double seconds)
    {
        for (int64_t i = 0; i < static_cast<int64_t>(seconds * kFps); ++i) Frame();
    }
    // The next `frames` frames as `advance` runs them.
    FrameStepper Advance(int64_t frames, Stepping stepping)
    {
        FrameStepper stepper(engine(), FrameRate{kFps}, stepping);
        stepper.onFrame = [this](int64_t frame) {
            clock_.Set(At(frame));
            session_.services().events.Take();
        };
        stepper.Advance(frames);
        return stepper;
    }

    bool Shown(const char* path) const
    {
        const GameObject* const object = engine().Find(path);
        return object != nullptr && object->activeInHierarchy();
    }
    void Press(const std::string& path) const
    {
        if (GameObject* const object = engine().Find(path))
            if (Button* const button = object->GetComponent<Button>()) button->Press();
    }

    Engine& engine() const { return session_.engine(); }
    // Game time played by Frame().
    std::chrono::nanoseconds Elapsed() const
    {
        return std::chrono::nanoseconds(frames_ * int64_t{1'000'000'000} / kFps);
    }

private:
    WallTime At(int64_t frame) const
    {
        return start_ + std::chrono::duration_cast<WallTime::duration>(
                            std::chrono::nanoseconds(frame * int64_t{1'000'000'000} / kFps));
    }

    GameSession session_{{7, false, RuntimePlatform::Other, std::filesystem::temp_directory_path()}, {}};
    WallTime start_ = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours{12};
    ManualClock clock_;
    SilentAudio audio_;
    RecordedHaptics haptics_{session_.services().events};
    int64_t frames_ = 0;
};

}  // namespace encore

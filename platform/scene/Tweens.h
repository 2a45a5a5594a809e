#pragma once

// The tweening service: float, integer and position tweens advanced by the
// frame loop, plus preset tweens configured on scene objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/FrameRate.h"
#include "platform/scene/GameObject.h"

namespace encore {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack, InOutSine };

float Evaluate(Ease ease, float t);  // t in 0..1
// "linear", "inQuad", "outQuad", ...; false for an unknown name
bool ParseEase(std::string_view name, Ease& ease);

// When the headless driver fast-forwards, the updates between a tween's start
// and its completion may be caught up in one: an onUpdate must set what its
// value says (or add what changed since the value it saw last), never count
// on being called at every step.
struct TweenOptions {
    float delay = 0;
    Ease ease = Ease::OutQuad;
    std::string id;                    // empty: no id
    std::function<void()> onStart;     // first update after the delay
    std::function<void()> onComplete;  // after the last update
};

class TweenPreset;

// A tween's clock: started by the first update after a start or restart, it
// reads the game time from there.
struct TweenClock {
    bool running = false;
    double startedAt = 0;
};

class Tweens {
public:
    Tweens();
    ~Tweens();

    // Each update gets the eased value; the last one is exactly `to`.
    void Float(float from, float to, float duration, std::function<void(float)> onUpdate,
               TweenOptions options = {});
    // Values are rounded to the nearest integer.
    void Int(int32_t from, int32_t to, float duration, std::function<void(int32_t)> onUpdate,
             TweenOptions options = {});
    // Moves from wherever the object is when the tween starts.
    void Move(GameObject& target, Vec3 to, float duration, TweenOptions options = {});

    // Pauses every tween and preset with this id; paused tweens never complete
    // (nothing resumes them, so paused tweens are dropped; presets stay).
    void PauseById(std::string_view id);
    // Restarts every tween and preset with this id from the beginning, delay included.
    void RestartById(std::string_view id);
    // Restarts the presets on this object.
    void RestartPresets(GameObject& object);

    // Advances every tween and preset to game time `now` (the engine's).
    void UpdateTo(double now);
    // The same, `deltaTime` after the last update.
    void Update(double deltaTime) { UpdateTo(now_ + deltaTime); }
    // Fast-forward: how many frames from `next` on (at most `limit`) start
    // and complete nothing, only moving values on.
    int64_t QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const;
    // Passes frames next .. next + count - 1, found quiet: each value is set
    // where the last of them puts it.
    void SkipFrames(const FrameRate& rate, int64_t next, int64_t count);
    // Drops the tweens that move this object or its subtree (it is being destroyed).
    void Forget(const GameObject& object);
    // Tweens and presets that are still to complete.
    size_t RunningCount() const;

    void AddPreset(TweenPreset& preset);
    void RemovePreset(TweenPreset& preset);

private:
    friend class TweenPreset;  // tells of its starts
    struct Tween;
    std::vector<std::unique_ptr<Tween>> tweens_;
    // Takes the blanked entries out of presets_, when there are any.
    void DropRemovedPresets();

    std::vector<TweenPreset*> presets_;
    bool presetsRemoved_ = false;  // presets_ holds blanked entries

    // Most presets stand still most of the time: the walks over them visit
    // the places in presets_ of those playing as of the last start, made
    // again after the next one (or after presets_ was tidied). Stopping
    // needs no remaking: every visit checks playing().
    void NotePresetStarted() { ++presetStarts_; }
    const std::vector<size_t>& PlayingPresets() const;
    uint64_t presetStarts_ = 1;
    mutable uint64_t playingFor_ = 0;  // presetStarts_ when playingPlaces_ was made
    mutable std::vector<size_t> playingPlaces_;
    double now_ = 0;  // game time of the last update
};

// A tween set up in the scene on its object: "moveBy" (offset from where the
// object is at the restart), "fade" (object alpha) or "scale" (object scale).
class TweenPreset : public ComponentOf<TweenPreset> {
public:
    static constexpr std::string_view kType = "TweenPreset";
    std::string id;
    std::string kind = "moveBy";
    float from = 0, to = 1;                       // fade and scale
    float offsetX = 0, offsetY = 0, offsetZ = 0;  // moveBy
    float duration = 1;
    float delay = 0;
    std::string ease = "outQuad";
    bool autoPlay = false;  // restart whenever the object becomes active
    bool hideOnComplete = false;

    TweenPreset() = default;
    TweenPreset(const TweenPreset& other);
    TweenPreset& operator=(const TweenPreset&) = delete;
    ~TweenPreset() override;

    void Restart();
    void Pause();
    bool playing() const { return playing_; }
    // Advanced by Tweens::UpdateTo, or caught up by Tweens::SkipFrames.
    void Step(double now);
    // A preset has no Update of its own: the tween service passes it over
    // frames through these, by frame rate rather than by frame length.
    using Component::QuietFrames;
    using Component::SkipFrames;
    int64_t QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const;
    void SkipFrames(const FrameRate& rate, int64_t next, int64_t count);

    void Awake() override;  // registers with the tween service
    void OnEnable() override;
    void Reflect(FieldVisitor& v) override;
    void Validate(SceneCheck& check) const override;  // kind, ease, no negative times

private:
    enum class Property { Position, Alpha, Scale, None };
    void Apply(float eased, bool last);
    int64_t EndFrame(const FrameRate& rate) const;

    // What the frame of the end was found for.
    struct EndKey {
        int32_t fps = 0;
        double startedAt = 0;
        float delay = 0, duration = 0;
        friend bool operator==(const EndKey&, const EndKey&) = default;
    };

    friend class Tweens;  // keeps owner_ in step with its list
    Tweens* owner_ = nullptr;
    Property property_ = Property::None;  // `kind` and `ease` as of the last restart
    Ease easing_ = Ease::OutQuad;
    bool settingsRead_ = false;
    std::string readKind_, readEase_;  // what property_ and easing_ were read from
    bool playing_ = false;
    TweenClock clock_;
    Vec3 origin_;
    mutable EndKey endKey_;  // fps 0: none found yet
    mutable int64_t endFrame_ = 0;
};

}  // namespace encore

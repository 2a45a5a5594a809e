#include "platform/scene/Tweens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/scene/Engine.h"

namespace encore {

namespace {

// Game time may be a sum of frame durations: thirty steps of 1/60 s must end
// a 0.5 s delay.
constexpr double kEpsilon = 1e-9;

struct NamedEase {
    std::string_view name;
    Ease ease;
};

constexpr std::array<NamedEase, 7> kEases{{
    {"linear", Ease::Linear},
    {"inQuad", Ease::InQuad},
    {"outQuad", Ease::OutQuad},
    {"inOutQuad", Ease::InOutQuad},
    {"outCubic", Ease::OutCubic},
    {"outBack", Ease::OutBack},
    {"inOutSine", Ease::InOutSine},
}};

// Where a tween stands at one update.
struct Phase {
    bool active = false;  // the delay has passed
    bool last = false;    // this update reaches the end value
    float t = 0;          // linear progress, 0..1
};

// The first update after a start or restart only starts the clock: the time
// of the frame so far went by before the tween existed. From there the clock
// reads the game time, so that frames passed over in one go end where
// stepping through them would have.
Phase PhaseAt(TweenClock& clock, double now, float delay, float duration)
{
    if (!clock.running) {
        clock.running = true;
        clock.startedAt = now;
    }
    const double running = now - clock.startedAt - delay;
    if (running + kEpsilon < 0) return {};
    if (running + kEpsilon >= duration) return {true, true, 1};
    return {true, false, static_cast<float>(std::max(0.0, running) / duration)};
}

// How many frames from `next` on (at most `limit`) only move the value on:
// still in the delay, or past it without starting or ending anything. A tween
// that has begun starts nothing more.
int64_t QuietFrames(TweenClock clock, bool begun, float delay, float duration, const FrameRate& rate,
                    int64_t next, int64_t limit)
{
    if (!clock.running) PhaseAt(clock, rate.TimeOf(next), delay, duration);
    // It starts when the delay is over, and ends its duration later.
    const double first = clock.startedAt + delay + (begun ? duration : 0.0f) - kEpsilon;
    return rate.FramesBefore(
        next, limit,
        [&](int64_t frame) {
            TweenClock at = clock;
            const Phase phase = PhaseAt(at, rate.TimeOf(frame), delay, duration);
            return phase.active && (!begun || phase.last);
        },
        first);
}

// The phase at the last of the frames next .. last, the clock started in the
// first when it was not yet.
Phase SkipTo(TweenClock& clock, float delay, float duration, const FrameRate& rate, int64_t next,
             int64_t last)
{
    if (!clock.running) PhaseAt(clock, rate.TimeOf(next), delay, duration);
    return PhaseAt(clock, rate.TimeOf(last), delay, duration);
}

double Between(double from, double to, float eased)
{
    return from + (to - from) * eased;
}

bool IsWithin(const GameObject& object, const GameObject& root)
{
    for (const GameObject* o = &object; o != nullptr; o = o->parent())
        if (o == &root) return true;
    return false;
}

}  // namespace

// --- Easing ---------------------------------------------------------------------

float Evaluate(Ease ease, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad: {
            const float u = 2 - 2 * t;
            return t < 0.5f ? 2 * t * t : 1 - u * u / 2;
        }
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::OutBack: {
            constexpr float kOvershoot = 1.70158f;
            const float u = t - 1;
            return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
        }
        case Ease::InOutSine:
            return (1 - std::cos(std::numbers::pi_v<float> * t)) / 2;
    }
    return t;
}

bool ParseEase(std::string_view name, Ease& ease)
{
    for (const NamedEase& known : kEases) {
        if (known.name != name) continue;
        ease = known.ease;
        return true;
    }
    return false;
}

// --- Tweens -----------------------------------------------------------------------

struct Tweens::Tween {
    enum class Kind { Float, Int, Move };
    // Everything but Running is dropped at the end of the update.
    enum class State { Running, Completed, Paused, Forgotten };

    Kind kind = Kind::Float;
    double from = 0, to = 0;  // Float and Int; a double holds every int32 exactly
    float duration = 0;
    TweenOptions options;
    std::function<void(float)> onFloat;
    std::function<void(int32_t)> onInt;
    GameObject* target = nullptr;  // Move
    Vec3 moveFrom, moveTo;

    State state = State::Running;
    TweenClock clock;
    bool begun = false;       // the delay has passed and onStart has run
    uint32_t generation = 0;  // raised by every restart

    void Restart()
    {
        clock = {};
        begun = false;
        ++generation;
    }

    void Step(double now);
    void Apply(const Phase& phase);
};

void Tweens::Tween::Step(double now)
{
    const Phase phase = PhaseAt(clock, now, options.delay, duration);
    if (!phase.active) return;
    // A callback may pause, forget or restart this very tween; it stops here then.
    const uint32_t run = generation;
    const auto interrupted = [&] { return state != State::Running || generation != run; };
    if (!begun) {
        begun = true;
        if (target != nullptr) moveFrom = target->position();
        if (options.onStart) options.onStart();
        if (interrupted()) return;
    }
    Apply(phase);
    if (interrupted() || !phase.last) return;
    state = State::Completed;
    if (options.onComplete) options.onComplete();
}

void Tweens::Tween::Apply(const Phase& phase)
{
    const float eased = Evaluate(options.ease, phase.t);
    switch (kind) {
        case Kind::Float:
            if (onFloat) onFloat(static_cast<float>(phase.last ? to : Between(from, to, eased)));
            break;
        case Kind::Int:
            if (onInt) onInt(static_cast<int32_t>(std::lround(phase.last ? to : Between(from, to, eased))));
            break;
        case Kind::Move:
            target->SetPosition(phase.last ? moveTo : Lerp(moveFrom, moveTo, eased));
            break;
    }
}

Tweens::Tweens() = default;

Tweens::~Tweens()
{
    // Presets may outlive the service when the scene is torn down after it.
    for (TweenPreset* preset : presets_)
        if (preset != nullptr) preset->owner_ = nullptr;
}

void Tweens::Float(float from, float to, float duration, std::function<void(float)> onUpdate,
                   TweenOptions options)
{
    auto tween = std::make_unique<Tween>();
    tween->kind = Tween::Kind::Float;
    tween->from = from;
    tween->to = to;
    tween->duration = std::max(0.0f, duration);
    tween->options = std::move(options);
    tween->onFloat = std::move(onUpdate);
    tweens_.push_back(std::move(tween));
}

void Tweens::Int(int32_t from, int32_t to, float duration, std::function<void(int32_t)> onUpdate,
                 TweenOptions options)
{
    auto tween = std::make_unique<Tween>();
    tween->kind = Tween::Kind::Int;
    tween->from = from;
    tween->to = to;
    tween->duration = std::max(0.0f, duration);
    tween->options = std::move(options);
    tween->onInt = std::move(onUpdate);
    tweens_.push_back(std::move(tween));
}

void Tweens::Move(GameObject& target, Vec3 to, float duration, TweenOptions options)
{
    auto tween = std::make_unique<Tween>();
    tween->kind = Tween::Kind::Move;
    tween->target = &target;
    tween->moveTo = to;
    tween->duration = std::max(0.0f, duration);
    tween->options = std::move(options);
    tweens_.push_back(std::move(tween));
}

void Tweens::PauseById(std::string_view id)
{
    // Nothing resumes a paused tween, so it is simply dropped.
    for (const auto& tween : tweens_)
        if (tween->state == Tween::State::Running && tween->options.id == id)
            tween->state = Tween::State::Paused;
    for (TweenPreset* preset : presets_)
        if (preset != nullptr && preset->id == id) preset->Pause();
}

void Tweens::RestartById(std::string_view id)
{
    for (const auto& tween : tweens_)
        if (tween->state == Tween::State::Running && tween->options.id == id) tween->Restart();
    for (size_t i = 0; i < presets_.size(); ++i)
        if (presets_[i] != nullptr && presets_[i]->id == id) presets_[i]->Restart();
}

void Tweens::RestartPresets(GameObject& object)
{
    // The object's own components rather than every preset of the scene:
    // the coin pops restart theirs on every income tick. Presets register in
    // their Awake, in the order of their object's components.
    for (size_t i = 0; i < object.components().size(); ++i)
        if (auto* preset = dynamic_cast<TweenPreset*>(object.components()[i].get());
            preset != nullptr && preset->owner_ == this)
            preset->Restart();
}

void Tweens::UpdateTo(double now)
{
    now_ = now;
    // Tweens started by callbacks during this update wait for the next one.
    // Nothing is removed until the end, so the lists stay valid while
    // callbacks start, pause, restart or forget tweens.
    const size_t tweenCount = tweens_.size();
    for (size_t i = 0; i < tweenCount; ++i) {
        Tween& tween = *tweens_[i];
        if (tween.state == Tween::State::Running) tween.Step(now);
    }
    // A preset's step moves, fades or hides its own object and starts
    // nothing, so the list holds for the whole walk.
    for (const size_t i : PlayingPresets())
        if (TweenPreset* preset = presets_[i]; preset != nullptr && preset->playing()) preset->Step(now);

    std::erase_if(tweens_, [](const auto& tween) { return tween->state != Tween::State::Running; });
    DropRemovedPresets();
}

const std::vector<size_t>& Tweens::PlayingPresets() const
{
    if (playingFor_ == presetStarts_) return playingPlaces_;
    playingPlaces_.clear();
    for (size_t i = 0; i < presets_.size(); ++i)
        if (presets_[i] != nullptr && presets_[i]->playing()) playingPlaces_.push_back(i);
    playingFor_ = presetStarts_;
    return playingPlaces_;
}

int64_t Tweens::QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const
{
    for (const auto& tween : tweens_) {
        if (limit == 0) return 0;
        if (tween->state != Tween::State::Running) continue;  // dropped by the next update
        limit = encore::QuietFrames(tween->clock, tween->begun, tween->options.delay, tween->duration, rate,
                                    next, limit);
    }
    for (const size_t i : PlayingPresets()) {
        if (limit == 0) return 0;
        if (const TweenPreset* preset = presets_[i]; preset != nullptr && preset->playing())
            limit = preset->QuietFrames(rate, next, limit);
    }
    return limit;
}

void Tweens::SkipFrames(const FrameRate& rate, int64_t next, int64_t count)
{
    if (count <= 0) return;
    const int64_t last = next + count - 1;
    now_ = rate.TimeOf(last);
    // As Update: by index, and the lists tidied at the end.
    const size_t tweenCount = tweens_.size();
    for (size_t i = 0; i < tweenCount; ++i) {
        Tween& tween = *tweens_[i];
        if (tween.state != Tween::State::Running) continue;
        const Phase phase = SkipTo(tween.clock, tween.options.delay, tween.duration, rate, next, last);
        if (phase.active) tween.Apply(phase);
    }
    // Passing frames over moves values only: it starts nothing.
    for (const size_t i : PlayingPresets())
        if (TweenPreset* preset = presets_[i]; preset != nullptr && preset->playing())
            preset->SkipFrames(rate, next, count);

    std::erase_if(tweens_, [](const auto& tween) { return tween->state != Tween::State::Running; });
    DropRemovedPresets();
}

void Tweens::Forget(const GameObject& object)
{
    for (const auto& tween : tweens_) {
        if (tween->state != Tween::State::Running || tween->target == nullptr) continue;
        if (IsWithin(*tween->target, object)) tween->state = Tween::State::Forgotten;
    }
}

size_t Tweens::RunningCount() const
{
    const auto tweens = std::count_if(tweens_.begin(), tweens_.end(), [](const auto& tween) {
        return tween->state == Tween::State::Running;
    });
    const auto presets = std::count_if(presets_.begin(), presets_.end(), [](const TweenPreset* preset) {
        return preset != nullptr && preset->playing();
    });
    return static_cast<size_t>(tweens + presets);
}

void Tweens::AddPreset(TweenPreset& preset)
{
    if (preset.owner_ == this) return;
    if (preset.owner_ != nullptr) preset.owner_->RemovePreset(preset);
    presets_.push_back(&preset);
    preset.owner_ = this;
    NotePresetStarted();
}

void Tweens::DropRemovedPresets()
{
    if (!presetsRemoved_) return;
    std::erase(presets_, nullptr);
    presetsRemoved_ = false;
    NotePresetStarted();  // the places moved
}

void Tweens::RemovePreset(TweenPreset& preset)
{
    // Only blanked here: an update may be walking the list right now.
    std::replace(presets_.begin(), presets_.end(), &preset, static_cast<TweenPreset*>(nullptr));
    presetsRemoved_ = true;
    if (preset.owner_ == this) preset.owner_ = nullptr;
}

// --- TweenPreset --------------------------------------------------------------------

// A spawned copy takes the settings but none of the run: it registers in its
// own Awake.
TweenPreset::TweenPreset(const TweenPreset& other)
    : ComponentOf<TweenPreset>(other),
      id(other.id),
      kind(other.kind),
      from(other.from),
      to(other.to),
      offsetX(other.offsetX),
      offsetY(other.offsetY),
      offsetZ(other.offsetZ),
      duration(other.duration),
      delay(other.delay),
      ease(other.ease),
      autoPlay(other.autoPlay),
      hideOnComplete(other.hideOnComplete)
{
}

TweenPreset::~TweenPreset()
{
    if (owner_ != nullptr) owner_->RemovePreset(*this);
}

void TweenPreset::Restart()
{
    // The settings are read here, not at every step, and parsed again only
    // when they changed since the last restart.
    if (!settingsRead_ || kind != readKind_ || ease != readEase_) {
        property_ = kind == "moveBy"  ? Property::Position
                    : kind == "fade"  ? Property::Alpha
                    : kind == "scale" ? Property::Scale
                                      : Property::None;
        easing_ = Ease::OutQuad;
        ParseEase(ease, easing_);
        readKind_ = kind;
        readEase_ = ease;
        settingsRead_ = true;
    }
    origin_ = gameObject().position();
    clock_ = {};
    playing_ = true;
    if (owner_ != nullptr) owner_->NotePresetStarted();
    // A delayed fade or scale waits at its start value, not where it ended last time.
    if (property_ != Property::Position) Apply(0, false);
}

// Puts the object where the preset is at `eased` progress; the last step
// lands on the end value itself.
void TweenPreset::Apply(float eased, bool last)
{
    GameObject& object = gameObject();
    switch (property_) {
        case Property::Alpha:
            object.alpha = last ? to : static_cast<float>(Between(from, to, eased));
            break;
        case Property::Scale:
            object.scale = last ? to : static_cast<float>(Between(from, to, eased));
            break;
        case Property::Position: {
            const Vec3 end = origin_ + Vec3{offsetX, offsetY, offsetZ};
            object.SetPosition(last ? end : Lerp(origin_, end, eased));
            break;
        }
        case Property::None:
            break;
    }
}

void TweenPreset::Pause()
{
    playing_ = false;
}

void TweenPreset::Step(double now)
{
    if (!playing_) return;
    const Phase phase = PhaseAt(clock_, now, delay, duration);
    if (!phase.active) return;
    Apply(Evaluate(easing_, phase.t), phase.last);
    if (!phase.last) return;
    playing_ = false;
    if (hideOnComplete) gameObject().SetActive(false);
}

int64_t TweenPreset::QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const
{
    // Nothing happens as a preset starts: only its end counts.
    if (!playing_) return limit;
    if (!clock_.running) return encore::QuietFrames(clock_, true, delay, duration, rate, next, limit);
    // Once its clock runs, the frame it ends on is fixed: found once, and
    // the quiet frames are those before it.
    const EndKey key{rate.fps, clock_.startedAt, delay, duration};
    if (!(endKey_ == key)) {
        endFrame_ = EndFrame(rate);
        endKey_ = key;
    }
    return std::clamp<int64_t>(endFrame_ - next, 0, limit);
}

// The first frame whose step ends the preset: where its clock says the
// duration is over, checked frame against frame with the step's own test.
int64_t TweenPreset::EndFrame(const FrameRate& rate) const
{
    const auto ends = [&](int64_t frame) {
        TweenClock at = clock_;
        return PhaseAt(at, rate.TimeOf(frame), delay, duration).last;
    };
    int64_t from =
        static_cast<int64_t>(std::ceil((clock_.startedAt + delay + duration - kEpsilon) * rate.fps));
    // Rounding may put the guess a frame or so off: widen the stretch until it
    // holds the end, then halve it.
    int64_t below = from - 1, step = 1;
    while (ends(below)) {
        from = below;
        below -= step;
        step *= 2;
    }
    for (step = 1; !ends(from); step *= 2) {
        below = from;
        from += step;
    }
    while (from - below > 1) {
        const int64_t middle = below + (from - below) / 2;
        (ends(middle) ? from : below) = middle;
    }
    return from;
}

void TweenPreset::SkipFrames(const FrameRate& rate, int64_t next, int64_t count)
{
    if (!playing_ || count <= 0) return;
    const Phase phase = SkipTo(clock_, delay, duration, rate, next, next + count - 1);
    if (phase.active) Apply(Evaluate(easing_, phase.t), phase.last);
}

void TweenPreset::Awake()
{
    engine().tweens().AddPreset(*this);
}

void TweenPreset::OnEnable()
{
    if (autoPlay) Restart();
}

void TweenPreset::Reflect(FieldVisitor& v)
{
    Visit(v, "id", id);
    Visit(v, "kind", kind);
    Visit(v, "from", from);
    Visit(v, "to", to);
    Visit(v, "offsetX", offsetX);
    Visit(v, "offsetY", offsetY);
    Visit(v, "offsetZ", offsetZ);
    Visit(v, "duration", duration);
    Visit(v, "delay", delay);
    Visit(v, "ease", ease);
    Visit(v, "autoPlay", autoPlay);
    Visit(v, "hideOnComplete", hideOnComplete);
}

void TweenPreset::Validate(SceneCheck& check) const
{
    if (kind != "moveBy" && kind != "fade" && kind != "scale")
        check.Fail("kind", "\"" + kind + "\" is not a tween kind (moveBy, fade, scale)");
    Ease parsed;
    if (!ParseEase(ease, parsed)) check.Fail("ease", "\"" + ease + "\" is not an easing name");
    if (duration < 0) check.Fail("duration", "must not be negative");
    if (delay < 0) check.Fail("delay", "must not be negative");
}

}  // namespace encore

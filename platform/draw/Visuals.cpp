#include "platform/draw/Visuals.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace encore {

namespace {

// Frame durations are summed: sixty steps of 1/60 s must end a 1 s effect.
constexpr double kEpsilon = 1e-9;

}  // namespace

// --- Animator ---------------------------------------------------------------------

void AnimatorTransition::Reflect(FieldVisitor& v)
{
    Visit(v, "from", from);
    Visit(v, "trigger", trigger);
    Visit(v, "to", to);
}

double Animator::stateTime() const
{
    return Now() - enteredAt_;
}

void Animator::Play(const std::string& state)
{
    // Like any state machine, it only enters the states it was given.
    if (std::find(states.begin(), states.end(), state) == states.end()) return;
    Enter(state);
}

void Animator::SetTrigger(const std::string& trigger)
{
    for (const AnimatorTransition& transition : transitions) {
        if (transition.trigger != trigger) continue;
        if (!transition.from.empty() && transition.from != state_) continue;
        Enter(transition.to);
        return;
    }
}

void Animator::Awake()
{
    // A state set in the scene wins over the first listed one.
    Enter(state_.empty() && !states.empty() ? states.front() : state_);
}

void Animator::Enter(const std::string& state)
{
    state_ = state;
    enteredAt_ = Now();
}

double Animator::Now() const
{
    const Engine* const engine = gameObject().engine();
    return engine != nullptr ? engine->time() : 0;
}

void Animator::Reflect(FieldVisitor& v)
{
    Visit(v, "states", states);
    Visit(v, "transitions", transitions);
    Visit(v, "state", state_);
}

// --- Material and renderers ------------------------------------------------------

void Material::SetTextureOffset(std::string_view slot, float u, float v)
{
    const auto found = offsets.find(slot);
    if (found != offsets.end())
        found->second = {u, v};
    else
        offsets.emplace(std::string(slot), std::pair{u, v});
}

std::pair<float, float> Material::TextureOffset(std::string_view slot) const
{
    const auto found = offsets.find(slot);
    return found != offsets.end() ? found->second : std::pair{0.0f, 0.0f};
}

void Renderer::Reflect(FieldVisitor& v)
{
    Visit(v, "texture", material_.texture);
}

void SpriteRenderer::Reflect(FieldVisitor& v)
{
    Visit(v, "sprite", sprite);
    Visit(v, "color", color);
}

// --- ParticleEffect --------------------------------------------------------------

void ParticleEffect::OnEnable()
{
    elapsed_ = 0;
}

void ParticleEffect::Update()
{
    elapsed_ += engine().deltaTime();
    if (hideWhenDone && Done(elapsed_)) gameObject().SetActive(false);
}

int64_t ParticleEffect::QuietFrames(double deltaTime, int64_t limit) const
{
    if (!hideWhenDone) return limit;
    double elapsed = elapsed_;
    for (int64_t frame = 0; frame < limit; ++frame) {
        elapsed += deltaTime;
        if (Done(elapsed)) return frame;
    }
    return limit;
}

void ParticleEffect::SkipFrames(int64_t count, double deltaTime)
{
    // Summed as Update sums it, so that the elapsed time is the same to the last bit.
    for (int64_t frame = 0; frame < count; ++frame) elapsed_ += deltaTime;
}

bool ParticleEffect::Done(double elapsed) const
{
    return elapsed + kEpsilon >= duration;
}

void ParticleEffect::Reflect(FieldVisitor& v)
{
    Visit(v, "sprite", sprite);
    Visit(v, "count", count);
    Visit(v, "duration", duration);
    Visit(v, "spread", spread);
    Visit(v, "hideWhenDone", hideWhenDone);
}

}  // namespace encore

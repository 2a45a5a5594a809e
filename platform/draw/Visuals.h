#pragma once

// World-side presentation components: animation state, renderers with their
// own material, pictures in the world and one-shot particle effects.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.h"

namespace encore {

struct AnimatorTransition {
    std::string from;  // "" matches any state
    std::string trigger;
    std::string to;

    void Reflect(FieldVisitor& v);
};

class Animator : public ComponentOf<Animator> {
public:
    static constexpr std::string_view kType = "Animator";
    std::vector<std::string> states;
    std::vector<AnimatorTransition> transitions;

    const std::string& state() const { return state_; }
    // Seconds of game time in the current state. Read off the game clock
    // rather than summed frame by frame, so an animator has no per-frame work.
    double stateTime() const;
    void Play(const std::string& state);
    void SetTrigger(const std::string& trigger);

    void Awake() override;                   // enters the first state
    void Reflect(FieldVisitor& v) override;  // "states", "transitions", "state"

private:
    void Enter(const std::string& state);
    double Now() const;

    std::string state_;
    double enteredAt_ = 0;  // game time
};

struct Material {
    Picture texture;
    std::map<std::string, std::pair<float, float>, std::less<>> offsets;

    void SetTextureOffset(std::string_view slot, float u, float v);
    std::pair<float, float> TextureOffset(std::string_view slot) const;
};

// Draws its material's texture over the object's rectangle, repeating it,
// shifted by the "_MainTex" offset.
class Renderer : public ComponentOf<Renderer> {
public:
    static constexpr std::string_view kType = "Renderer";
    // The renderer's own material instance; changing it moves no other object.
    Material& material() { return material_; }
    const Material& material() const { return material_; }

    void Reflect(FieldVisitor& v) override;  // "texture"

private:
    Material material_;
};

// A picture drawn in the world at the object's position.
class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
    static constexpr std::string_view kType = "SpriteRenderer";
    Picture sprite;
    std::string color = "#ffffff";

    void Reflect(FieldVisitor& v) override;
};

// A burst of pictures that plays whenever its object becomes active and, when
// `hideWhenDone`, hides the object again after `duration`.
class ParticleEffect : public ComponentOf<ParticleEffect> {
public:
    static constexpr std::string_view kType = "ParticleEffect";
    Picture sprite;
    int32_t count = 12;
    float duration = 1;
    float spread = 120;  // how far particles travel, in the object's units
    bool hideWhenDone = true;

    double elapsed() const { return elapsed_; }

    void OnEnable() override;
    void Update() override;
    int64_t QuietFrames(double deltaTime, int64_t limit) const override;  // up to the frame that hides it
    void SkipFrames(int64_t count, double deltaTime) override;
    void Reflect(FieldVisitor& v) override;

private:
    bool Done(double elapsed) const;

    double elapsed_ = 0;
};

}  // namespace encore

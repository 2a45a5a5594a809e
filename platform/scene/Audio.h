#pragma once

// Audio sources and the backend that makes them heard. The front-end picks
// the backend: SDL_mixer on the desktop, silence in headless runs.

#include <cstdint>
#include <string>

#include "platform/scene/GameObject.h"

namespace encore {

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr std::string_view kType = "AudioSource";
    std::string clip;  // a sound's name: one the game synthesises, or a file in the assets' audio folder
    bool loop = false;
    float volume = 1;
    float length = 0.5f;  // seconds; how long a one-shot clip counts as playing without a mixer

    // "Class.field" of the first controller field bound to this source; it
    // names the source in recorded events.
    std::string boundName;

    void Play();
    void Pause();
    bool IsPlaying() const;

    void Reflect(FieldVisitor& v) override;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(AudioSource& source) = 0;  // resumes a paused source
    virtual void Pause(AudioSource& source) = 0;
    virtual bool IsPlaying(const AudioSource& source) const = 0;
    virtual void Update(double deltaTime) = 0;
    virtual void Forget(const AudioSource& source) = 0;  // the source is being destroyed
    // Fast-forward, as for components (Component::QuietFrames): frames in
    // which no sound ends. 0, the default, has every frame run.
    virtual int64_t QuietFrames(double /*deltaTime*/, int64_t /*limit*/) const { return 0; }
    virtual void SkipFrames(int64_t /*count*/, double /*deltaTime*/) {}
};

// Keeps play state only: looping sources play until paused, one-shots for
// their `length`.
class SilentAudio final : public AudioBackend {
public:
    void Play(AudioSource& source) override;
    void Pause(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void Update(double deltaTime) override;
    void Forget(const AudioSource& source) override;
    int64_t QuietFrames(double deltaTime, int64_t limit) const override;
    void SkipFrames(int64_t count, double deltaTime) override;

private:
    struct Voice {
        const AudioSource* source;
        double remaining;  // negative: loops
        bool paused = false;
    };
    std::vector<Voice> voices_;
};

}  // namespace encore

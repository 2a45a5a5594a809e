#pragma once

// Audio sources heard through the page's Web Audio (web/host.js). The game
// keeps the play state of silent audio, so it plays the same whether or not
// the browser lets sound start; the page starts its audio context on the
// first tap, as browsers require, and asks for each synthesised clip when it
// first needs it (rendered here, at the context's rate). Looping clips of
// one length are the band's parts of one song: the page starts each at the
// sample the song has reached, so the parts stay in time.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/audio/Synth.h"
#include "platform/scene/Audio.h"

namespace encore {

class Log;

class WebAudio final : public AudioBackend {
public:
    // `song` describes the synthesised sounds.
    WebAudio(Song song, Log& log) : song_(std::move(song)), log_(log) {}

    void Play(AudioSource& source) override;
    void Pause(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void Update(double deltaTime) override;
    void Forget(const AudioSource& source) override;

    // Silences every source, for a game that ends: its sources go with it.
    void StopAll();

    // The named clip at `rate`, rendered on first use (in stereo, placed as
    // the song says); null for a clip the song does not have (said once in
    // the log).
    const SynthClip* Clip(const std::string& name, int rate);

private:
    int IdOf(const AudioSource& source);

    Song song_;
    Log& log_;
    SilentAudio state_;
    std::unordered_map<const AudioSource*, int> ids_;
    int nextId_ = 1;
    std::map<std::pair<std::string, int>, SynthClip> clips_;
    std::map<std::string, bool> missing_;
};

}  // namespace encore

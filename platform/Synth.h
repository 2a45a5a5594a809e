#pragma once

// The game's own sounds, made in memory at start from oscillators, plucked
// strings and filtered noise with fixed seeds, so every run sounds the same
// and nothing has to be shipped beside the game.
//
// The band's four parts (vocals, guitar, bass, drums) are loops of exactly the
// same number of samples: two bars of 4/4 at 120 beats a minute over A minor,
// F, C and G, played in one room. Any part can join the others at any sample
// and the band stays in time and in tune.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace encore {

// 16-bit mono samples, `rate` of them a second.
struct SynthClip {
    int rate = 0;
    std::vector<int16_t> samples;

    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

// The names the scene gives the synthesised sounds ("band_vocals", "click"...).
std::span<const std::string_view> SynthesisedClipNames();
bool IsSynthesised(std::string_view name);

// Renders the named sound at `rate` samples a second (held between 8000 and
// 192000); nothing for a name the synthesiser does not know.
std::optional<SynthClip> Synthesise(std::string_view name, int rate);

// The clip as a complete RIFF/WAVE file, for loaders that read files from memory.
std::vector<uint8_t> WavFile(const SynthClip& clip);

}  // namespace encore

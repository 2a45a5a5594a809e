#pragma once

// The game's own sounds, made in memory from oscillators, plucked strings and
// filtered noise with fixed seeds, so every run sounds the same and nothing
// but their description (platform/audio/Song.h, docs/song-format.md) has to be
// shipped beside the game. The instruments are here; what they play, how
// loud and where in the stereo picture is the description's.
//
// The band's parts are loops of exactly the same number of samples, the
// song's bars at its tempo, played in one room: any part can join the others
// at any sample and the band stays in time and in tune.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Song.h"

namespace encore {

// 16-bit samples, `rate` frames a second, the channels of each frame side by side.
struct SynthClip {
    int rate = 0;
    int channels = 1;
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

// The names the song gives its sounds ("band_vocals", "click"...), in its order.
std::vector<std::string> SynthesisedClipNames(const Song& song);

// Renders the named sound at `rate` frames a second (held between 8000 and
// 192000) in stereo, placed as the song says; nothing for a name the song does
// not have.
std::optional<SynthClip> Synthesise(const Song& song, std::string_view name, int rate);
// The same sound before it is placed: one channel at the sound's level.
std::optional<SynthClip> SynthesiseMono(const Song& song, std::string_view name, int rate);

// The clip as a complete RIFF/WAVE file, for loaders that read files from memory.
std::vector<uint8_t> WavFile(const SynthClip& clip);

}  // namespace encore

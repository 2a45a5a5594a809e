#include <benchmark/benchmark.h>

#include <string>

#include "platform/audio/Synth.h"

namespace encore {
namespace {

const Song& DefaultSong()
{
    static const Song song = LoadSong(ENCORE_SOURCE_ASSETS "/song.json");
    return song;
}

// The game renders every synthesised clip at start, at the mixer's rate:
// the whole set must stay well under a second.
void BM_SynthesiseAllClips(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const std::string& name : SynthesisedClipNames(DefaultSong())) {
            auto clip = Synthesise(DefaultSong(), name, rate);
            benchmark::DoNotOptimize(clip);
        }
    }
}
BENCHMARK(BM_SynthesiseAllClips)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

// Each clip alone, to see which one to make faster.
void BM_SynthesiseClip(benchmark::State& state)
{
    const std::string name = SynthesisedClipNames(DefaultSong())[static_cast<size_t>(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state) {
        auto clip = Synthesise(DefaultSong(), name, 44100);
        benchmark::DoNotOptimize(clip);
    }
}
BENCHMARK(BM_SynthesiseClip)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace encore

/*
 * Measures one update of a Tweens service loaded with value tweens, object moves and presets.
 * Everything is started before the timed loop and given a duration far beyond the run, so each
 * iteration advances the same load by a sixtieth of a second.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/scene/Tweens.h"

namespace encore {
namespace {

// One frame of the tween service in a busy scene: ~200 tweens running (bar,
// count-ups, rings, fan walks) and 50 presets playing (coin pops, bubbles).
void BM_TweensFrame(benchmark::State& state)
{
    constexpr float kLong = 1e9f;  // nothing completes while we measure
    Tweens tweens;
    float sink = 0;
    int32_t intSink = 0;
    for (int i = 0; i < 150; ++i) {
        TweenOptions options;
        // Every third tween shares an id, 50 of the 150; the rest have an empty one.
        options.id = i % 3 == 0 ? "Popup" : "";
        tweens.Float(
            0, 1, kLong, [&sink](float v) { sink += v; }, options);
    }
    for (int i = 0; i < 30; ++i) tweens.Int(0, 1000000, kLong, [&intSink](int32_t v) { intSink += v; });

    // Each object has its own heap allocation, so references to it stay good when the vector
    // grows.
    std::vector<std::unique_ptr<GameObject>> objects;
    for (int i = 0; i < 20; ++i) {
        objects.push_back(std::make_unique<GameObject>("Fan"));
        tweens.Move(*objects.back(), {10, 0, 5}, kLong);
    }
    const char* const kinds[] = {"moveBy", "fade", "scale"};
    for (int i = 0; i < 50; ++i) {
        objects.push_back(std::make_unique<GameObject>("Pop"));
        auto preset = std::make_unique<TweenPreset>();
        preset->kind = kinds[i % 3];
        preset->id = i % 2 == 0 ? "bubbleMassage" : "";
        preset->duration = kLong;
        // The pointer has been moved into the object, so the preset is reached through the
        // returned reference from here on.
        TweenPreset& added = static_cast<TweenPreset&>(objects.back()->AddComponent(std::move(preset)));
        tweens.AddPreset(added);
        added.Restart();
    }
    // One update ahead of the timing keeps any first-update work out of it.
    tweens.Update(1.0 / 60);

    for (auto _ : state) {
        tweens.Update(1.0 / 60);
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(intSink);
    }
    state.counters["running"] = static_cast<double>(tweens.RunningCount());
}
BENCHMARK(BM_TweensFrame);

}  // namespace
}  // namespace encore

// What the page's accessible layer costs a frame that drew something: the
// screen described from the layout (every control and text of the main
// screen, named), against the layout itself, which every drawn frame makes.
// The shop window open, full of rows, is the busiest screen to describe.

#include <benchmark/benchmark.h>

#include "bench/ScenePlay.h"
#include "platform/draw/Accessibility.h"
#include "platform/draw/SceneLayout.h"
#include "platform/save/Store.h"

namespace encore {
namespace {

struct Screen {
    MemoryStore store;
    ScenePlay play{store};

    explicit Screen(const char* opener)
    {
        play.Press("/Canvas/BandNamePanel/Panel/Confirm");
        store.SetInt("TotalCoins", 50000);
        play.Run(2);
        if (opener != nullptr) play.Press(opener);
        play.Run(1);
    }
};

void BM_LayOutScreen(benchmark::State& state)
{
    const Screen screen(state.range(0) == 0 ? nullptr : "/Canvas/GearButton");
    for (auto _ : state) benchmark::DoNotOptimize(LayOut(screen.play.engine().root()));
}
BENCHMARK(BM_LayOutScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DescribeScreen(benchmark::State& state)
{
    const Screen screen(state.range(0) == 0 ? nullptr : "/Canvas/GearButton");
    const SceneLayout layout = LayOut(screen.play.engine().root());
    size_t items = 0;
    for (auto _ : state) {
        const AccessibleScreen described = DescribeScreen(layout);
        items = described.items.size();
        benchmark::DoNotOptimize(described);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DescribeScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace encore

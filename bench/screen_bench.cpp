// The window's drawing on the default scene's idle screens: a second of
// play at 60 frames a second, drawn by the software renderer at the
// window's size into a surface of the window's pixel format, as the window
// draws; on the main screen, with a quiz's window open and with the band
// shop's list open. Drawn as the window draws (only what shows, where it
// changed) and, against it, every frame drawn whole.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <optional>

#include "app/Assets.h"
#include "bench/ScenePlay.h"
#include "platform/save/Store.h"
#include "platform/sdl/SdlRenderer.h"

namespace encore {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// A window's pixels under X: 32 bits, no alpha.
constexpr Uint32 kWindowFormat = SDL_PIXELFORMAT_RGB888;

enum class Screen { Main, Quiz, Shop };

// The scene brought to the screen: the band named, then the quiz's window
// (the first offer, 30 s after start) or the band shop's list.
void Reach(ScenePlay& play, Screen screen)
{
    play.Press("/Canvas/BandNamePanel/Panel/Confirm");
    play.Run(2);
    if (screen == Screen::Shop) play.Press("/Canvas/BandButton");
    if (screen == Screen::Quiz) {
        for (int second = 0; second < 60 && !play.Shown("/Canvas/QuizWindow"); ++second) play.Run(1);
        if (!play.Shown("/Canvas/QuizWindow")) return;
    }
    play.Run(2);  // windows pop in, pictures get their sizes
}

void DrawScreen(benchmark::State& state, Screen screen, bool whole)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
    TTF_Init();
    {
        MemoryStore store;
        ScenePlay play(store);
        Reach(play, screen);
        if (screen == Screen::Quiz && !play.Shown("/Canvas/QuizWindow")) {
            state.SkipWithError("no quiz came");
            return;
        }
        SDL_Surface* const surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, kWindowFormat);
        SDL_Renderer* const target = SDL_CreateSoftwareRenderer(surface);
        const char* const chosen = ::getenv("ENCORE_ASSETS");
        const auto assets = FindAssets(
            chosen != nullptr ? std::optional<std::filesystem::path>(chosen) : std::nullopt, ExecutableDir());
        SdlRenderer renderer(*target, assets, DefaultFontFiles({}), kWindowFormat);
        renderer.SetCaching(!whole);
        for (int warm = 0; warm < ScenePlay::kFps; ++warm) {
            play.Frame();
            renderer.Draw(play.engine().root());
        }
        double redrawn = 0;
        long frames = 0;
        for (auto _ : state) {
            for (int frame = 0; frame < ScenePlay::kFps; ++frame) {
                play.Frame();
                const SdlRenderer::Drawn drawn = renderer.Draw(play.engine().root());
                SDL_RenderFlush(target);
                for (const SDL_Rect& rect : drawn.rects) redrawn += static_cast<double>(rect.w) * rect.h;
                ++frames;
            }
        }
        // The share of the window sent to the screen, a frame on average.
        state.counters["sent"] = redrawn / (static_cast<double>(frames) * kWidth * kHeight);
        SDL_DestroyRenderer(target);
        SDL_FreeSurface(surface);
    }
    TTF_Quit();
    SDL_Quit();
}

// Twenty seconds of play each: the main screen's ends before the first offer.
BENCHMARK_CAPTURE(DrawScreen, main, Screen::Main, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(DrawScreen, main_whole, Screen::Main, true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(DrawScreen, quiz, Screen::Quiz, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(DrawScreen, quiz_whole, Screen::Quiz, true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(DrawScreen, shop, Screen::Shop, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(DrawScreen, shop_whole, Screen::Shop, true)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace encore

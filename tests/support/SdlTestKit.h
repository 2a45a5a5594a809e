#pragma once

// SDL for tests: the dummy video and audio drivers (no display, no sound
// card needed) and a software renderer drawing into a surface whose pixels
// the test reads back.

#include <SDL.h>
#include <SDL_ttf.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace encore::testing {

// Starts SDL's video part and the font renderer once per test process.
inline void StartSdlForTests()
{
    static const bool started = [] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw std::runtime_error(SDL_GetError());
        if (TTF_Init() != 0) throw std::runtime_error(TTF_GetError());
        std::atexit([] {
            TTF_Quit();
            SDL_Quit();
        });
        return true;
    }();
    (void)started;
}

struct Pixel {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

inline bool Near(Pixel a, Pixel b, int tolerance = 24)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string Describe(Pixel p)
{
    return "rgb(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class SurfaceCanvas {
public:
    // What its pixels are, for an SdlRenderer drawing on it.
    static constexpr Uint32 kFormat = SDL_PIXELFORMAT_RGBA32;

    SurfaceCanvas(int width, int height)
    {
        StartSdlForTests();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat);
        if (surface_ == nullptr) throw std::runtime_error(SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_ == nullptr) throw std::runtime_error(SDL_GetError());
    }
    ~SurfaceCanvas()
    {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SurfaceCanvas(const SurfaceCanvas&) = delete;
    SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

    SDL_Renderer& renderer() { return *renderer_; }
    SDL_Surface& surface() { return *surface_; }

    Pixel At(int x, int y) const
    {
        SDL_RenderFlush(renderer_);
        const auto* const row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        const uint8_t* const p = row + x * 4;
        return {p[0], p[1], p[2]};
    }

    // Pixels in the rectangle that differ from `background`.
    int CountUnlike(int x, int y, int w, int h, Pixel background) const
    {
        int count = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (!Near(At(i, j), background, 8)) ++count;
        return count;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace encore::testing

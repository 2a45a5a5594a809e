#pragma once

// A PNG file read back for a test: its pixels as RGB, counted and compared
// over rectangles of the picture.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/draw/SceneLayout.h"
#include "tests/support/SdlTestKit.h"

namespace encore::testing {

class PngImage {
public:
    explicit PngImage(const std::filesystem::path& file)
    {
        SDL_Surface* const loaded = IMG_Load(file.c_str());
        if (loaded == nullptr) return;
        surface_.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(loaded);
    }

    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    Pixel At(int x, int y) const
    {
        const auto* const p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }

    // How many pixels have each colour, over the whole picture.
    std::map<int, int> Histogram() const
    {
        std::map<int, int> counts;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const Pixel p = At(x, y);
                ++counts[p.r << 16 | p.g << 8 | p.b];
            }
        return counts;
    }

    // Calls `visit(pixel, x, y)` for each pixel of `rect` (picture pixels)
    // that lies inside the picture.
    template <class Visit>
    void ForEachIn(const ScreenRect& rect, Visit visit) const
    {
        const int x0 = std::max(0, static_cast<int>(std::floor(rect.x)));
        const int y0 = std::max(0, static_cast<int>(std::floor(rect.y)));
        const int x1 = std::min(width(), static_cast<int>(std::ceil(rect.x + rect.w)));
        const int y1 = std::min(height(), static_cast<int>(std::ceil(rect.y + rect.h)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) visit(At(x, y), x, y);
    }

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
};

}  // namespace encore::testing

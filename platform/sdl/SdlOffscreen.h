#pragma once

// The desktop's own drawing on a software renderer over a surface in memory:
// frames of the scene written to PNG files with no window and no display
// (the headless driver's screenshots). Needs SdlDrawingLibraries, not SDL's
// video part.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlText.h"

namespace encore {

class OffscreenCanvas {
public:
    // Throws FontError when a font cannot be opened, std::runtime_error when
    // SDL cannot make the surface or its renderer.
    OffscreenCanvas(int width, int height, const std::filesystem::path& assets, FontFiles fonts);

    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    // Draws one frame of the scene under `root`, letterboxed as in a window
    // of this size; `time` is for the blink of a caret.
    void Draw(const GameObject& root, double time = 0);
    // Writes the last frame to a PNG file; false with `error` set when it cannot.
    bool Save(const std::filesystem::path& file, std::string& error);

    SdlRenderer& drawing() { return *drawing_; }

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    };
    // Declared in the order they are made, so each goes before what it draws on.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::optional<SdlRenderer> drawing_;
};

}  // namespace encore

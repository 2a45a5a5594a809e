/*
 * Draws scene frames into a surface in memory with SDL's software renderer and saves them as
 * pictures. The constructor makes the surface, the renderer and the drawing in that order, each on
 * the one before; Save writes what the last Draw left.
 */
#include "platform/sdl/SdlOffscreen.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

namespace encore {

OffscreenCanvas::OffscreenCanvas(int width, int height, const std::filesystem::path& assets, FontFiles fonts)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32))
{
    if (!surface_)
        throw std::runtime_error(
            fmt::format("cannot make a {}x{} picture: {}", width, height, SDL_GetError()));
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!renderer_) throw std::runtime_error(fmt::format("cannot draw offscreen: {}", SDL_GetError()));
    drawing_.emplace(*renderer_, assets, std::move(fonts));
}

void OffscreenCanvas::Draw(const GameObject& root, double time)
{
    drawing_->Draw(root, nullptr, time);
    // SDL may queue drawing commands, and flushing makes them reach the surface's pixels.
    SDL_RenderFlush(renderer_.get());
}

bool OffscreenCanvas::Save(const std::filesystem::path& file, std::string& error)
{
    return SaveScreenshot(*renderer_, file, error);
}

}  // namespace encore

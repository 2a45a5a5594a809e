#include "platform/sdl/SdlLibraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "platform/sdl/SdlText.h"

namespace encore {

SdlDrawingLibraries::SdlDrawingLibraries()
{
    // Textures take the scale quality when they are made: set it first, so
    // that the window and the offscreen canvas draw alike.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (TTF_Init() != 0) throw FontError(fmt::format("cannot start the font renderer: {}", TTF_GetError()));
    IMG_Init(IMG_INIT_PNG);
}

SdlDrawingLibraries::~SdlDrawingLibraries()
{
    IMG_Quit();
    TTF_Quit();
}

}  // namespace encore

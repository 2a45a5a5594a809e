#pragma once

// The headless driver's screenshots, drawn by the desktop's own drawing code
// on an offscreen surface: no window and no display needed. Part of the
// window module (app/Modules.h).

#include <filesystem>

#include "app/HeadlessDriver.h"

namespace encore {

// A shot taker drawing with the art of `assets`. It starts the font renderer
// and the image loader with its first picture and keeps them, with the art
// loaded, for the later ones.
ShotTaker OffscreenShots(const std::filesystem::path& assets);

}  // namespace encore

#pragma once

// The page reaching for the desktop's window: what the layer check must
// refuse.

#include "platform/sdl/SdlRenderer.h"

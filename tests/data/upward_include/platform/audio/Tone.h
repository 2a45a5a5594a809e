#pragma once

// A room that reaches beside it, into the engine's scene: what the layer
// check must refuse.

#include "platform/scene/Engine.h"

#pragma once

// The game's controllers as the scene loader knows them.

#include "platform/load/SceneLoader.h"

namespace encore {

// Registers every controller type a scene file may name.
void AddGameComponents(ComponentFactory& factory);

// The factory every front-end loads the game's scenes with: the engine's
// components and the game's controllers.
ComponentFactory GameFactory();

}  // namespace encore

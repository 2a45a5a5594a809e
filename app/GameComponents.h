#pragma once

// The game's controllers as the scene loader knows them.

#include "platform/SceneLoader.h"

namespace encore {

// Registers every controller type a scene file may name.
void AddGameComponents(ComponentFactory& factory);

}  // namespace encore

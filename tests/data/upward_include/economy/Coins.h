#pragma once

// A controller that reaches up into core/: what the layer check must refuse.

#include "core/GameManager.h"

/*
 * Defines the shared service pointer, null until a controller sets it.
 */
#include "common/GameManagerServices.h"

namespace encore {

GameManagerServices* GameManagerServices::Instance = nullptr;

}  // namespace encore

// The window module's table (app/Modules.h), the one symbol the program
// looks up in encore-window.so.

#include "app/Desktop.h"
#include "app/Modules.h"
#include "app/OffscreenShots.h"

extern "C" const encore::WindowModule encoreWindowModule{ENCORE_VERSION, &encore::RunDesktop,
                                                         &encore::OffscreenShots};

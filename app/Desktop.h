#pragma once

// The desktop front-end: the game in a window, drawn with SDL2, heard
// through SDL2_mixer, played with the mouse, touch and keyboard.

#include <filesystem>

#include "platform/services/Services.h"
#include "platform/sqlite/SqliteStore.h"

namespace encore {

class ComponentFactory;

struct DesktopOptions {
    std::filesystem::path assets;  // art/, audio/
    std::filesystem::path scene;
    std::filesystem::path save;
    RuntimePlatform platform = RuntimePlatform::Other;
    bool verbose = false;
    // When set, the window is written to this PNG after `screenshotAfter`
    // seconds (and at least two frames), and the game then quits as if
    // closed. Empty: the ENCORE_SCREENSHOT setting, if any (with
    // ENCORE_SCREENSHOT_AFTER).
    std::filesystem::path screenshot;
    double screenshotAfter = 0;
    const ComponentFactory* factory = nullptr;  // the scene's component types; null: the game's
    SavePacing savePacing;                      // when the save's writes reach the disk
};

// Runs the game until the window is closed, Ctrl+Q, SIGINT, SIGTERM or SIGHUP; then
// the quit phase runs and saves. 0 on a normal end; 1, after one line on
// stderr, for a bad save, a bad scene, a missing font or no window.
int RunDesktop(const DesktopOptions& options);

}  // namespace encore

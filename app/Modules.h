#pragma once

// The parts of `encore` that stand on large libraries are modules beside the
// program, loaded the first time one is needed: the window front-end (SDL2
// with its image, font and mixer parts, and through them X11, Wayland,
// PulseAudio...), which also draws the headless driver's `shot`, and the
// balance report's charts (PLplot). The driver and the save commands then
// start without mapping and relocating any of them.
//
// A module holds only its own code and links against the program that loads
// it: the engine, the game and the rest of app/ are the program's (it exports
// them), so that there is one of each.

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/Desktop.h"
#include "app/HeadlessDriver.h"
#include "app/ReportPage.h"

namespace encore {

// What the window module gives: the front-ends of the window and of the
// headless driver's screenshots. Its file exports it as
// `encoreWindowModule`.
struct WindowModule {
    const char* version;  // the program's version it was built with
    int (*runDesktop)(const DesktopOptions& options);
    // Screenshots drawn with the window's own drawing code on a surface in
    // memory (no display needed); the art comes from `assets`.
    ShotTaker (*newShotTaker)(const std::filesystem::path& assets);
};

// What the charts module gives. Its file exports it as `encoreChartsModule`.
struct ChartsModule {
    const char* version;
    // Throws ReportError when a chart cannot be drawn.
    std::vector<ReportChart> (*drawCharts)(const ReportData& data);
};

// A module that is not installed, cannot be loaded or is of another version
// than the program: what to tell, in one line.
class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each loads its module on the first call and keeps it for the rest of the
// run. The file is looked for in the installed modules' folder (seen from
// the program's folder), then in the program's own folder (the build tree);
// never in the current folder or where the environment says. Throws
// ModuleError.
const WindowModule& LoadWindowModule();
const ChartsModule& LoadChartsModule();

}  // namespace encore

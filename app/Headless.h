#pragma once

// The headless driver: runs the game with no window on a virtual clock,
// driven by a script of commands, and answers queries as JSON lines.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "platform/Clock.h"
#include "platform/FrameStepper.h"
#include "platform/Services.h"

namespace encore {

struct HeadlessOptions {
    std::filesystem::path save;
    std::filesystem::path scene;
    std::filesystem::path assets;  // its art/ is what `shot` draws with
    RuntimePlatform platform = RuntimePlatform::Other;
    bool verbose = false;
    uint32_t seed = 0;
    int32_t fps = 60;
    std::optional<WallTime> clock;  // the wall clock's start; now when unset
    std::filesystem::path script;   // empty: standard input
    Stepping stepping = Stepping::SkipQuietFrames;  // how `advance` runs its frames
};

// The commands, for the command line's help.
extern const std::string_view kHeadlessHelp;

// Runs the script to its end or its first error; returns the exit status
// (0, 1 for a bad save or scene, 2 for a bad command).
int RunHeadless(const HeadlessOptions& options);
int RunHeadless(const HeadlessOptions& options, std::istream& script, std::ostream& out, std::ostream& err);

}  // namespace encore

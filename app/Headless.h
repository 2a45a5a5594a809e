#pragma once

// The headless driver: runs the game with no window on a virtual clock,
// driven by a script of commands, and answers queries as JSON lines.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/scene/FrameStepper.h"
#include "platform/services/Clock.h"
#include "platform/services/Services.h"

namespace encore {

class ComponentFactory;

struct HeadlessOptions {
    std::filesystem::path save;
    std::filesystem::path scene;
    std::filesystem::path assets;  // its art/ is what `shot` draws with
    RuntimePlatform platform = RuntimePlatform::Other;
    bool verbose = false;
    uint32_t seed = 0;
    int32_t fps = 60;
    std::optional<WallTime> clock;                  // the wall clock's start; now when unset
    std::filesystem::path script;                   // empty: standard input
    Stepping stepping = Stepping::SkipQuietFrames;  // how `advance` runs its frames
    // False for a throwaway save (the balance report's): commands leave their
    // writes to the batched commits instead of each ending with one.
    bool commitEachCommand = true;
    const ComponentFactory* factory = nullptr;  // the scene's component types; null: the game's
};

// The commands, for the command line's help.
extern const std::string_view kHeadlessHelp;

// Runs the script to its end or its first error; returns the exit status
// (0, 1 for a bad save or scene, 2 for a bad command).
int RunHeadless(const HeadlessOptions& options);
int RunHeadless(const HeadlessOptions& options, std::istream& script, std::ostream& out, std::ostream& err);

class Engine;
class PrefsStore;

// A command the driver refused, or a failure it stopped at; `status` is the
// exit status a script would end with (1 or 2).
class HeadlessError : public std::runtime_error {
public:
    HeadlessError(const std::string& what, int status) : std::runtime_error(what), status(status) {}
    int status;
};

// The driver fed one line at a time, for tools that play the game from
// outside in the same process (the balance report): the same words and
// answers as a script, plus a look at the running scene between commands.
class HeadlessSession {
public:
    // Opens the save; throws SaveError for one that is not an Encore save.
    explicit HeadlessSession(const HeadlessOptions& options);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Runs one line of the driver's words and returns what it printed (a
    // JSON line per query). Throws HeadlessError as a script would stop.
    std::string Run(std::string_view line);
    // The running scene, or null before `start` and after `quit`.
    const Engine* engine() const;
    const PrefsStore& store() const;
    // The end of the input: commits and closes the save (a run still going
    // skips its quit steps, as at the end of a script). Throws SaveError.
    void Close();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace encore

#pragma once

// The headless driver's commands on any store, fed one line at a time: the
// command-line driver (encore headless, with its SQLite save and its
// screenshots) and the web page's driver speak the same words and give the
// same answers, one JSON object a line on `out`.

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/Headless.h"
#include "platform/save/Store.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace encore {

// A mistake in the script: reported with its line number, exit status 2.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Draws the scene under `root` into a `width` x `height` PNG file (`time` is
// for a caret's blink); throws std::runtime_error when the file cannot be
// written.
using ShotTaker = std::function<void(const GameObject& root, int width, int height,
                                     const std::filesystem::path& file, double time)>;

// Replaces everything the save holds with an imported game's entries, at
// wall-clock time `now` (the SQLite save keeps the old game as a backup).
using SaveReplacer = std::function<void(const SaveEntries& entries, WallTime now)>;

class HeadlessDriver {
public:
    // Without a shot taker, `shot` is a bad command; without a replacer, a
    // confirmed import stops the script.
    HeadlessDriver(const HeadlessOptions& options, SaveStore& store, std::ostream& out, ShotTaker shot = {},
                   SaveReplacer replaceSave = {});
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Runs the next line of the script; blank lines and lines starting with
    // # are skipped. Throws on a bad command, a bad path, a scene that
    // cannot be loaded or a failed write.
    void Line(std::string line);
    // The end of the input: a run still going has its writes committed but
    // not its quit steps, as when the game is killed after its last frame.
    void EndOfInput();

    // Inside a catch block: the exit status of the failure being handled and
    // its one line ("encore: line N: ...").
    int Failure(std::string& message) const;

    // The running scene, or null before `start` and after `quit`.
    const Engine* engine() const;

private:
    class Commands;
    std::unique_ptr<Commands> driver_;
    int lineNumber_ = 0;
};

// The answer of a read-only word (get, pref get, pref has, pref dump) on a
// running game, as the driver prints it. Throws CommandError for any other
// line, PathError for a path that names nothing.
std::string QueryAnswer(const Engine& engine, const SaveStore& store, std::string_view line);

// False when the options' clock starts outside what the driver can count.
bool ClockInRange(const HeadlessOptions& options);

}  // namespace encore

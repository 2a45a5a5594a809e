#pragma once

// `encore save ...`: export, import, backups, restore and info, the tools
// around the save file (reading a portable save as the game accepts it is
// in app/SaveImport.h).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/SaveImport.h"
#include "platform/save/SaveDocument.h"

namespace CLI {
class App;
}

namespace encore {

// The save commands in one place, for `encore --help`.
extern const std::string_view kSaveCommandsHelp;

// The `save` command and its five commands on the command line.
class SaveCommands {
public:
    explicit SaveCommands(CLI::App& app);
    ~SaveCommands();
    SaveCommands(const SaveCommands&) = delete;
    SaveCommands& operator=(const SaveCommands&) = delete;

    bool Parsed() const;
    // Runs the parsed command: 0, 1 for a bad file or a save that cannot be
    // used (one line on standard error), 2 for a bad command line. The
    // command's own --save wins over `outerSave` (given before `save`).
    int Run(const std::optional<std::string>& outerSave = std::nullopt) const;

private:
    struct Flags;
    std::unique_ptr<Flags> flags_;
};

}  // namespace encore

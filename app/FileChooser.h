#pragma once

// The desktop's own file chooser for the settings window's Import: zenity
// or kdialog, whichever is installed, run beside the game so that it plays
// and draws on while the player looks for the file.

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace encore {

class FileChooser {
public:
    // `programs`: the choosers to look for on PATH, in order (by default
    // zenity, then kdialog).
    explicit FileChooser(std::vector<std::string> programs = {"zenity", "kdialog"});
    ~FileChooser();  // a chooser still open is closed
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Opens the chooser for a saved game's file; false when none is
    // installed or it cannot be started. One open already is left as it is.
    bool Open();
    // The file the player chose, once, after the chooser closed on it.
    std::optional<std::filesystem::path> Take();
    bool open() const;

private:
    void Wait(pid_t child, int output);

    std::vector<std::string> programs_;
    mutable std::mutex mutex_;
    std::thread waiter_;
    pid_t child_ = 0;  // while open
    bool open_ = false;
    std::optional<std::filesystem::path> chosen_;
};

}  // namespace encore

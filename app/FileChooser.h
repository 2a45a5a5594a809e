#pragma once

// The desktop's own file chooser for the settings window's Import: the XDG
// desktop portal's where the session has one, else zenity or kdialog,
// whichever is installed. It runs beside the game, which plays and draws on
// while the player looks for the file.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace encore {

class FileChooser {
public:
    // `programs`: the choosers to look for on PATH when there is no portal,
    // in order (by default zenity, then kdialog).
    explicit FileChooser(std::vector<std::string> programs = {"zenity", "kdialog"});
    ~FileChooser();  // a chooser still open is closed
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Opens the chooser for a saved game's file; false when there is none or
    // it cannot be started. One open already is left as it is.
    bool Open();
    // The file the player chose, once, after the chooser closed on it.
    std::optional<std::filesystem::path> Take();
    bool open() const;

private:
    struct Portal;
    bool OpenPortal();
    bool OpenProgram();
    void Wait(pid_t child, int output);
    void Chose(std::optional<std::filesystem::path> file);

    std::vector<std::string> programs_;
    mutable std::mutex mutex_;
    std::thread waiter_;
    pid_t child_ = 0;  // while a program is open
    std::unique_ptr<Portal> portal_;
    bool open_ = false;
    std::optional<std::filesystem::path> chosen_;
};

}  // namespace encore

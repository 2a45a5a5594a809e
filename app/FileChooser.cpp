#include "app/FileChooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "app/Environment.h"

extern char** environ;

namespace encore {

namespace {

// The program's path on PATH; empty when it is not there.
std::string OnPath(const std::string& program)
{
    const std::string path = EnvironmentSetting("PATH").value_or("");
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(':', start), path.size());
        const std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::vector<std::string> ArgumentsOf(std::string_view program, const std::string& file)
{
    const std::string home = EnvironmentSetting("HOME").value_or("/");
    if (program == "kdialog")
        return {
            file, "--title", "Import a saved game", "--getopenfilename", home, "*.json|Saved games (*.json)"};
    return {file, "--file-selection", "--title=Import a saved game", "--file-filter=Saved games | *.json"};
}

}  // namespace

FileChooser::FileChooser(std::vector<std::string> programs) : programs_(std::move(programs)) {}

FileChooser::~FileChooser()
{
    pid_t child = 0;
    {
        const std::lock_guard lock(mutex_);
        child = child_;
    }
    if (child > 0) ::kill(child, SIGTERM);
    if (waiter_.joinable()) waiter_.join();
}

bool FileChooser::Open()
{
    {
        const std::lock_guard lock(mutex_);
        if (open_) return true;
    }
    if (waiter_.joinable()) waiter_.join();
    for (const std::string& program : programs_) {
        const std::string file = OnPath(program);
        if (file.empty()) continue;
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        std::vector<std::string> args = ArgumentsOf(program, file);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        const int failed = posix_spawn(&child, file.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (failed != 0) {
            ::close(pipe[0]);
            continue;
        }
        {
            const std::lock_guard lock(mutex_);
            child_ = child;
            open_ = true;
        }
        waiter_ = std::thread(&FileChooser::Wait, this, child, pipe[0]);
        return true;
    }
    return false;
}

// The chooser prints the chosen file's path and exits 0; cancelled, it
// exits otherwise.
void FileChooser::Wait(pid_t child, int output)
{
    std::string printed;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got > 0) {
            printed.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(output);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    const std::lock_guard lock(mutex_);
    child_ = 0;
    open_ = false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !printed.empty())
        chosen_ = std::filesystem::path(printed);
}

std::optional<std::filesystem::path> FileChooser::Take()
{
    const std::lock_guard lock(mutex_);
    std::optional<std::filesystem::path> taken = std::move(chosen_);
    chosen_.reset();
    return taken;
}

bool FileChooser::open() const
{
    const std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace encore

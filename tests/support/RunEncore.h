#pragma once

// Runs the built `encore` binary as a player's shell would, with its own
// temporary save folder, and collects what it printed.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace encore::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "encore-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

struct RunResult {
    int status = -1;  // exit status; -1 when the process did not exit normally
    std::string out;
    std::string err;

    std::vector<std::string> OutLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// Runs the binary with `args`, `input` on its standard input, HOME and
// XDG_DATA_HOME inside `sandbox` (so nothing can reach a real save), no
// ENCORE_* settings but those in `environment`, and TZ=UTC unless given.
// `binary` is the tests' driver unless given: the built game with the demo
// counter of tests/data's scenes.
inline RunResult RunEncore(const TempDir& sandbox, const std::vector<std::string>& args,
                           const std::string& input = "",
                           const std::map<std::string, std::string>& environment = {},
                           const std::string& binary = ENCORE_DEMO_BINARY)
{
    static int counter = 0;
    const std::string stem = "run" + std::to_string(++counter);
    const std::filesystem::path inFile = sandbox / (stem + ".in");
    const std::filesystem::path outFile = sandbox / (stem + ".out");
    const std::filesystem::path errFile = sandbox / (stem + ".err");
    WriteFile(inFile, input);

    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(inFile.c_str(), "rb", stdin) || !freopen(outFile.c_str(), "wb", stdout) ||
            !freopen(errFile.c_str(), "wb", stderr))
            _exit(127);
        for (const char* name : {"ENCORE_ASSETS", "ENCORE_PLATFORM", "ENCORE_VERBOSE"}) unsetenv(name);
        setenv("HOME", (sandbox / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (sandbox / "xdg").c_str(), 1);
        setenv("TZ", "UTC", 1);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> raw;
        for (std::string& arg : argv) raw.push_back(arg.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    RunResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = ReadFile(outFile);
    result.err = ReadFile(errFile);
    return result;
}

}  // namespace encore::test

// F11 on an X server with no window manager (a kiosk, a bare Xvfb): the
// window really covers the screen, what the game draws into is the window's
// real size, and a second F11 brings the window back as it was, however many
// times. Runs against an Xvfb of its own when one can be started.

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/SdlFullscreen.h"

namespace encore {
namespace {

// An X server with nothing else on it, stopped at the end.
class BareXServer {
public:
    explicit BareXServer(const char* screen)
    {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it accepts connections.
        char digits[16] = {};
        size_t got = 0;
        while (got < sizeof digits - 1) {
            const ssize_t n = read(ready[0], digits + got, 1);
            if (n <= 0 || digits[got] == '\n') break;
            ++got;
        }
        close(ready[0]);
        if (got > 0) display_ = ":" + std::string(digits, got);
    }
    ~BareXServer()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    BareXServer(const BareXServer&) = delete;
    BareXServer& operator=(const BareXServer&) = delete;

    // Empty when the server could not be started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// What the test sees after each step.
struct Seen {
    int realWidth = 0, realHeight = 0;    // the window as the X server has it
    int drawnWidth = 0, drawnHeight = 0;  // what the game draws into
    int x = 0, y = 0;                     // where SDL has the window
    int on = 0;                           // full screen, as the toggle says
};

// The window's size as the X server has it, asked with xwininfo; 0 when it cannot tell.
int ServerSide(const std::string& display, const char* what)
{
    const std::string command = "xwininfo -display " + display + " -name Encore 2>/dev/null";
    std::FILE* const answer = popen(command.c_str(), "r");
    if (answer == nullptr) return 0;
    int value = 0;
    char line[256];
    const std::string key = std::string("  ") + what + ": ";
    while (std::fgets(line, sizeof line, answer) != nullptr)
        if (std::string(line).rfind(key, 0) == 0) value = std::atoi(line + key.size());
    pclose(answer);
    return value;
}

// Lets the server and SDL settle, then looks.
Seen Look(const std::string& display, SDL_Window& window, SDL_Renderer& renderer,
          const SdlFullscreen& fullscreen)
{
    const Uint32 until = SDL_GetTicks() + 300;
    SDL_Event event;
    while (SDL_GetTicks() < until) {
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_Delay(5);
    }
    Seen seen;
    SDL_GetRendererOutputSize(&renderer, &seen.drawnWidth, &seen.drawnHeight);
    SDL_GetWindowPosition(&window, &seen.x, &seen.y);
    seen.realWidth = ServerSide(display, "Width");
    seen.realHeight = ServerSide(display, "Height");
    seen.on = fullscreen.on() ? 1 : 0;
    return seen;
}

// A 540x960 window on `display`, looked at before and after F11 four times.
// Done in a child process: SDL's X11 video loads Mesa's GL and D-Bus, whose
// libraries keep allocations to the end, which a sanitizer build would report
// as ours; the child leaves without that check. Empty if it failed.
std::vector<Seen> ToggleFourTimes(const std::string& display)
{
    int answer[2];
    if (pipe(answer) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(answer[0]);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) _exit(1);
        SDL_Window* const window =
            SDL_CreateWindow("Encore", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        SDL_Renderer* const renderer =
            window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (renderer == nullptr) _exit(1);
        SdlFullscreen fullscreen(*window);
        std::string said = WindowManagerDoesFullscreen(*window) ? "manager\n" : "none\n";
        for (int step = 0; step <= 4; ++step) {
            if (step > 0) fullscreen.Toggle();
            const Seen seen = Look(display, *window, *renderer, fullscreen);
            said += fmt::format("{} {} {} {} {} {} {}\n", seen.realWidth, seen.realHeight, seen.drawnWidth,
                                seen.drawnHeight, seen.x, seen.y, seen.on);
        }
        const bool written = write(answer[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(written ? 0 : 1);
    }
    close(answer[1]);
    std::string heard;
    char buffer[256];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        heard.append(buffer, static_cast<size_t>(n));
    close(answer[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};

    std::istringstream lines(heard);
    std::string manager;
    lines >> manager;
    if (manager != "none") return {};  // a window manager after all: not this test's case
    std::vector<Seen> seen;
    Seen one;
    while (lines >> one.realWidth >> one.realHeight >> one.drawnWidth >> one.drawnHeight >> one.x >> one.y >>
           one.on)
        seen.push_back(one);
    return seen;
}

TEST(Fullscreen, WithNoWindowManagerTheWindowCoversTheScreenAndComesBack)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    const BareXServer server("720x1280x24");
    if (server.display().empty()) GTEST_SKIP() << "Xvfb would not start";

    const std::vector<Seen> seen = ToggleFourTimes(server.display());
    ASSERT_EQ(seen.size(), 5u) << "the window could not be opened and toggled";
    const Seen& before = seen[0];
    EXPECT_EQ(before.realWidth, 540);
    EXPECT_EQ(before.realHeight, 960);
    EXPECT_EQ(before.on, 0);
    for (size_t step = 1; step < seen.size(); ++step) {
        SCOPED_TRACE(step);
        const Seen& now = seen[step];
        const bool full = step % 2 == 1;
        EXPECT_EQ(now.on, full ? 1 : 0);
        EXPECT_EQ(now.realWidth, full ? 720 : 540);
        EXPECT_EQ(now.realHeight, full ? 1280 : 960);
        EXPECT_EQ(now.drawnWidth, now.realWidth) << "the game draws for a window of another size";
        EXPECT_EQ(now.drawnHeight, now.realHeight);
        if (!full) {
            EXPECT_EQ(now.x, before.x) << "back where it was";
            EXPECT_EQ(now.y, before.y);
        }
    }
}

}  // namespace
}  // namespace encore

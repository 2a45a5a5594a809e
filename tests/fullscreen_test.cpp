// F11 on an X server with no window manager (a kiosk, a bare Xvfb): the
// window really covers the screen, what SDL draws into is the window's real
// size, and a second F11 brings the window back as it was. Runs against an
// Xvfb of its own when one can be started.

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/SdlFullscreen.h"
#include "support/ScopedSetting.h"

namespace encore {
namespace {

using testing::ScopedSetting;

// An X server with nothing else on it, stopped at the end.
class BareXServer {
public:
    BareXServer(const char* screen)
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

struct Sizes {
    int realWidth = 0, realHeight = 0;    // the window as the X server has it
    int drawnWidth = 0, drawnHeight = 0;  // what the game draws into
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

// Lets the server and SDL settle, then reads both sizes.
Sizes Settle(const std::string& display, SDL_Renderer& renderer)
{
    const Uint32 until = SDL_GetTicks() + 300;
    SDL_Event event;
    while (SDL_GetTicks() < until) {
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_Delay(5);
    }
    Sizes sizes;
    SDL_GetRendererOutputSize(&renderer, &sizes.drawnWidth, &sizes.drawnHeight);
    sizes.realWidth = ServerSide(display, "Width");
    sizes.realHeight = ServerSide(display, "Height");
    return sizes;
}

TEST(Fullscreen, WithNoWindowManagerTheWindowCoversTheScreenAndComesBack)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    const BareXServer server("720x1280x24");
    if (server.display().empty()) GTEST_SKIP() << "Xvfb would not start";

    // This test's own SDL video, on that server; the process's dummy one comes back after.
    const bool wasStarted = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (wasStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    {
        const ScopedSetting display("DISPLAY", server.display().c_str());
        const ScopedSetting driver("SDL_VIDEODRIVER", "x11");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    SDL_Window* const window = SDL_CreateWindow("Encore", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                                960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* const renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    EXPECT_FALSE(WindowManagerDoesFullscreen(*window));
    int x = 0, y = 0;
    const Sizes before = Settle(server.display(), *renderer);
    SDL_GetWindowPosition(window, &x, &y);
    ASSERT_EQ(before.realWidth, 540);
    ASSERT_EQ(before.realHeight, 960);

    SdlFullscreen fullscreen(*window);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        fullscreen.Toggle();
        EXPECT_TRUE(fullscreen.on());
        const Sizes full = Settle(server.display(), *renderer);
        EXPECT_EQ(full.realWidth, 720);
        EXPECT_EQ(full.realHeight, 1280);
        EXPECT_EQ(full.drawnWidth, full.realWidth) << "the game draws for a window of another size";
        EXPECT_EQ(full.drawnHeight, full.realHeight);

        fullscreen.Toggle();
        EXPECT_FALSE(fullscreen.on());
        const Sizes back = Settle(server.display(), *renderer);
        EXPECT_EQ(back.realWidth, 540);
        EXPECT_EQ(back.realHeight, 960);
        EXPECT_EQ(back.drawnWidth, 540);
        EXPECT_EQ(back.drawnHeight, 960);
        int backX = 0, backY = 0;
        SDL_GetWindowPosition(window, &backX, &backY);
        EXPECT_EQ(backX, x);
        EXPECT_EQ(backY, y);
    }

    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (wasStarted) SDL_InitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace encore

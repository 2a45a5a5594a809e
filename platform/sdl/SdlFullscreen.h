#pragma once

// Full screen on and off for the desktop window, with any window manager or
// none. Where a window manager can make a window full screen (any Wayland
// compositor; on X, one that says it supports it), it is asked to. On a bare
// X server nobody would answer, and SDL would believe the window covered the
// screen while it kept its size: there the window itself is made to cover
// the display, and put back where it was afterwards. When neither works,
// the window is left as it was.

struct SDL_Window;

namespace encore {

class SdlFullscreen {
public:
    explicit SdlFullscreen(SDL_Window& window) : window_(window) {}

    void Toggle();
    bool on() const;

private:
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
    };
    void CoverDisplay();
    void PutBack();

    SDL_Window& window_;
    bool covering_ = false;  // on, by the window's own size and place
    Placement windowed_;     // where it was before it covered the display
};

// False on an X server with no window manager that makes windows full
// screen; true elsewhere.
bool WindowManagerDoesFullscreen(SDL_Window& window);

}  // namespace encore

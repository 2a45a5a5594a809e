#include "platform/sdl/SdlFullscreen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <vector>

namespace encore {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// An X error while reading a property (the window manager's window is gone)
// is an answer, not a reason to stop the game.
bool gXError = false;
int NoteXError(Display*, XErrorEvent*)
{
    gXError = true;
    return 0;
}

// The values of a property that holds windows or atoms; none when the
// property is missing or cannot be read.
std::vector<unsigned long> Property(Display* display, const Window window, const Atom property,
                                    const Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XSync(display, False);
    gXError = false;
    const auto previous = XSetErrorHandler(NoteXError);
    const int status = XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType,
                                          &format, &count, &after, &data);
    XSync(display, False);
    XSetErrorHandler(previous);
    std::vector<unsigned long> values;
    if (status == Success && !gXError && data != nullptr && format == 32 && actualType == type) {
        const auto* const longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// The window manager's own check (EWMH): the root names a window that names
// itself, and the list of what it supports has the full-screen state.
bool X11WindowManagerDoesFullscreen(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned long> named = Property(display, root, check, XA_WINDOW);
    if (named.empty()) return false;
    const std::vector<unsigned long> self = Property(display, named.front(), check, XA_WINDOW);
    if (self.empty() || self.front() != named.front()) return false;  // left behind by one that quit
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    for (const unsigned long supported :
         Property(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM))
        if (supported == fullscreen) return true;
    return false;
}

#endif

}  // namespace

bool WindowManagerDoesFullscreen(SDL_Window& window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(&window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return X11WindowManagerDoesFullscreen(info.info.x11.display);
#else
    (void)window;
#endif
    return true;
}

bool SdlFullscreen::on() const
{
    return covering_ || (SDL_GetWindowFlags(&window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlFullscreen::Toggle()
{
    if (covering_) {
        PutBack();
        return;
    }
    if ((SDL_GetWindowFlags(&window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SDL_SetWindowFullscreen(&window_, 0);
        return;
    }
    if (WindowManagerDoesFullscreen(window_)) {
        SDL_SetWindowFullscreen(&window_, SDL_WINDOW_FULLSCREEN_DESKTOP);  // refused: nothing changes
        return;
    }
    CoverDisplay();
}

void SdlFullscreen::CoverDisplay()
{
    SDL_Rect display{};
    const int index = SDL_GetWindowDisplayIndex(&window_);
    if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0 || display.w <= 0 || display.h <= 0) return;
    SDL_GetWindowPosition(&window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(&window_, &windowed_.width, &windowed_.height);
    SDL_SetWindowBordered(&window_, SDL_FALSE);
    SDL_SetWindowPosition(&window_, display.x, display.y);
    SDL_SetWindowSize(&window_, display.w, display.h);
    covering_ = true;
    int width = 0, height = 0;
    SDL_GetWindowSize(&window_, &width, &height);
    if (width != display.w || height != display.h) PutBack();  // the server would not: as it was
}

void SdlFullscreen::PutBack()
{
    SDL_SetWindowSize(&window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(&window_, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(&window_, SDL_TRUE);
    covering_ = false;
}

}  // namespace encore

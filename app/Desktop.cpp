#include "app/Desktop.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "app/Environment.h"
#include "app/FileChooser.h"
#include "app/GameComponents.h"
#include "app/SaveTransfer.h"
#include "platform/audio/Song.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameSession.h"
#include "platform/sdl/LibraryMessages.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlFullscreen.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlLibraries.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SqliteStore.h"

namespace encore {

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
// A stall (a dragged window, a suspended laptop) counts as this much game
// time at most: the game pauses through it rather than running every missed
// income tick in one frame.
constexpr double kLongestFrame = 0.25;
// Frames a second where the display does not say.
constexpr int kDefaultRefreshRate = 60;

// Set by SIGINT, SIGTERM and SIGHUP (the terminal it was started from went
// away); the loop sees it and quits like a closed window.
volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void RequestStop(int)
{
    gStopRequested = 1;
}

class SignalGuard {
public:
    SignalGuard()
    {
        gStopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
        sigaction(SIGHUP, &action, &oldHup_);
    }
    ~SignalGuard()
    {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGHUP, &oldHup_, nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
};

// Something the desktop cannot start without: one line, exit status 1.
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kNoDisplay = "cannot open a window: no display (set DISPLAY, or use encore headless)";

// SDL, its image and font parts, torn down in the reverse order. What the
// libraries below SDL say while it starts goes to `log`.
class SdlLibraries {
public:
    explicit SdlLibraries(Log& log)
    {
        // Our own handlers quit through the game, so that the leave time is saved.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_APP_NAME, "Encore");
        bool started = false;
        {
            const LibraryMessages held(log, "video library");
            started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        }
        if (!started) {
            if (!EnvironmentSetting("DISPLAY") && !EnvironmentSetting("WAYLAND_DISPLAY") &&
                !EnvironmentSetting("SDL_VIDEODRIVER"))
                throw StartError(kNoDisplay);
            throw StartError(fmt::format("cannot open a window: {} (check DISPLAY, or use encore headless)",
                                         SDL_GetError()));
        }
        // With no display SDL falls back to a window nobody sees, and the
        // game would play on unseen; asked for by name, it is allowed.
        if (std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen" &&
            !EnvironmentSetting("SDL_VIDEODRIVER")) {
            SDL_Quit();
            throw StartError(kNoDisplay);
        }
        try {
            const LibraryMessages held(log, "video library");
            drawing_.emplace();
        } catch (const FontError& error) {
            SDL_Quit();
            throw StartError(error.what());
        }
    }
    ~SdlLibraries()
    {
        drawing_.reset();
        SDL_Quit();
    }
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;

private:
    std::optional<SdlDrawingLibraries> drawing_;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

// A phone's portrait window that fits on the screen.
WindowPtr OpenWindow(Log& log)
{
    const LibraryMessages held(log, "video library");
    int w = kWindowWidth;
    int h = kWindowHeight;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h * 9 / 10 < h) {
        h = usable.h * 9 / 10;
        w = h * kWindowWidth / kWindowHeight;
    }
    SDL_Window* const window = SDL_CreateWindow("Encore", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                                h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) throw StartError(fmt::format("cannot open a window: {}", SDL_GetError()));
    return WindowPtr(window);
}

// SDL's software renderer over the window's own pixels: a frame then costs
// what it changes, and no OpenGL is loaded (under a software OpenGL, that
// alone took more than a core and most of the memory).
// SDL_FRAMEBUFFER_ACCELERATION=1 or SDL_RENDER_DRIVER choose otherwise.
RendererPtr OpenRenderer(SDL_Window& window, Log& log)
{
    const LibraryMessages held(log, "video library");
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer = SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr)
        renderer = SDL_CreateRenderer(&window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) throw StartError(fmt::format("cannot draw in the window: {}", SDL_GetError()));
    return RendererPtr(renderer);
}

// Shows what the frame changed: on the window's own pixels only the changed
// parts are sent; a frame that changed nothing is not shown at all.
void Present(SDL_Window& window, SDL_Renderer& renderer, const SdlRenderer::Drawn& drawn)
{
    if (!drawn.changed) return;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(&renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        SDL_RenderFlush(&renderer);
        if (SDL_UpdateWindowSurfaceRects(&window, drawn.rects.data(), static_cast<int>(drawn.rects.size())) ==
            0)
            return;
    }
    SDL_RenderPresent(&renderer);
}

// Window events after which the window's pixels must be drawn and sent whole.
bool LosesPixels(const SDL_Event& event)
{
    if (event.type != SDL_WINDOWEVENT) return false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            return true;
        default:
            return false;
    }
}

PointerInput::View ViewOf(SDL_Window& window, SDL_Renderer& renderer, const Viewport& viewport)
{
    PointerInput::View view;
    view.viewport = viewport;
    int windowW = 0;
    int windowH = 0;
    int outputW = 0;
    int outputH = 0;
    SDL_GetWindowSize(&window, &windowW, &windowH);
    SDL_GetRendererOutputSize(&renderer, &outputW, &outputH);
    view.outputWidth = static_cast<float>(outputW);
    view.outputHeight = static_cast<float>(outputH);
    if (windowW > 0 && windowH > 0) {
        view.outputPerWindowX = static_cast<float>(outputW) / static_cast<float>(windowW);
        view.outputPerWindowY = static_cast<float>(outputH) / static_cast<float>(windowH);
    }
    return view;
}

// The refresh rate of the display the window is on; 0 when unknown.
int RefreshRate(SDL_Window& window)
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(&window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    if (SDL_GetWindowDisplayMode(&window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 0;
}

std::chrono::steady_clock::duration FrameBudget(int refreshRate)
{
    const double seconds = 1.0 / (refreshRate > 0 ? refreshRate : kDefaultRefreshRate);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

bool OutOfSight(SDL_Window& window)
{
    return (SDL_GetWindowFlags(&window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

bool IsQuitKey(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_q &&
           (event.key.keysym.mod & KMOD_CTRL) != 0;
}

struct Screenshot {
    std::filesystem::path file;
    double after = 0;
};

Screenshot ScreenshotOf(const DesktopOptions& options)
{
    Screenshot shot{options.screenshot, options.screenshotAfter};
    if (shot.file.empty()) {
        if (auto file = EnvironmentSetting("ENCORE_SCREENSHOT")) shot.file = *file;
        if (auto after = EnvironmentSetting("ENCORE_SCREENSHOT_AFTER")) {
            char* end = nullptr;
            shot.after = std::strtod(after->c_str(), &end);
            if (end == after->c_str() || *end != '\0' || !(shot.after >= 0))
                throw StartError(
                    fmt::format("ENCORE_SCREENSHOT_AFTER: {} is not a number of seconds", *after));
        }
    }
    return shot;
}

// A save that cannot be written (a full disk) does not stop the game: its
// writes stay pending and every frame tries them again. The player is told
// once, in one line and on screen, until the store writes and syncs again.
class SaveTrouble {
public:
    explicit SaveTrouble(const SqliteStore& store) : store_(store) {}

    void Failed(const SaveError& error)
    {
        if (failing_) return;
        failing_ = true;
        fmt::print(stderr, "encore: {}; progress cannot be saved until there is room\n", error.what());
    }
    void Check()
    {
        if (failing_ && !store_.failing()) failing_ = false;
    }
    bool failing() const { return failing_; }
    static constexpr const char* kNotice = "Progress cannot be saved until there is room";

private:
    const SqliteStore& store_;
    bool failing_ = false;
};

Scene LoadScene(const DesktopOptions& options)
{
    return LoadSceneFile(options.scene, options.factory != nullptr ? *options.factory : GameFactory());
}

// The description of the game's own sounds, beside the scene in the assets.
// An assets folder without one plays no synthesised sounds; one that cannot
// be read stops the game like a broken scene.
Song LoadSongOf(const std::filesystem::path& assets)
{
    const std::filesystem::path file = assets / "song.json";
    std::error_code unreadable;
    if (!std::filesystem::exists(file, unreadable)) return {};
    try {
        return LoadSong(file);
    } catch (const SongError& error) {
        throw StartError(error.what());
    }
}

// When the player first saw the game, on the steady clock too, so that a
// tool that started the game can tell how long the start took.
void LogFirstFrame(Log& log, std::chrono::steady_clock::time_point startedAt)
{
    const auto now = std::chrono::steady_clock::now();
    log.Write(fmt::format("first frame shown {:.0f} ms after start-up began (steady clock {:.6f} s)",
                          std::chrono::duration<double, std::milli>(now - startedAt).count(),
                          std::chrono::duration<double>(now.time_since_epoch()).count()));
}

// The save the session plays on, its daily backup taken.
SqliteStore& OpenSave(const DesktopOptions& options, GameSession& session)
{
    try {
        std::unique_ptr<SqliteStore> store =
            OpenForPlay(options.save, std::chrono::system_clock::now(),
                        [](std::string_view warning) { fmt::print(stderr, "encore: {}\n", warning); });
        store->SetPacing(options.savePacing);
        SqliteStore& opened = *store;
        session.UseStore(std::move(store));
        return opened;
    } catch (const SaveError& error) {
        throw StartError(error.what());
    }
}

// The window and what draws in it.
struct Window {
    Window(const DesktopOptions& options, const FontFiles& fonts, Log& log)
        : window(OpenWindow(log)), renderer(OpenRenderer(*window, log)), fullscreen(*window)
    {
        try {
            drawing.emplace(*renderer, options.assets, fonts);
        } catch (const FontError& error) {
            throw StartError(error.what());
        }
        SDL_StopTextInput();  // typing starts when a text input is clicked
    }
    WindowPtr window;
    RendererPtr renderer;
    SdlFullscreen fullscreen;
    std::optional<SdlRenderer> drawing;
};

// The window's side of the session: its events as input, its clock cutting
// stalls short, its drawing, paced to the display.
class WindowLoop {
public:
    WindowLoop(GameSession& session, SqliteStore& store, Window& window, SdlHaptics& haptics,
               const Screenshot& screenshot, std::chrono::steady_clock::time_point startedAt)
        : session_(session),
          store_(store),
          window_(window),
          haptics_(haptics),
          screenshot_(screenshot),
          startedAt_(startedAt),
          saveTrouble_(store),
          budget_(FrameBudget(RefreshRate(*window.window)))
    {
        session.onSaveFailure = [this](const SaveError& error) { saveTrouble_.Failed(error); };
        // The settings window's Import opens the desktop's file chooser where
        // there is one; the file chosen is offered as a dropped one would be.
        session.onLoad = [this](Engine& engine) {
            if (SaveTransfer* const transfer = engine.FindController<SaveTransfer>())
                transfer->importHandler = [this] { return chooser_.Open(); };
        };
    }
    // A run still going when the window goes ends before the parts it plays on.
    ~WindowLoop()
    {
        input_.reset();
        session_.Abandon();
        session_.onSaveFailure = nullptr;
        session_.onLoad = nullptr;
    }
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Game Loop: input, one session frame, drawing; until the window is
    // closed or the screenshot taken. Returns the exit status so far.
    int Run()
    {
        StartRun();
        auto previous = std::chrono::steady_clock::now();
        for (;;) {
            const auto frameStart = std::chrono::steady_clock::now();
            if (!TakeEvents()) break;
            const auto now = std::chrono::steady_clock::now();
            const double deltaTime =
                std::clamp(std::chrono::duration<double>(now - previous).count(), 0.0, kLongestFrame);
            previous = now;
            session_.Frame(deltaTime, input_->pointerDown());
            saveTrouble_.Check();
            session_.services().events.Take();  // the record is for the headless driver
            if (RestartOnImport()) continue;
            // A hidden or minimised window draws nothing; the game plays on.
            if (!OutOfSight(*window_.window) && !Show()) break;
            // Vsync paces the frames that are shown; this paces the others and
            // a software renderer, so the game never spins a core.
            std::this_thread::sleep_until(frameStart + budget_);
        }
        return status_;
    }

private:
    void StartRun()
    {
        input_.emplace(session_.engine().root());
        window_.drawing->Relayout(session_.engine().root());
    }

    // False when the player quits (the window closed, Ctrl+Q, a signal).
    bool TakeEvents()
    {
        bool quit = gStopRequested != 0;
        input_->BeginFrame();
        const PointerInput::View view =
            ViewOf(*window_.window, *window_.renderer, window_.drawing->viewport());
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT || IsQuitKey(event)) {
                quit = true;
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11) {
                window_.fullscreen.Toggle();
            } else if (event.type == SDL_DROPFILE) {
                OfferDroppedFile(session_.engine(), event.drop.file);
                SDL_free(event.drop.file);
            } else if (event.type == SDL_DROPTEXT) {
                SDL_free(event.drop.file);  // only files are taken
            } else {
                if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                    budget_ = FrameBudget(RefreshRate(*window_.window));
                if (LosesPixels(event)) window_.drawing->Invalidate();
                input_->Handle(event, view);
                haptics_.Handle(event);
            }
        }
        if (std::optional<std::filesystem::path> chosen = chooser_.Take())
            OfferDroppedFile(session_.engine(), *chosen);
        return !quit && gStopRequested == 0;
    }

    // The game restarts on the save the player said yes to, as a quit and a
    // relaunch would.
    bool RestartOnImport()
    {
        const std::optional<SaveDocument> imported = TakeConfirmedImport(session_.engine());
        if (!imported) return false;
        input_.reset();
        try {
            session_.Restart(
                [&] { ReplaceSave(store_, imported->entries, std::chrono::system_clock::now()); });
        } catch (const SaveError& error) {
            fmt::print(stderr, "encore: cannot import: {}\n", error.what());
        }
        StartRun();
        return true;
    }

    // Draws the frame; false once the screenshot is taken, which ends the game.
    bool Show()
    {
        SdlRenderer& drawing = *window_.drawing;
        ++framesShown_;
        const bool shoot =
            !screenshot_.file.empty() && framesShown_ >= 2 && session_.time() >= screenshot_.after;
        drawing.SetPressed(input_->held());
        drawing.SetFocusRing(input_->FocusRing());
        drawing.SetSelected(input_->allSelected());
        drawing.SetNotice(saveTrouble_.failing() ? SaveTrouble::kNotice : "");
        if (shoot) drawing.Invalidate();  // a back buffer may not hold the last frame
        const SdlRenderer::Drawn drawn =
            drawing.Draw(session_.engine().root(), input_->Editing(), session_.time());
        // What the keyboard can reach changes only with what is drawn.
        if (drawn.changed || framesShown_ == 1) input_->Describe(drawing.layout());
        if (shoot) {
            std::string error;
            if (!SaveScreenshot(*window_.renderer, screenshot_.file, error)) {
                fmt::print(stderr, "encore: cannot write the screenshot {}: {}\n", screenshot_.file.string(),
                           error);
                status_ = 1;
            }
            return false;
        }
        Present(*window_.window, *window_.renderer, drawn);
        if (framesShown_ == 1) LogFirstFrame(session_.services().log, startedAt_);
        return true;
    }

    GameSession& session_;
    SqliteStore& store_;
    Window& window_;
    SdlHaptics& haptics_;
    const Screenshot& screenshot_;
    std::chrono::steady_clock::time_point startedAt_;
    SaveTrouble saveTrouble_;
    FileChooser chooser_;
    std::optional<PointerInput> input_;
    std::chrono::steady_clock::duration budget_;
    int framesShown_ = 0;
    int status_ = 0;
};

// A last try at the pending writes; a failure is told in one line. False then.
bool QuitAndClose(GameSession& session, SqliteStore& store)
{
    session.onSaveFailure = nullptr;
    bool told = false;
    try {
        if (session.running()) session.Quit();
        store.Close();
    } catch (const SaveError& error) {
        fmt::print(stderr, "encore: {}\n", error.what());
        told = true;
    }
    try {
        store.Close();
    } catch (const SaveError& error) {
        if (!told) fmt::print(stderr, "encore: {}\n", error.what());
        told = true;
    }
    return !told;
}

int Play(const DesktopOptions& options)
{
    const auto startedAt = std::chrono::steady_clock::now();
    const Screenshot screenshot = ScreenshotOf(options);
    GameSession session({static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()),
                         options.verbose, options.platform, options.save.parent_path()},
                        [&options] { return LoadScene(options); });
    Log& log = session.services().log;
    // The display and the scene first: with no display the player is sent to
    // the headless driver, and a broken scene is reported, before a save is
    // created for a game that cannot be played.
    const SdlLibraries libraries(log);
    Scene scene = LoadScene(options);
    Song song = LoadSongOf(options.assets);
    SqliteStore& store = OpenSave(options, session);

    Window window(options, DefaultFontFiles(EnvironmentSetting("ENCORE_FONT").value_or("")), log);
    SystemClock clock;
    SdlHaptics haptics(session.services().events);
    SdlAudio audio(options.assets / "audio", std::move(song), log);
    session.Connect(clock, audio, haptics);
    int status = 0;
    {
        WindowLoop loop(session, store, window, haptics, screenshot, startedAt);
        const SignalGuard signals;
        session.Begin(std::move(scene));
        status = loop.Run();
        if (!QuitAndClose(session, store)) status = 1;
    }
    return status;
}

}  // namespace

int RunDesktop(const DesktopOptions& options)
{
    try {
        return Play(options);
    } catch (const StartError& error) {
        fmt::print(stderr, "encore: {}\n", error.what());
        return 1;
    } catch (const SceneError& error) {  // the scene of a restart
        fmt::print(stderr, "encore: {}\n", error.what());
        return 1;
    }
}

}  // namespace encore

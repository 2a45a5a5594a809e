// The desktop front-end as a whole: it opens the save and the scene, shows
// the scene in a window, quits through the game (so the quit phase saves),
// and turns bad inputs into one line. Runs on SDL's dummy video and audio
// drivers, which need no display and no sound card; the window's content is
// checked from the screenshot it writes.

#include "app/Desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/draw/SceneLayout.h"
#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SqliteStore.h"
#include "support/DemoCounter.h"
#include "support/PngImage.h"
#include "support/RunEncore.h"
#include "support/ScopedSetting.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace encore {
namespace {

constexpr float kCanvasWidth = 720;
constexpr float kCanvasHeight = 1280;

using testing::Describe;
using testing::Near;
using testing::Pixel;
using testing::PngImage;
using testing::ScopedSetting;

// A screenshot's colour at a canvas point, through the canvas's letterboxing.
Pixel AtCanvas(const PngImage& shot, float x, float y)
{
    const Viewport view = FitCanvas(shot.width(), shot.height(), kCanvasWidth, kCanvasHeight);
    return shot.At(static_cast<int>(view.x + x * view.scale), static_cast<int>(view.y + y * view.scale));
}

// Distinct colours, a real picture rather than a blank window.
size_t Colours(const PngImage& shot)
{
    return shot.Histogram().size();
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DesktopTest : public ::testing::Test {
protected:
    DesktopOptions Options() const
    {
        DesktopOptions options;
        options.assets = ENCORE_TEST_DATA;
        options.scene = std::filesystem::path(ENCORE_TEST_DATA) / "desktop_scene.json";
        options.save = folder.path() / "save.db";
        options.factory = &DemoFactory();
        return options;
    }
    int32_t Saved(const char* key) const
    {
        const auto store = SqliteStore::Open(folder.path() / "save.db");
        return store->GetInt(key, -1);
    }

    testing::TempFolder folder;
    ScopedSetting video{"SDL_VIDEODRIVER", "dummy"};
    ScopedSetting audio{"SDL_AUDIODRIVER", "dummy"};
    ScopedSetting font{"ENCORE_FONT", nullptr};
    ScopedSetting screenshot{"ENCORE_SCREENSHOT", nullptr};
    ScopedSetting after{"ENCORE_SCREENSHOT_AFTER", nullptr};
};

TEST_F(DesktopTest, TheWindowShowsTheScene)
{
    DesktopOptions options = Options();
    options.screenshot = folder.path() / "shot.png";
    ASSERT_EQ(RunDesktop(options), 0);

    const PngImage shot(options.screenshot);
    ASSERT_TRUE(shot.loaded());
    EXPECT_GT(Colours(shot), 20u) << "a real picture, not a blank window";

    struct Spot {
        const char* what;
        float x, y;  // canvas pixels from the top-left corner
        Pixel colour;
    };
    const Spot spots[] = {
        {"top bar", 690, 20, {0x1e, 0x1e, 0x3c}},
        {"filled part of the level bar", 120, 170, {0x40, 0xc0, 0x40}},
        {"empty part of the level bar", 600, 170, {0x33, 0x33, 0x33}},
        {"shop button", 490, 1140, {0x30, 0x70, 0xc0}},
        {"name field", 550, 1000, {0xf0, 0xf0, 0xf0}},
        {"toggle's checkmark", 80, 1120, {0x40, 0xc0, 0x40}},
        {"toggle's frame", 116, 1120, {0x40, 0x40, 0x40}},
        {"empty world between the stage and the fans", 360, 700, {0, 0, 0}},
    };
    for (const Spot& spot : spots) {
        const Pixel got = AtCanvas(shot, spot.x, spot.y);
        EXPECT_TRUE(Near(got, spot.colour, 12))
            << spot.what << ": " << Describe(got) << ", expected " << Describe(spot.colour);
    }
    // The stage floor scrolls, so either of its two squares may be there.
    const Pixel floor = AtCanvas(shot, 40, 520);
    EXPECT_TRUE(Near(floor, {0x5d, 0x40, 0x37}, 12) || Near(floor, {0x79, 0x55, 0x48}, 12))
        << Describe(floor);
}

TEST_F(DesktopTest, LeavingRunsTheQuitPhaseAndSaves)
{
    DesktopOptions options = Options();
    options.screenshot = folder.path() / "shot.png";
    ASSERT_EQ(RunDesktop(options), 0);
    ASSERT_EQ(RunDesktop(options), 0);
    EXPECT_EQ(Saved("DemoRuns"), 2);
    EXPECT_EQ(Saved("DemoQuits"), 2);
}

TEST_F(DesktopTest, SigtermQuitsThroughTheGame)
{
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(::getpid(), SIGTERM);
    });
    const int status = RunDesktop(Options());
    stopper.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Saved("DemoQuits"), 1);
}

TEST_F(DesktopTest, InterruptAndHangUpQuitThroughTheGameToo)
{
    int quits = 0;
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::thread stopper([signal] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ::kill(::getpid(), signal);
        });
        const int status = RunDesktop(Options());
        stopper.join();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Saved("DemoQuits"), ++quits);
    }
}

// What the game writes to standard error while one of these lives.
class CapturedErrors {
public:
    explicit CapturedErrors(std::filesystem::path file) : file_(std::move(file))
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedErrors() { Restore(); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    std::string Text() const { return ReadFile(file_); }
    void Restore()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(std::exchange(saved_, -1));
    }

private:
    std::filesystem::path file_;
    int saved_ = -1;
};

// The disk fills during play (another program, say): the game plays on, the
// player is told once on standard error and by a notice across the top, and
// the notice goes once a commit succeeds again. A quit that still cannot
// save says so in one line.
TEST_F(DesktopTest, AFullDiskDuringPlayIsToldOnceAndTheGamePlaysOn)
{
    testing::SmallDisk disk(256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    DesktopOptions options = Options();
    options.save = disk.path() / "save.db";
    // A checkpoint starts SQLite's journal over in the room it already has;
    // with none due, the journal grows with every commit, so the full disk
    // fails one within seconds.
    options.savePacing = {.syncEvery = std::chrono::hours(1)};
    options.screenshotAfter = 15;
    const Pixel notice{150, 20, 20};
    const Pixel topBar{0x1e, 0x1e, 0x3c};
    const std::string told = "progress cannot be saved until there is room";

    for (const bool roomComesBack : {false, true}) {
        SCOPED_TRACE(roomComesBack ? "room comes back" : "the disk stays full");
        options.screenshot = folder.path() / (roomComesBack ? "after.png" : "full.png");
        const std::filesystem::path errors = folder.path() / "errors.txt";
        CapturedErrors captured(errors);
        std::atomic<bool> done = false;
        std::thread otherProgram([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // It takes whatever room the game gives back, until the player is told.
            while (!done && (!roomComesBack || ReadFile(errors).find(told) == std::string::npos)) {
                disk.Fill();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (roomComesBack) disk.Free();
        });
        const int status = RunDesktop(options);
        done = true;
        otherProgram.join();
        captured.Restore();
        disk.Free();

        const std::string text = captured.Text();
        const PngImage shot(options.screenshot);
        ASSERT_TRUE(shot.loaded());
        EXPECT_EQ(text.find(told), text.rfind(told)) << "told once: " << text;
        EXPECT_NE(text.find(told), std::string::npos) << text;
        if (roomComesBack) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_TRUE(Near(AtCanvas(shot, 690, 20), topBar, 12)) << Describe(AtCanvas(shot, 690, 20));
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "and one line at quit: " << text;
            EXPECT_TRUE(Near(AtCanvas(shot, 690, 20), notice, 12)) << Describe(AtCanvas(shot, 690, 20));
        }
    }
    // The first run's writes after the disk filled could not be saved, as
    // it told; what each run wrote while there was room is there.
    const auto store = SqliteStore::Open(options.save);
    EXPECT_EQ(store->GetInt("DemoRuns", 0), 2);
    EXPECT_EQ(store->GetInt("DemoQuits", 0), 1);
    EXPECT_GE(store->GetInt("DemoCount", 0), 3);
}

TEST_F(DesktopTest, ADroppedSaveIsPlayedOnceConfirmed)
{
    {
        const auto store = SqliteStore::Open(folder.path() / "save.db");
        store->SetInt("DemoCount", 3);
    }
    const std::filesystem::path file = folder.path() / "from-the-phone.json";
    std::ofstream(file) << R"({"format": "encore-save", "formatVersion": 1, "gameVersion": "0.1.0",
        "exportedAt": "2026-05-01T09:00:00Z", "keys": [{"key": "DemoCount", "kind": "integer", "value": 500}]})";
    DesktopOptions options = Options();
    options.scene = std::filesystem::path(ENCORE_TEST_DATA) / "import_scene.json";

    // The file is dropped, then a click on the window says yes.
    std::thread player([&file] {
        while (SDL_WasInit(SDL_INIT_EVENTS) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.file = SDL_strdup(file.c_str());
        SDL_PushEvent(&drop);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event click{};
            click.type = type;
            click.button.button = SDL_BUTTON_LEFT;
            click.button.x = 200;
            click.button.y = 300;
            SDL_PushEvent(&click);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ::kill(::getpid(), SIGTERM);
    });
    const int status = RunDesktop(options);
    player.join();
    EXPECT_EQ(status, 0);
    // The restarted game counts on from the imported 500; the game it replaced is kept.
    EXPECT_GE(Saved("DemoCount"), 500);
    EXPECT_LT(Saved("DemoCount"), 510);
    EXPECT_EQ(Saved("DemoRuns"), 1);
    bool keptTheReplacedGame = false;
    for (const Backup& backup : ListBackups(folder.path() / "save.db")) {
        const SaveEntries kept = SqliteStore::Read(backup.file);
        const auto count = kept.find("DemoCount");
        keptTheReplacedGame =
            keptTheReplacedGame || (count != kept.end() && std::get<int32_t>(count->second) < 500);
    }
    EXPECT_TRUE(keptTheReplacedGame);
}

TEST_F(DesktopTest, TabDrawsTheKeyboardsFocusRing)
{
    DesktopOptions options = Options();
    options.screenshot = folder.path() / "shot.png";
    options.screenshotAfter = 1.2;
    // The first Tab goes to the stage, the whole canvas: its ring lies just
    // inside the canvas's edges.
    std::thread player([] {
        while (SDL_WasInit(SDL_INIT_EVENTS) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        SDL_Event tab{};
        tab.type = SDL_KEYDOWN;
        tab.key.keysym.sym = SDLK_TAB;
        SDL_PushEvent(&tab);
    });
    const int status = RunDesktop(options);
    player.join();
    ASSERT_EQ(status, 0);
    const PngImage shot(options.screenshot);
    ASSERT_TRUE(shot.loaded());
    const Pixel ring = AtCanvas(shot, 4.5f, 640);
    EXPECT_TRUE(Near(ring, {255, 214, 0}, 24)) << Describe(ring);
}

TEST_F(DesktopTest, ScreenshotSettingsComeFromTheEnvironment)
{
    const std::filesystem::path file = folder.path() / "from-setting.png";
    const ScopedSetting shot("ENCORE_SCREENSHOT", file.c_str());
    const ScopedSetting wait("ENCORE_SCREENSHOT_AFTER", "0.3");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunDesktop(Options()), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(PngImage(file).loaded());
}

TEST_F(DesktopTest, BadInputsStopWithOneLine)
{
    struct Case {
        const char* what;
        const char* saveText;   // written to the save file first, when set
        const char* sceneText;  // replaces the scene, when set
        const char* font;       // ENCORE_FONT
        const char* after;      // ENCORE_SCREENSHOT_AFTER
        const char* songText;   // the assets' song description, when set
        const char* expected;   // in the line
    };
    const Case cases[] = {
        {"broken save", "this is no database, just text", nullptr, nullptr, nullptr, nullptr, "save.db"},
        {"broken scene", nullptr, "{ \"objects\": [ { \"name\": ", nullptr, nullptr, nullptr, "scene.json"},
        {"unknown component", nullptr, R"({"objects": [{"name": "A", "components": [{"type": "Lable"}]}]})",
         nullptr, nullptr, nullptr, "Lable"},
        {"missing font", nullptr, nullptr, "/no/such/font.ttf", nullptr, nullptr, "/no/such/font.ttf"},
        {"bad screenshot delay", nullptr, nullptr, nullptr, "soon", nullptr, "ENCORE_SCREENSHOT_AFTER"},
        {"broken song", nullptr, nullptr, nullptr, nullptr, R"({"tempo": 120, "bars": 2})",
         "song.json: /: \"beatsPerBar\" is missing"},
    };
    for (const Case& c : cases) {
        testing::TempFolder own;
        DesktopOptions options = Options();
        options.save = own.path() / "save.db";
        if (c.saveText != nullptr) std::ofstream(options.save) << c.saveText;
        if (c.sceneText != nullptr) {
            options.scene = own.path() / "scene.json";
            std::ofstream(options.scene) << c.sceneText;
        }
        if (c.songText != nullptr) {
            options.assets = own.path();
            std::ofstream(own.path() / "song.json") << c.songText;
        }
        const ScopedSetting font("ENCORE_FONT", c.font);
        const ScopedSetting wait("ENCORE_SCREENSHOT_AFTER", c.after);
        const ScopedSetting shot("ENCORE_SCREENSHOT", (own.path() / "shot.png").c_str());

        ::testing::internal::CaptureStderr();
        const int status = RunDesktop(options);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(said.rfind("encore: ", 0), 0u) << c.what << ": " << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << c.what << ": " << said;
        EXPECT_NE(said.find(c.expected), std::string::npos) << c.what << ": " << said;
        if (c.saveText != nullptr) {
            EXPECT_EQ(ReadFile(options.save), c.saveText) << "the save is left as it was";
        } else if (c.sceneText != nullptr || c.songText != nullptr) {
            EXPECT_FALSE(std::filesystem::exists(options.save))
                << c.what << ": no save for a scene that cannot load";
        }
    }
}

// Started where nothing can show a window (a server, a login over ssh), the
// game says so rather than playing on unseen.
TEST_F(DesktopTest, NoDisplayStopsWithOneLine)
{
    if (std::filesystem::exists("/dev/dri"))
        GTEST_SKIP() << "a graphics device could show the game on the console";
    const ScopedSetting driver("SDL_VIDEODRIVER", nullptr);
    const ScopedSetting x("DISPLAY", nullptr);
    const ScopedSetting wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedSetting runtime("XDG_RUNTIME_DIR", folder.path().c_str());  // no compositor's socket in it
    DesktopOptions options = Options();
    options.screenshot = folder.path() / "shot.png";  // an unseen window would stop here

    ::testing::internal::CaptureStderr();
    const int status = RunDesktop(options);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "encore: cannot open a window: no display (set DISPLAY, or use encore headless)\n");
    EXPECT_FALSE(std::filesystem::exists(options.screenshot));
    EXPECT_FALSE(std::filesystem::exists(options.save)) << "no save is made for a game nobody can see";
}

// The same from a shell: whether SDL finds no driver at all or falls back to
// its unseen one, the player reads one line that says what to do, and no save
// is made or touched.
TEST(DesktopCommand, NoDisplayTellsThePlayerToSetOneOrPlayHeadless)
{
    struct Case {
        const char* what;
        std::vector<std::string> environment;  // given to env(1)
        bool needsNoGraphicsDevice;
        bool runtimeFolder;  // XDG_RUNTIME_DIR is set (the Wayland library speaks up when it is not)
    };
    const Case cases[] = {
        {"nothing set", {}, true, true},
        {"X asked for by name", {"SDL_VIDEODRIVER=x11"}, false, true},
        {"a display that is not there", {"SDL_VIDEODRIVER=x11", "DISPLAY=:97"}, false, true},
        {"Wayland with no runtime folder", {"SDL_VIDEODRIVER=wayland"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNoGraphicsDevice && std::filesystem::exists("/dev/dri")) continue;
        const test::TempDir sandbox;
        std::filesystem::create_directory(sandbox / "runtime");  // no compositor's socket in it
        std::vector<std::string> args = {"-u", "DISPLAY",         "-u", "WAYLAND_DISPLAY",
                                         "-u", "SDL_VIDEODRIVER", "-u", "XDG_RUNTIME_DIR"};
        args.push_back("SDL_AUDIODRIVER=dummy");
        if (c.runtimeFolder) args.push_back("XDG_RUNTIME_DIR=" + (sandbox / "runtime").string());
        // The system's D-Bus library keeps an allocation to the end, which a
        // sanitizer build would report as ours.
        const char* const sanitizer = std::getenv("ASAN_OPTIONS");
        args.push_back("ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") +
                       (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") + "detect_leaks=0");
        args.insert(args.end(), c.environment.begin(), c.environment.end());
        args.push_back(ENCORE_DEMO_BINARY);
        const std::vector<std::string> game = {"--scene", ENCORE_TEST_DATA "/desktop_scene.json", "--assets",
                                               ENCORE_TEST_DATA, "--save"};
        args.insert(args.end(), game.begin(), game.end());

        std::vector<std::string> freshArgs = args;
        freshArgs.push_back((sandbox / "new" / "save.db").string());
        const test::RunResult fresh = test::RunEncore(sandbox, freshArgs, "", {}, "/usr/bin/env");
        EXPECT_EQ(fresh.status, 1);
        EXPECT_EQ(fresh.out, "");
        EXPECT_EQ(std::count(fresh.err.begin(), fresh.err.end(), '\n'), 1) << fresh.err;
        EXPECT_EQ(fresh.err.rfind("encore: cannot open a window: ", 0), 0u) << fresh.err;
        EXPECT_NE(fresh.err.find("DISPLAY"), std::string::npos) << fresh.err;
        EXPECT_NE(fresh.err.find("encore headless"), std::string::npos) << fresh.err;
        EXPECT_FALSE(std::filesystem::exists(sandbox / "new")) << "neither the save nor its folder is made";

        // A save that exists, even a broken one, is left as it was.
        const std::string broken = "not a save at all";
        test::WriteFile(sandbox / "old.db", broken);
        args.push_back((sandbox / "old.db").string());
        const test::RunResult old = test::RunEncore(sandbox, args, "", {}, "/usr/bin/env");
        EXPECT_EQ(old.status, 1);
        EXPECT_NE(old.err.find("encore headless"), std::string::npos) << old.err;
        EXPECT_EQ(test::ReadFile(sandbox / "old.db"), broken);
    }
}

// The installed kind of run: the real binary in a real X server, when the
// machine can start one.
TEST_F(DesktopTest, TheGameRunsInAnXWindow)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run (with xauth) is not installed";
    const std::filesystem::path shot = folder.path() / "x11.png";
    const DesktopOptions options = Options();
    // The X and GL libraries keep a few allocations to the end, which a
    // sanitizer build would report as ours; the in-process runs above check
    // our own code for leaks.
    const std::string command = fmt::format(
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ENCORE_SCREENSHOT='{}' "
        "ASAN_OPTIONS=\"${{ASAN_OPTIONS:+$ASAN_OPTIONS:}}detect_leaks=0\" "
        "xvfb-run -a -s '-screen 0 720x1280x24' '{}' --save '{}' --scene '{}' --assets '{}' >'{}' 2>&1",
        shot.string(), ENCORE_DEMO_BINARY, options.save.string(), options.scene.string(),
        options.assets.string(), (folder.path() / "output.txt").string());
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(folder.path() / "output.txt");

    const PngImage picture(shot);
    ASSERT_TRUE(picture.loaded()) << ReadFile(folder.path() / "output.txt");
    EXPECT_EQ(picture.width(), 540);
    EXPECT_EQ(picture.height(), 960);
    EXPECT_GT(Colours(picture), 20u);
    const Pixel bar = AtCanvas(picture, 690, 20);
    EXPECT_TRUE(Near(bar, {0x1e, 0x1e, 0x3c}, 12)) << Describe(bar);
    EXPECT_EQ(Saved("DemoQuits"), 1);
}

// With no sound card, ALSA has its say at start; the player's terminal gets
// the game's own lines only, and --verbose shows the library's, marked, and
// when the first frame was shown.
TEST_F(DesktopTest, TheLibrariesMessagesReachTheTerminalOnlyWithVerbose)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run (with xauth) is not installed";
    const DesktopOptions options = Options();
    const auto run = [&](const char* verbose) {
        const std::filesystem::path err = folder.path() / "err.txt";
        // ALSA by name: on a machine with no sound card it says so in eight lines of its own.
        const std::string command = fmt::format(
            "env -u SDL_VIDEODRIVER -u ENCORE_VERBOSE SDL_AUDIODRIVER=alsa ENCORE_SCREENSHOT='{}' "
            "ASAN_OPTIONS=\"${{ASAN_OPTIONS:+$ASAN_OPTIONS:}}detect_leaks=0\" "
            "xvfb-run -a -s '-screen 0 720x1280x24' '{}' --save '{}' --scene '{}' --assets '{}' {} "
            ">/dev/null "
            "2>'{}'",
            (folder.path() / "shot.png").string(), ENCORE_DEMO_BINARY, options.save.string(),
            options.scene.string(), options.assets.string(), verbose, err.string());
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(err);
        return ReadFile(err);
    };
    EXPECT_EQ(run(""), "") << "nothing but the game's own lines, and it has none to say";

    std::istringstream verbose(run("--verbose"));
    int firstFrames = 0;
    for (std::string line; std::getline(verbose, line);) {
        // When the first frame was shown, on the steady clock, as the window benchmark reads it.
        if (line.rfind("first frame shown ", 0) == 0) {
            ++firstFrames;
            EXPECT_NE(line.find(" ms after start-up began (steady clock "), std::string::npos) << line;
        }
        if (line.find("ALSA lib") == std::string::npos) continue;
        EXPECT_EQ(line.rfind("sound library: ALSA lib", 0), 0u) << line;
    }
    EXPECT_EQ(firstFrames, 1);
}

}  // namespace
}  // namespace encore

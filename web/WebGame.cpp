// The web front-end: the game in a browser's page, drawn on its canvas,
// heard through Web Audio, played with the pointer (a finger on a phone),
// saved in localStorage. The page (web/host.js) calls these functions: one
// frame for each animation frame it is shown, the pointer's presses and
// releases in output pixels, the text field's text, and the page being
// hidden or shown again.

#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/GameComponents.h"
#include "app/HeadlessDriver.h"
#include "app/SaveImport.h"
#include "app/SaveTransfer.h"
#include "platform/audio/Song.h"
#include "platform/draw/Accessibility.h"
#include "platform/draw/PointerControls.h"
#include "platform/draw/SceneDrawing.h"
#include "platform/draw/Widgets.h"
#include "platform/load/FieldPath.h"
#include "platform/load/SceneLoader.h"
#include "platform/save/SaveDocument.h"
#include "platform/save/SaveError.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameSession.h"
#include "platform/web/CanvasPainter.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebStore.h"

namespace encore {

namespace {

// Where the page's file system holds the scene and the song (packed with the build).
constexpr const char* kSceneFile = "/assets/scene.json";
constexpr const char* kSongFile = "/assets/song.json";
// Where the engine is told its save lives (the Android analytics file's folder).
constexpr const char* kSaveFolder = "/save";
// A stall (a tab in the background, a phone asleep) counts as this much game
// time at most, as on the desktop.
constexpr double kLongestFrame = 0.25;

// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
// Downloads the document; the file name it is offered under, malloc'd.
EM_JS(char*, DownloadDocument, (const char* text), {
    const name = encoreHost.download(UTF8ToString(text));
    const size = lengthBytesUTF8(name) + 1;
    const memory = _malloc(size);
    stringToUTF8(name, memory, size);
    return memory;
});
// Opens the browser's file chooser for an upload.
EM_JS(void, ChooseUpload, (), { encoreHost.chooseUpload(); });
// The screen for assistive technology changed (web/access.js).
EM_JS(void, TellAccessLayer, (const char* json), { encoreHost.access(UTF8ToString(json)); });
EM_JS(void, ShowTextField, (int shown, float x, float y, float w, float h, const char* text, int maxLength), {
    encoreHost.textField(shown !== 0, x, y, w, h, UTF8ToString(text), maxLength);
});
// clang-format on

class WebGame {
public:
    // Throws SongError for a song that cannot be read.
    explicit WebGame(std::unique_ptr<WebStore> store)
        : session_({static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()), false,
                    RuntimePlatform::Other, kSaveFolder},
                   [] { return LoadSceneFile(kSceneFile, GameFactory()); }),
          haptics_(session_.services().events),
          audio_(LoadSong(kSongFile), session_.services().log)
    {
        Reopen(std::move(store));
        session_.Connect(clock_, audio_, haptics_);
        session_.onLoad = [this](Engine& engine) { Loaded(engine); };
    }
    // A run still going ends before the parts it plays on.
    ~WebGame()
    {
        controls_.reset();
        session_.Abandon();
    }
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // The creation and before-first-frame steps, as a desktop start runs them.
    void Begin()
    {
        session_.Begin();
        Commit();
    }

    // The quit steps (the leave time is saved), then everything is written.
    void Quit()
    {
        if (!running()) return;
        StopControls();
        session_.Quit();
        Ended();
    }

    bool running() const { return session_.running(); }

    // Between runs: the save as it is stored now, as a restarted desktop
    // game reads its file again.
    void Reopen(std::unique_ptr<WebStore> store)
    {
        store_ = store.get();
        session_.UseStore(std::move(store));
    }

    void Frame(double seconds)
    {
        if (!running()) return;
        store_->SetClock(emscripten_get_now());
        session_.Frame(std::clamp(seconds, 0.0, kLongestFrame), controls_->pointerDown());
        controls_->BeginFrame();
        session_.services().events.Take();  // the record is for the driver; nobody reads it here
        Commit();

        drawing_.SetPressed(controls_->held());
        const long skipped = painter_.counts().nothing;
        drawing_.Draw(session_.engine().root(), controls_->Editing(), session_.time());
        if (controls_->typing()) ShowField(true);  // follows the label as the view changes
        // What assistive technology can reach changes only with what is drawn.
        if (painter_.counts().nothing == skipped || !described_) Describe();
    }
    // The page's element for the screen's item `index` was pressed: as a
    // tap on the control, the tap award included; on the stage, the tap.
    void Press(int index)
    {
        if (!running() || index < 0 || index >= static_cast<int>(screen_.items.size())) return;
        const AccessibleItem& item = screen_.items[static_cast<size_t>(index)];
        if (item.role == AccessRole::Text) return;
        // A field is pressed when it gets the focus, which is no tap.
        if (item.role != AccessRole::TextField) controls_->TapStage();
        if (item.object != nullptr && item.enabled)
            controls_->Activate(*const_cast<GameObject*>(item.object));
    }
    // The page moved its focus to item `index` (-1: off the game's items).
    void Focused(int index)
    {
        if (running()) focus_.Set(screen_, index);
    }

    // Presses are acted on at once; the tap award goes to the next frame.
    void Pointer(bool down, float outputX, float outputY)
    {
        if (!running()) return;
        drawing_.Relayout(session_.engine().root());
        const Viewport& view = drawing_.viewport();
        if (down) {
            controls_->Press(view.CanvasX(outputX), view.CanvasY(outputY));
        } else {
            controls_->Release(view.CanvasX(outputX), view.CanvasY(outputY));
        }
    }

    // The field's whole text; typing into the page's field while the game
    // is not taking it (after Enter) starts the typing again.
    void Typed(const std::string& text)
    {
        if (!controls_) return;
        if (!controls_->typing()) {
            const int at = focus_.Index(screen_);
            if (at < 0 || screen_.items[static_cast<size_t>(at)].role != AccessRole::TextField) return;
            Press(at);
        }
        controls_->ReplaceTyped(text);
    }
    void StopTyping()
    {
        if (controls_) controls_->StopEditing();
    }
    void Escape()
    {
        if (controls_ && !controls_->typing()) controls_->PressCloseControl();
    }

    CanvasPainter& painter() { return painter_; }

    // A file the player uploaded, read and checked as `encore save import`
    // reads one: refused whole (DocumentError) or played on. The game it
    // replaces runs its quit steps and is kept under another name, which is
    // returned.
    std::string Upload(std::string_view bytes, std::string_view name)
    {
        const SaveDocument document = ReadImportBytes(bytes, name);
        const std::string text = WriteSaveDocument(document.entries, ENCORE_VERSION, clock_.Now());
        std::string keptAs;
        // The browser may refuse (its storage full): nothing changes then,
        // and the game plays on as it was.
        const auto replace = [&] {
            keptAs = WebStore::KeepAndReplace(text);
            Reopen(WebStore::Open().store);
        };
        if (!running()) {
            replace();
            return keptAs;
        }
        StopControls();
        painter_.Invalidate();
        try {
            session_.Restart([&] {
                Ended();
                replace();
            });
        } catch (const SaveError&) {
            if (running()) Commit();
            throw;
        }
        Commit();
        return keptAs;
    }

    const SynthClip* Clip(const std::string& name, int rate) { return audio_.Clip(name, rate); }

    // A read-only word of the driver on the game as it plays.
    std::string Query(const std::string& line)
    {
        if (!running()) throw CommandError("the game is not running (the page is hidden)");
        return QueryAnswer(session_.engine(), *store_, line);
    }

    // Where the object at a scene or field path was last drawn, in canvas
    // pixels, as JSON; null when it is not shown. For tests that tap it.
    std::string Rect(const std::string& path)
    {
        if (!running()) return "null";
        try {
            const GameObject& object = ResolveObject(session_.engine(), path);
            drawing_.Relayout(session_.engine().root());
            for (const Placement& placement : drawing_.layout().ui) {
                if (placement.object != &object) continue;
                return fmt::format(R"({{"x":{},"y":{},"w":{},"h":{}}})", placement.rect.x, placement.rect.y,
                                   placement.rect.w, placement.rect.h);
            }
        } catch (const PathError&) {
        }
        return "null";
    }

    // Every text drawn now, for tests that measure it: where (output
    // pixels), its words, its size in canvas pixels, bold or not.
    std::string Texts()
    {
        if (!running()) return "[]";
        drawing_.Relayout(session_.engine().root());
        const Viewport& view = drawing_.viewport();
        nlohmann::json texts = nlohmann::json::array();
        for (const Placement& placement : drawing_.layout().ui) {
            const Label* const label = placement.object->GetComponent<Label>();
            if (label == nullptr || label->text.empty() || placement.alpha < 1) continue;
            const ScreenRect area = drawing_.TextArea(*label, placement);
            if (area.w <= 0 || area.h <= 0) continue;
            texts.push_back({{"path", placement.object->Path()},
                             {"text", label->text},
                             {"size", static_cast<double>(label->fontSize) * placement.unit},
                             {"bold", label->fontSize >= kBoldFontSize},
                             {"x", view.x + area.x * view.scale},
                             {"y", view.y + area.y * view.scale},
                             {"w", area.w * view.scale},
                             {"h", area.h * view.scale}});
        }
        return texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    // Whether the label at a scene or field path is drawn inside its box, as
    // JSON; null when it is not shown. For tests.
    std::string TextFits(const std::string& path)
    {
        if (!running()) return "null";
        try {
            const GameObject& object = ResolveObject(session_.engine(), path);
            const Label* const label = object.GetComponent<Label>();
            drawing_.Relayout(session_.engine().root());
            for (const Placement& placement : drawing_.layout().ui)
                if (placement.object == &object && label != nullptr)
                    return drawing_.TextFits(*label, placement) ? "true" : "false";
        } catch (const PathError&) {
        }
        return "null";
    }

private:
    // Each run's controls and the page's hands on its save transfer.
    void Loaded(Engine& engine)
    {
        controls_ = std::make_unique<PointerControls>(engine.root());
        screen_ = {};
        announcements_ = {};
        focus_ = {};
        described_ = false;
        controls_->onTyping = [this](bool typing) { ShowField(typing); };
        // The settings window's Export downloads the save; its Import opens
        // the browser's file chooser.
        if (SaveTransfer* const transfer = engine.FindController<SaveTransfer>()) {
            transfer->exportHandler = [](const std::string& document) {
                char* const name = DownloadDocument(document.c_str());
                std::string shown = name;
                std::free(name);
                return shown;
            };
            transfer->importHandler = [] {
                ChooseUpload();
                return true;
            };
        }
    }

    void StopControls()
    {
        controls_->StopEditing();
        controls_.reset();
    }

    // After a run's quit steps: everything written, nothing more heard.
    void Ended()
    {
        Commit(true);
        audio_.StopAll();
    }

    // The screen as assistive technology sees it, told to the page when it
    // differs from what the page has, or when something is to be said.
    void Describe()
    {
        const SceneLayout& layout = drawing_.layout();
        AccessibleScreen screen = DescribeScreen(layout);
        const std::vector<std::string> said = announcements_.Take(layout);
        const bool moved = focus_.Follow(screen);
        const Viewport& view = drawing_.viewport();
        const bool sameView = view.scale == toldView_.scale && view.x == toldView_.x && view.y == toldView_.y;
        if (described_ && screen == screen_ && sameView && !moved && said.empty()) return;
        described_ = true;
        screen_ = std::move(screen);
        toldView_ = view;
        nlohmann::json items = nlohmann::json::array();
        for (const AccessibleItem& item : screen_.items) {
            static constexpr const char* kRoles[] = {"stage", "button", "switch", "textbox", "text"};
            items.push_back({{"role", kRoles[static_cast<int>(item.role)]},
                             {"name", item.name},
                             {"value", item.value},
                             {"on", item.on},
                             {"enabled", item.enabled},
                             {"total", item.total},
                             {"path", item.object != nullptr ? item.object->Path() : ""},
                             {"x", view.x + item.rect.x * view.scale},
                             {"y", view.y + item.rect.y * view.scale},
                             {"w", item.rect.w * view.scale},
                             {"h", item.rect.h * view.scale}});
        }
        const nlohmann::json told{{"dialog", screen_.dialog != nullptr ? screen_.dialog->Path() : ""},
                                  {"dialogName", screen_.dialogName},
                                  {"focus", focus_.Index(screen_)},
                                  {"moved", moved},
                                  {"items", items},
                                  {"say", said}};
        TellAccessLayer(told.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    }

    // At most once a second, unless `now` (the page hidden).
    void Commit(bool now = false)
    {
        if (!store_->HasPendingWrites()) return;
        store_->SetClock(emscripten_get_now());
        try {
            if (now) {
                store_->CommitNow();
            } else {
                store_->Commit();
            }
        } catch (const DocumentError& error) {
            // Kept in memory; written once the text that cannot be is gone.
            session_.services().log.Write(error.what());
        }
    }

    // The page's text field over the label being typed into, so that a
    // phone shows its keyboard; hidden when typing ends.
    void ShowField(bool shown)
    {
        const GameObject* const object = controls_ ? controls_->typingInto() : nullptr;
        if (!shown || object == nullptr) {
            ShowTextField(0, 0, 0, 0, 0, "", 0);
            return;
        }
        drawing_.Relayout(session_.engine().root());
        const Viewport& view = drawing_.viewport();
        for (const Placement& placement : drawing_.layout().ui) {
            if (placement.object != object) continue;
            const Label* const label = object->GetComponent<Label>();
            const TextInput* const input = object->GetComponent<TextInput>();
            ShowTextField(1, view.x + placement.rect.x * view.scale, view.y + placement.rect.y * view.scale,
                          placement.rect.w * view.scale, placement.rect.h * view.scale,
                          label != nullptr ? label->text.c_str() : "",
                          input != nullptr ? input->maxLength : 0);
            return;
        }
    }

    GameSession session_;
    WebStore* store_ = nullptr;  // the session's
    SystemClock clock_;
    WebHaptics haptics_;
    WebAudio audio_;
    CanvasPainter painter_;
    SceneDrawing drawing_{painter_};
    std::unique_ptr<PointerControls> controls_;
    AccessibleScreen screen_;
    Announcements announcements_;
    KeyboardFocus focus_;
    bool described_ = false;
    Viewport toldView_;
};

std::unique_ptr<WebGame> gGame;

// The page opened with ?headless: the headless driver on the virtual clock,
// its save in the page's memory, fed a script a piece at a time.
struct PageDriver {
    HeadlessOptions options;
    std::unique_ptr<WebStore> store;
    std::ostringstream out;
    std::unique_ptr<HeadlessDriver> driver;
    int status = 0;
    std::string error;
};
std::unique_ptr<PageDriver> gDriver;
std::string gNotice;
std::string gError;

}  // namespace

}  // namespace encore

using encore::gGame;

extern "C" {

// Opens the save and starts the game; 0 when it runs, else 1 with the
// reason in encore_error().
EMSCRIPTEN_KEEPALIVE int encore_start()
{
    try {
        encore::WebStore::Opened opened = encore::WebStore::Open();
        encore::gNotice = opened.notice;
        gGame = std::make_unique<encore::WebGame>(std::move(opened.store));
        gGame->Begin();
        return 0;
    } catch (const std::exception& error) {
        encore::gError = error.what();
        gGame.reset();
        return 1;
    }
}

EMSCRIPTEN_KEEPALIVE const char* encore_notice()
{
    return encore::gNotice.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* encore_error()
{
    return encore::gError.c_str();
}

EMSCRIPTEN_KEEPALIVE void encore_frame(double seconds)
{
    if (gGame) gGame->Frame(seconds);
}

EMSCRIPTEN_KEEPALIVE void encore_pointer(int down, float outputX, float outputY)
{
    if (gGame) gGame->Pointer(down != 0, outputX, outputY);
}

EMSCRIPTEN_KEEPALIVE void encore_typed(const char* text)
{
    if (gGame) gGame->Typed(text);
}

EMSCRIPTEN_KEEPALIVE void encore_stop_typing()
{
    if (gGame) gGame->StopTyping();
}

EMSCRIPTEN_KEEPALIVE void encore_press(int index)
{
    if (gGame) gGame->Press(index);
}

EMSCRIPTEN_KEEPALIVE void encore_focused(int index)
{
    if (gGame) gGame->Focused(index);
}

EMSCRIPTEN_KEEPALIVE void encore_escape()
{
    if (gGame) gGame->Escape();
}

// The page is hidden or closed: the quit steps run and the save is written.
EMSCRIPTEN_KEEPALIVE void encore_hide()
{
    if (gGame) gGame->Quit();
}

// The page is shown again after being hidden: the game starts again, as a
// desktop game started again would (the reward for time away included).
EMSCRIPTEN_KEEPALIVE void encore_show()
{
    if (!gGame || gGame->running()) return;
    encore::WebStore::Opened opened = encore::WebStore::Open();
    if (!opened.notice.empty()) encore::gNotice = opened.notice;
    gGame->Reopen(std::move(opened.store));
    gGame->painter().Invalidate();  // a hidden page's canvas may have been let go
    gGame->Begin();
}

// The samples of a synthesised clip at `rate`, 16-bit, the channels of each
// frame side by side, with the count of frames and channels; null for an
// unknown clip.
EMSCRIPTEN_KEEPALIVE const int16_t* encore_clip(const char* name, int rate, int* frames, int* channels)
{
    const encore::SynthClip* const clip = gGame ? gGame->Clip(name, rate) : nullptr;
    *frames = clip != nullptr ? static_cast<int>(clip->frames()) : 0;
    *channels = clip != nullptr ? clip->channels : 0;
    return clip != nullptr ? clip->samples.data() : nullptr;
}

// Starts the driver with the options of encore headless; 0, or 2 with the
// reason in encore_error().
EMSCRIPTEN_KEEPALIVE int encore_driver_start(int seed, int fps, const char* clock)
{
    auto driver = std::make_unique<encore::PageDriver>();
    driver->options.scene = encore::kSceneFile;
    driver->options.assets = "/assets";
    driver->options.save = "/save/save.db";
    driver->options.seed = static_cast<uint32_t>(seed);
    driver->options.fps = fps;
    if (*clock != '\0') {
        driver->options.clock = encore::ParseLocalTime(clock);
        if (!driver->options.clock) {
            encore::gError = fmt::format("encore: --clock: {} is not YYYY-MM-DDTHH:MM:SS", clock);
            return 2;
        }
    }
    if (fps < 1 || !encore::ClockInRange(driver->options)) {
        encore::gError =
            "encore: the clock must start between the years 1717 and 2222, at 1 frame a second or more";
        return 2;
    }
    driver->store = encore::WebStore::Open().store;
    driver->driver = std::make_unique<encore::HeadlessDriver>(driver->options, *driver->store, driver->out);
    encore::gDriver = std::move(driver);
    return 0;
}

// Runs lines of the driver's words; answers {"answers":[...],"status":N,"error":TEXT}.
// After a failure the script has stopped: later calls answer nothing more.
EMSCRIPTEN_KEEPALIVE const char* encore_driver(const char* text)
{
    static std::string answer;
    encore::PageDriver* const driver = encore::gDriver.get();
    nlohmann::json answers = nlohmann::json::array();
    if (driver == nullptr) {
        answer = R"({"answers":[],"status":2,"error":"encore: the page was not opened with ?headless"})";
        return answer.c_str();
    }
    if (driver->status == 0) {
        std::istringstream lines{std::string(text)};
        std::string line;
        try {
            while (std::getline(lines, line)) {
                driver->store->SetClock(emscripten_get_now());
                driver->driver->Line(line);
            }
        } catch (...) {
            driver->status = driver->driver->Failure(driver->error);
        }
        std::istringstream printed(driver->out.str());
        driver->out.str("");
        while (std::getline(printed, line)) answers.push_back(line);
    }
    answer = nlohmann::json{{"answers", answers}, {"status", driver->status}, {"error", driver->error}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

// A read-only word (get, pref get, pref has, pref dump) on the game as it
// plays: {"answer":LINE} or {"error":TEXT}.
EMSCRIPTEN_KEEPALIVE const char* encore_query(const char* line)
{
    static std::string answer;
    nlohmann::json result;
    try {
        if (!gGame) throw encore::CommandError("the game is not running");
        result["answer"] = gGame->Query(line);
    } catch (const std::exception& error) {
        result["error"] = error.what();
    }
    answer = result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

// How the frames so far were put on the canvas, as JSON: skipped, drawn in
// pieces (and the pixels those painted), drawn whole.
EMSCRIPTEN_KEEPALIVE const char* encore_draw_counts()
{
    static std::string answer;
    if (!gGame) return "null";
    const encore::CanvasPainter::Counts& counts = gGame->painter().counts();
    answer =
        fmt::format(R"({{"nothing":{},"pieces":{},"whole":{},"piecePixels":{},"piecesSinceWhole":{}}})",
                    counts.nothing, counts.pieces, counts.whole, counts.piecePixels, counts.piecesSinceWhole);
    return answer.c_str();
}

// Off: every frame is drawn whole.
EMSCRIPTEN_KEEPALIVE void encore_set_caching(int on)
{
    if (gGame) gGame->painter().SetCaching(on != 0);
}

// Paints the last frame again, whole, over what the canvas shows.
EMSCRIPTEN_KEEPALIVE void encore_redraw_whole()
{
    if (gGame) gGame->painter().RedrawWhole();
}

// The most bytes of an uploaded file worth reading: one more than a save may hold.
EMSCRIPTEN_KEEPALIVE double encore_upload_limit()
{
    return static_cast<double>(encore::kLargestSaveDocument) + 1;
}

// Plays the uploaded file's `size` bytes at `bytes`, named `name`:
// {"keptAs":NAME} (the game it replaced), or {"error":LINE} and nothing changed.
EMSCRIPTEN_KEEPALIVE const char* encore_upload(const char* bytes, int size, const char* name)
{
    static std::string answer;
    nlohmann::json result;
    try {
        if (!gGame) throw encore::CommandError("the game is not running");
        result["keptAs"] = gGame->Upload(std::string_view(bytes, static_cast<size_t>(size)), name);
    } catch (const std::exception& error) {
        result["error"] = error.what();
    }
    answer = result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* encore_texts()
{
    static std::string answer;
    answer = gGame ? gGame->Texts() : "[]";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* encore_rect(const char* path)
{
    static std::string answer;
    answer = gGame ? gGame->Rect(path) : "null";
    return answer.c_str();
}

// Whether the label at the path is drawn inside its box: true, false, or
// null when it is not shown.
EMSCRIPTEN_KEEPALIVE const char* encore_text_fits(const char* path)
{
    static std::string answer;
    answer = gGame ? gGame->TextFits(path) : "null";
    return answer.c_str();
}

}  // extern "C"

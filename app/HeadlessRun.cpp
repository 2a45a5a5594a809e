// encore headless: the driver's commands read from a script or standard
// input, on a SQLite save, with screenshots drawn by the desktop's own
// drawing code on an offscreen surface.

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/HeadlessDriver.h"
#include "platform/SaveBackups.h"
#include "platform/SqliteStore.h"
#include "platform/sdl/SdlLibraries.h"
#include "platform/sdl/SdlOffscreen.h"

namespace encore {

namespace {

constexpr std::chrono::milliseconds kCommitEvery{100};

// Started with the first picture, so that scripts without one never load the
// font renderer; kept for the later ones (the art stays loaded).
class Screenshots {
public:
    explicit Screenshots(std::filesystem::path assets) : assets_(std::move(assets)) {}

    void Take(const GameObject& root, int width, int height, const std::filesystem::path& file, double time)
    {
        if (!libraries_) libraries_.emplace();
        if (!canvas_ || canvas_->width() != width || canvas_->height() != height) {
            canvas_.reset();
            const char* const font = std::getenv("ENCORE_FONT");
            canvas_ = std::make_unique<OffscreenCanvas>(width, height, assets_,
                                                        DefaultFontFiles(font != nullptr ? font : ""));
        }
        canvas_->Draw(root, time);
        std::string error;
        if (!canvas_->Save(file, error))
            throw std::runtime_error(fmt::format("cannot write the screenshot {}: {}", file.string(), error));
    }

private:
    std::filesystem::path assets_;
    std::optional<SdlDrawingLibraries> libraries_;  // outlives the canvas's fonts
    std::unique_ptr<OffscreenCanvas> canvas_;
};

}  // namespace

int RunHeadless(const HeadlessOptions& options, std::istream& script, std::ostream& out, std::ostream& err)
{
    if (!ClockInRange(options)) {
        err << "encore: the clock must start between the years 1717 and 2222\n";
        return 2;
    }
    std::unique_ptr<SqliteStore> store;
    try {
        store = OpenForPlay(options.save, options.clock.value_or(std::chrono::system_clock::now()),
                            [&err](std::string_view warning) { err << "encore: " << warning << '\n'; });
    } catch (const SaveError& error) {
        err << "encore: " << error.what() << '\n';
        return 1;
    }
    // A long advance commits at frame boundaries this often at most, and
    // every command ends with a commit.
    store->SetPacing({.commitEvery = kCommitEvery});
    int status = 0;
    bool saveFailed = false;  // told once: the close fails the same way
    {
        Screenshots screenshots(options.assets);
        HeadlessDriver driver(
            options, *store, out,
            [&screenshots](const GameObject& root, int w, int h, const std::filesystem::path& file,
                           double time) { screenshots.Take(root, w, h, file, time); },
            [&store](const SaveEntries& entries, WallTime now) { ReplaceSave(*store, entries, now); });
        try {
            std::string line;
            while (std::getline(script, line)) driver.Line(line);
            driver.EndOfInput();
        } catch (...) {
            std::string message;
            status = driver.Failure(message);
            err << message << '\n';
            try {
                throw;
            } catch (const SaveError&) {
                saveFailed = true;
            } catch (...) {
            }
        }
    }
    try {
        store->Close();
    } catch (const SaveError& error) {
        if (!saveFailed) err << "encore: " << error.what() << '\n';
        if (status == 0) status = 1;
    }
    if (options.verbose) {
        const SaveCounts& counts = store->counts();
        err << fmt::format("save: {} commits, {} syncs\n", counts.commits, counts.syncs);
    }
    return status;
}

struct HeadlessSession::Parts {
    explicit Parts(const HeadlessOptions& given)
        : options(given), store(SqliteStore::Open(options.save)), driver(options, *store, out)
    {
        store->SetPacing({.commitEvery = kCommitEvery});
    }
    HeadlessOptions options;
    std::unique_ptr<SqliteStore> store;
    std::ostringstream out;
    HeadlessDriver driver;
    bool closed = false;
};

HeadlessSession::HeadlessSession(const HeadlessOptions& options) : parts_(std::make_unique<Parts>(options)) {}

HeadlessSession::~HeadlessSession()
{
    try {
        Close();
    } catch (const std::exception&) {
        // Close() reports it to callers who ask; a destructor cannot.
    }
}

std::string HeadlessSession::Run(std::string_view line)
{
    if (parts_->closed) throw HeadlessError("the session is closed", 2);
    parts_->out.str({});
    try {
        parts_->driver.Line(std::string(line));
    } catch (...) {
        std::string message;
        const int status = parts_->driver.Failure(message);
        constexpr std::string_view kProgram = "encore: ";
        if (message.starts_with(kProgram)) message.erase(0, kProgram.size());
        throw HeadlessError(message, status);
    }
    return parts_->out.str();
}

const Engine* HeadlessSession::engine() const
{
    return parts_->driver.engine();
}

const PrefsStore& HeadlessSession::store() const
{
    return *parts_->store;
}

void HeadlessSession::Close()
{
    if (parts_->closed) return;
    parts_->closed = true;
    parts_->driver.EndOfInput();
    parts_->store->Close();
}

int RunHeadless(const HeadlessOptions& options)
{
    if (options.script.empty()) return RunHeadless(options, std::cin, std::cout, std::cerr);
    std::ifstream script(options.script);
    if (!script) {
        std::cerr << fmt::format("encore: cannot read the script {}\n", options.script.string());
        return 2;
    }
    return RunHeadless(options, script, std::cout, std::cerr);
}

}  // namespace encore

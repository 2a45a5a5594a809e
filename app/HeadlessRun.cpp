// encore headless: the driver's commands read from a script or standard
// input, on a SQLite save, with screenshots drawn by the desktop's own
// drawing code on an offscreen surface (the window module's).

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
#include "app/Modules.h"
#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SqliteStore.h"

namespace encore {

namespace {

constexpr std::chrono::milliseconds kCommitEvery{100};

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
        // The window module is loaded with the first picture, so that a
        // script without one never loads SDL.
        ShotTaker screenshots;
        HeadlessDriver driver(
            options, *store, out,
            [&screenshots, &options](const GameObject& root, int w, int h, const std::filesystem::path& file,
                                     double time) {
                if (!screenshots) screenshots = LoadWindowModule().newShotTaker(options.assets);
                screenshots(root, w, h, file, time);
            },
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

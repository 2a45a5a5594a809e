// A game hour of the window's saves: the default scene played as the window
// plays it (60 frames a second, a commit at the end of each frame that
// wrote, a sync at most every 10 s of play), on a real file in a temporary
// folder, game time standing in for the wall clock. The save store against
// the settings it had before its change log (synchronous = FULL, 4 KB
// pages, a WAL transaction for each commit). Reported per game hour: the
// bytes the process passed to write() and pwrite() (/proc/self/io), and
// its syncs (fsync and fdatasync). The folder comes from TMPDIR (else /tmp):
// point it at a real disk to see the cost of each sync.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/ScenePlay.h"
#include "platform/sqlite/SqliteStore.h"
#include "platform/Store.h"
#include "tests/support/TempFolder.h"

namespace {

std::atomic<uint64_t> gSyncs{0};

}  // namespace

// Every sync of the process is counted on its way to the kernel, SQLite's
// (a shared library, which finds these first) and the change log's alike.
extern "C" int fsync(int fd)
{
    ++gSyncs;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    ++gSyncs;
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace encore {
namespace {

using encore::testing::TempFolder;

constexpr int kFps = ScenePlay::kFps;
constexpr int kSeconds = 3600;

// Bytes the process has passed to write() and its kin since it started.
uint64_t BytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    uint64_t value = 0;
    while (io >> field >> value)
        if (field == "wchar:") return value;
    throw std::runtime_error("no /proc/self/io");
}

// The save as it was before its change log: each commit one transaction in
// SQLite's write-ahead journal, synced to the disk (synchronous = FULL), on
// SQLite's default 4 KB pages, the journal moved into the save by SQLite
// itself every 1000 pages.
class OldSettingsStore final : public SaveStore {
public:
    explicit OldSettingsStore(const std::filesystem::path& file)
    {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open the save");
        Exec("PRAGMA page_size = 4096");
        Exec("PRAGMA journal_mode = WAL");
        Exec("PRAGMA synchronous = FULL");
        Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID");
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES (?1, ?2)", -1, &put_,
                           nullptr);
    }
    ~OldSettingsStore() override
    {
        sqlite3_finalize(put_);
        sqlite3_close(db_);
    }
    OldSettingsStore(const OldSettingsStore&) = delete;
    OldSettingsStore& operator=(const OldSettingsStore&) = delete;

    void Commit() override
    {
        Exec("BEGIN");
        for (const std::string& key : dirty_) {
            const PrefValue& value = values_.find(key)->second;
            sqlite3_bind_text(put_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (const int32_t* const number = std::get_if<int32_t>(&value)) {
                sqlite3_bind_int(put_, 2, *number);
            } else {
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_text(put_, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
            sqlite3_step(put_);
            sqlite3_reset(put_);
        }
        Exec("COMMIT");
        SaveStore::Commit();
    }

private:
    void Exec(const char* sql) const
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
};

// Plays the hour, counting what the process wrote and synced meanwhile.
// `paced` is the store whose syncs follow game time, as they follow the wall
// clock in the window.
void PlayAnHour(benchmark::State& state, SaveStore& store, SqliteStore* paced)
{
    ScenePlay play(store);  // the band named, left to play by itself
    play.Frame();
    play.Press("/Canvas/BandNamePanel/Panel/Confirm");
    if (paced != nullptr) {
        const auto start = std::chrono::steady_clock::now();
        paced->SetPacingClock([&play, start] { return start + play.Elapsed(); });
    }
    const uint64_t bytesBefore = BytesWritten();
    const uint64_t syncsBefore = gSyncs;
    for (int64_t frame = 0; frame < int64_t{kSeconds} * kFps; ++frame) play.Frame();
    state.counters["bytes"] = static_cast<double>(BytesWritten() - bytesBefore);
    state.counters["syncs"] = static_cast<double>(gSyncs - syncsBefore);
    if (paced != nullptr) paced->SetPacingClock([] { return std::chrono::steady_clock::now(); });
}

void BM_WindowSaveHour(benchmark::State& state, bool oldSettings)
{
    for (auto _ : state) {
        const TempFolder folder;
        const std::filesystem::path file = folder.path() / "save.db";
        if (oldSettings) {
            OldSettingsStore store(file);
            PlayAnHour(state, store, nullptr);
        } else {
            const auto store = SqliteStore::Open(file);
            PlayAnHour(state, *store, store.get());
            state.counters["commits"] = static_cast<double>(store->counts().commits);
        }
    }
    if (gSyncs == 0) state.SkipWithError("the syncs cannot be counted here");
}
BENCHMARK_CAPTURE(BM_WindowSaveHour, store, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowSaveHour, old_settings, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace encore

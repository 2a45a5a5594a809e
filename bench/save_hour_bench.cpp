// A game hour of the window's saves: the default scene played as the window
// plays it (60 frames a second, a commit at the end of each frame that
// wrote, a durable point every 10 s of play), on a real file in a temporary
// folder, game time standing in for the wall clock. The save store against
// the fair SQLite baseline written without it (WAL, synchronous = NORMAL,
// 512-byte pages, one transaction a frame that wrote, a checkpoint every
// 10 s). Reported per game hour: the bytes the process passed to write()
// and pwrite() (/proc/self/io), and its syncs (fsync and fdatasync). The
// folder comes from TMPDIR (else /tmp): point it at a real disk to see the
// cost of each sync.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/ScenePlay.h"
#include "platform/save/Store.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/TempFolder.h"

namespace {

std::atomic<uint64_t> gSyncs{0};

}  // namespace

// Every sync of the process is counted on its way to the kernel, SQLite's
// (a shared library, which finds these first) and the store's alike.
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

// The fair baseline: SQLite as a careful program would use it for this
// save, written here without the store: the write-ahead journal,
// synchronous = NORMAL (a commit waits for no disk), 512-byte pages, one
// transaction for each frame that wrote, SQLite's own checkpoints off and
// one every 10 s of play (the durable point).
class BaselineStore final : public SaveStore {
public:
    explicit BaselineStore(const std::filesystem::path& file)
    {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open the save");
        Exec("PRAGMA page_size = 512");
        Exec("PRAGMA journal_mode = WAL");
        Exec("PRAGMA synchronous = NORMAL");
        Exec("PRAGMA wal_autocheckpoint = 0");
        Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID");
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES (?1, ?2)", -1, &put_,
                           nullptr);
    }
    ~BaselineStore() override
    {
        sqlite3_finalize(put_);
        sqlite3_close(db_);
    }
    BaselineStore(const BaselineStore&) = delete;
    BaselineStore& operator=(const BaselineStore&) = delete;

    std::function<std::chrono::steady_clock::time_point()> now;

    void Commit() override
    {
        Exec("BEGIN");
        for (const std::string& key : dirty()) {
            const PrefValue& value = Entries().find(key)->second;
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
        const auto at = now ? now() : std::chrono::steady_clock::now();
        if (!lastCheckpoint_) lastCheckpoint_ = at;
        if (at - *lastCheckpoint_ >= std::chrono::seconds(10)) {
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lastCheckpoint_ = at;
        }
    }

private:
    void Exec(const char* sql) const
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> lastCheckpoint_;
};

// Plays the hour, counting what the process wrote and synced meanwhile.
// The durable points follow game time, as they follow the wall clock in the
// window.
void PlayAnHour(benchmark::State& state, SaveStore& store, SqliteStore* paced, BaselineStore* baseline)
{
    ScenePlay play(store);  // the band named, left to play by itself
    play.Frame();
    play.Press("/Canvas/BandNamePanel/Panel/Confirm");
    const auto start = std::chrono::steady_clock::now();
    if (paced != nullptr) paced->SetPacingClock([&play, start] { return start + play.Elapsed(); });
    if (baseline != nullptr) baseline->now = [&play, start] { return start + play.Elapsed(); };
    const uint64_t bytesBefore = BytesWritten();
    const uint64_t syncsBefore = gSyncs;
    for (int64_t frame = 0; frame < int64_t{kSeconds} * kFps; ++frame) play.Frame();
    state.counters["bytes"] = static_cast<double>(BytesWritten() - bytesBefore);
    state.counters["syncs"] = static_cast<double>(gSyncs - syncsBefore);
    if (paced != nullptr) paced->SetPacingClock([] { return std::chrono::steady_clock::now(); });
    if (baseline != nullptr) baseline->now = nullptr;
}

void BM_WindowSaveHour(benchmark::State& state, bool baseline)
{
    for (auto _ : state) {
        const TempFolder folder;
        const std::filesystem::path file = folder.path() / "save.db";
        if (baseline) {
            BaselineStore store(file);
            PlayAnHour(state, store, nullptr, &store);
        } else {
            const auto store = SqliteStore::Open(file);
            PlayAnHour(state, *store, store.get(), nullptr);
            state.counters["commits"] = static_cast<double>(store->counts().commits);
        }
    }
    if (gSyncs == 0) state.SkipWithError("the syncs cannot be counted here");
}
BENCHMARK_CAPTURE(BM_WindowSaveHour, store, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowSaveHour, sqlite_baseline, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace encore

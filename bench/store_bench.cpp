// The save's cost per frame and at start-up. The folder comes from TMPDIR
// (else /tmp): point it at a real disk to see the cost of each sync.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "platform/sqlite/SqliteStore.h"
#include "tests/support/TempFolder.h"

namespace {

using encore::SqliteStore;
using encore::testing::TempFolder;

// A save as a long game leaves it: the fixed keys and a few hundred item keys.
void FillSave(SqliteStore& store, int keys)
{
    for (int i = 0; i < keys; ++i) store.SetInt("Item " + std::to_string(i) + "LevelNumberModel", i % 10);
    store.SetString("BandName", "DORE STAR");
    store.Commit();
}

// A busy frame: the income tick, the fan tick and a popup all wrote.
void BM_CommitFrame(benchmark::State& state)
{
    const TempFolder folder;
    const auto store = SqliteStore::Open(folder.path() / "save.db");
    FillSave(*store, 300);
    int32_t tick = 0;
    for (auto _ : state) {
        ++tick;
        store->SetInt("TotalCoins", tick * 10);
        store->SetInt("TotalFans", tick);
        store->SetInt("TotalTargetFansPerLevelArrieved", tick % 7);
        store->SetInt("popupIndex", tick);
        store->SetString("IsPopUpWindowShow", tick % 2 == 0 ? "Yes" : "No");
        store->Commit();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitFrame)->Unit(benchmark::kMicrosecond);

// The same writes, each committed on its own, as with no frame to gather them.
void BM_AutocommitWrites(benchmark::State& state)
{
    const TempFolder folder;
    const auto store = SqliteStore::Open(folder.path() / "save.db");
    FillSave(*store, 300);
    int32_t tick = 0;
    for (auto _ : state) {
        ++tick;
        store->SetInt("TotalCoins", tick * 10);
        store->Commit();
        store->SetInt("TotalFans", tick);
        store->Commit();
        store->SetInt("TotalTargetFansPerLevelArrieved", tick % 7);
        store->Commit();
        store->SetInt("popupIndex", tick);
        store->Commit();
        store->SetString("IsPopUpWindowShow", tick % 2 == 0 ? "Yes" : "No");
        store->Commit();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutocommitWrites)->Unit(benchmark::kMicrosecond);

// The reads of an income tick (the coins, their price, a shop's level), from
// the save and from a plain hash map of the same keys.
const char* const kTickKeys[] = {"TotalCoins", "Coins", "Item 42LevelNumberModel", "BandName"};

void BM_StoreRead(benchmark::State& state)
{
    const TempFolder folder;
    const auto store = SqliteStore::Open(folder.path() / "save.db");
    FillSave(*store, 300);
    store->SetInt("TotalCoins", 1234);
    store->SetInt("Coins", 10);
    store->Commit();
    int64_t sum = 0;
    for (auto _ : state) {
        for (const char* key : kTickKeys) sum += store->GetInt(key, 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StoreRead);

void BM_HashMapRead(benchmark::State& state)
{
    std::unordered_map<std::string, int32_t> map;
    for (int i = 0; i < 300; ++i) map["Item " + std::to_string(i) + "LevelNumberModel"] = i % 10;
    map["TotalCoins"] = 1234;
    map["Coins"] = 10;
    int64_t sum = 0;
    for (auto _ : state) {
        for (const char* key : kTickKeys) {
            const auto found = map.find(key);
            sum += found != map.end() ? found->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_HashMapRead);

// Start-up: inspecting the file, reading every key, opening for writing.
void BM_OpenSave(benchmark::State& state)
{
    const TempFolder folder;
    const auto file = folder.path() / "save.db";
    FillSave(*SqliteStore::Open(file), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto store = SqliteStore::Open(file);
        benchmark::DoNotOptimize(store->Entries().size());
    }
}
BENCHMARK(BM_OpenSave)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

// The save on any file contents: a working store, or a SaveError of one line
// with the file left byte for byte as it was.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/sqlite/SaveLog.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/TempFolder.h"

using namespace encore;

namespace {

constexpr std::string_view kJournalSeparator = "\nENCORE-JOURNAL\n";
constexpr std::string_view kLogSeparator = "\nENCORE-RECENT\n";

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "save.db";
    // After the separators come the journal and the change log of a run that
    // crashed before its writes reached the save.
    std::string input(reinterpret_cast<const char*>(data), size);
    const size_t logSeparator = input.find(kLogSeparator);
    const std::filesystem::path log = SaveLog::PathOf(file);
    const std::string logBytes =
        logSeparator == std::string::npos ? "" : input.substr(logSeparator + kLogSeparator.size());
    if (logSeparator != std::string::npos) {
        input.resize(logSeparator);
        std::ofstream out(log, std::ios::binary);
        out << logBytes;
    }
    const size_t separator = input.find(kJournalSeparator);
    const std::string bytes = input.substr(0, separator);
    const std::filesystem::path journal = file.string() + "-wal";
    const std::string journalBytes =
        separator == std::string::npos ? "" : input.substr(separator + kJournalSeparator.size());
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    if (separator != std::string::npos) {
        std::ofstream out(journal, std::ios::binary);
        out << journalBytes;
    }
    std::unique_ptr<SqliteStore> store;
    try {
        store = SqliteStore::Open(file);
    } catch (const SaveError& error) {
        fuzz::ExpectOneLine("SaveError", error.what(), input);
        if (ReadAll(file) != bytes) fuzz::Fail("a refused save changed", error.what());
        if (separator != std::string::npos && ReadAll(journal) != journalBytes)
            fuzz::Fail("a refused save's journal changed", error.what());
        if (logSeparator != std::string::npos && ReadAll(log) != logBytes)
            fuzz::Fail("a refused save's log changed", error.what());
        return 0;
    } catch (const std::exception& error) {
        fuzz::Fail("not a SaveError", error.what());
    }
    // A store that opened reads and writes like any other: a save it cannot
    // write must be refused at open, not lose the progress made on it.
    try {
        for (const auto& [key, value] : store->Entries()) {
            if (store->HasKey(key)) store->GetString(key, "");
        }
        store->SetInt("Coins", 1);
        store->SetString("Name", "fuzz");
        store->Commit();
        store->Close();
        store.reset();
        store = SqliteStore::Open(file);
        if (store->GetInt("Coins", 0) != 1) fuzz::Fail("a committed write was lost", "Coins");
        store->Close();
    } catch (const std::exception& error) {
        fuzz::Fail("an open store failed", error.what());
    }
    return 0;
}

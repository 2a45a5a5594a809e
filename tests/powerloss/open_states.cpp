// Opens saves as the game opens them, for the power-loss test
// (tests/powerloss/powerloss.py): for each folder named on a line of
// standard input, one line of JSON on standard output: what its save.db
// holds ({"save": {key: value...}}, or {"refused": the one-line error}), and
// each of its backups, as ListBackups finds them, with whether it opens.

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SqliteStore.h"

namespace {

nlohmann::json AsJson(const encore::SaveEntries& entries)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : entries) {
        if (const int32_t* const number = std::get_if<int32_t>(&value)) {
            object[key] = *number;
        } else {
            object[key] = std::get<std::string>(value);
        }
    }
    return object;
}

}  // namespace

int main()
{
    for (std::string line; std::getline(std::cin, line);) {
        const std::filesystem::path save = std::filesystem::path(line) / "save.db";
        nlohmann::json answer = nlohmann::json::object();
        try {
            auto store = encore::SqliteStore::Open(save);
            answer["save"] = AsJson(store->Entries());
            store->Close();
        } catch (const std::exception& error) {
            answer["refused"] = error.what();
        }
        nlohmann::json backups = nlohmann::json::object();
        for (const encore::Backup& backup : encore::ListBackups(save)) {
            try {
                backups[backup.file.filename().string()] = AsJson(encore::SqliteStore::Read(backup.file));
            } catch (const std::exception& error) {
                backups[backup.file.filename().string()] = error.what();
            }
        }
        answer["backups"] = backups;
        std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }
    return 0;
}

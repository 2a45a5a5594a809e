#include "platform/SaveText.h"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace encore {

namespace {

constexpr int kSaveTextVersion = 1;

}  // namespace

std::string SaveText(const SaveEntries& entries)
{
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [key, value] : entries) {
        if (const auto* number = std::get_if<int32_t>(&value)) {
            prefs[key] = *number;
        } else {
            prefs[key] = std::get<std::string>(value);
        }
    }
    const nlohmann::json save{{"encore", "save"}, {"version", kSaveTextVersion}, {"prefs", std::move(prefs)}};
    return save.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<SaveEntries> ParseSaveText(std::string_view text, std::string& why)
{
    const nlohmann::json save = nlohmann::json::parse(text, nullptr, false);
    if (save.is_discarded()) {
        why = "the stored save is not JSON";
        return std::nullopt;
    }
    if (!save.is_object() || save.value("encore", "") != "save" || !save.contains("prefs") ||
        !save["prefs"].is_object() || !save.contains("version") || !save["version"].is_number_integer()) {
        why = "the stored save is not an Encore save";
        return std::nullopt;
    }
    if (save["version"].get<int64_t>() != kSaveTextVersion) {
        why = fmt::format("the stored save is of version {}, this game reads version {}",
                          save["version"].get<int64_t>(), kSaveTextVersion);
        return std::nullopt;
    }
    SaveEntries entries;
    for (const auto& [key, value] : save["prefs"].items()) {
        if (value.is_string()) {
            entries.emplace(key, value.get<std::string>());
        } else if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                   value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
            entries.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
        } else {
            why = fmt::format("the stored save's {} is neither a 32-bit integer nor a string", key);
            return std::nullopt;
        }
    }
    return entries;
}

TextSaveStore::TextSaveStore(SaveEntries entries)
{
    values_ = std::move(entries);
}

void TextSaveStore::Commit()
{
    WriteWhole(SaveText(values_));
    SaveStore::Commit();
}

}  // namespace encore

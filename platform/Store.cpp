/*
 * Serves reads from the values in memory, while each setter also records its key as dirty until a
 * commit clears the record.
 */
#include "platform/Store.h"

namespace encore {

int32_t SaveStore::GetInt(std::string_view key, int32_t fallback) const
{
    // A value of the other type counts as missing: after SetString("n", "5"), GetInt("n", 7) gives
    // 7, yet HasKey("n") is true.
    const auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    const int32_t* const value = std::get_if<int32_t>(&found->second);
    return value != nullptr ? *value : fallback;
}

std::string SaveStore::GetString(std::string_view key, std::string_view fallback) const
{
    const auto found = values_.find(key);
    if (found == values_.end()) return std::string(fallback);
    const std::string* const value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(fallback);
}

void SaveStore::SetInt(std::string_view key, int32_t value)
{
    values_.insert_or_assign(std::string(key), value);
    // Marked even when the value is unchanged.
    dirty_.emplace(key);
}

void SaveStore::SetString(std::string_view key, std::string_view value)
{
    values_.insert_or_assign(std::string(key), std::string(value));
    dirty_.emplace(key);
}

bool SaveStore::HasKey(std::string_view key) const
{
    return values_.find(key) != values_.end();
}

void SaveStore::Commit()
{
    // Writes nothing anywhere; the values stay readable.
    dirty_.clear();
}

}  // namespace encore

#include "platform/save/Store.h"

namespace encore {

int32_t SaveStore::GetInt(std::string_view key, int32_t fallback) const
{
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
    Write(key, PrefValue(value));
}

void SaveStore::SetString(std::string_view key, std::string_view value)
{
    Write(key, PrefValue(std::string(value)));
}

void SaveStore::Write(std::string_view key, PrefValue value)
{
    // Rewriting what is already there (a label refreshed every frame, say)
    // costs no disk write.
    const auto found = values_.find(key);
    if (found != values_.end() && found->second == value) return;
    values_.insert_or_assign(std::string(key), std::move(value));
    dirty_.emplace(key);
    ++changes_;
}

bool SaveStore::HasKey(std::string_view key) const
{
    return values_.find(key) != values_.end();
}

void SaveStore::Commit()
{
    dirty_.clear();
}

}  // namespace encore

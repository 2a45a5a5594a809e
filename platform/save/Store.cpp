#include "platform/save/Store.h"

#include <type_traits>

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
    Write(key, value);
}

void SaveStore::SetString(std::string_view key, std::string_view value)
{
    Write(key, value);
}

// Rewriting what is already there (a label refreshed every frame, say)
// costs no disk write. The income tick writes a few keys every second, so
// a key is looked up once and a string is copied only when it changed.
template <typename Value>
void SaveStore::Write(std::string_view key, Value value)
{
    using Kept = std::conditional_t<std::is_same_v<Value, int32_t>, int32_t, std::string>;
    auto found = values_.lower_bound(key);
    if (found != values_.end() && found->first == key) {
        const Kept* const kept = std::get_if<Kept>(&found->second);
        if (kept != nullptr && *kept == value) return;
        found->second = PrefValue(std::in_place_type<Kept>, value);
    } else {
        values_.emplace_hint(found, std::string(key), PrefValue(std::in_place_type<Kept>, value));
    }
    const auto marked = dirty_.lower_bound(key);
    if (marked == dirty_.end() || *marked != key) dirty_.emplace_hint(marked, key);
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

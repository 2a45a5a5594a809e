/*
 * Holds a save's values in memory and tracks which keys changed since the last commit. The values
 * live in an ordered map, with a hash index beside it that points at the same entries, so code
 * that adds or replaces map entries must keep the index in step. Both setters share one write path
 * that marks the key dirty, while ReplaceEntries and PutDurable put values in without a mark. The
 * base Commit only clears the marks, so a derived store makes its data durable first.
 */
#include "platform/save/Store.h"

#include <type_traits>
#include <utility>

namespace encore {

// The index is rebuilt, not copied: the other store's index points into the other store's map.
SaveStore::SaveStore(const SaveStore& other)
    : PrefsStore(other), values_(other.values_), dirty_(other.dirty_), changes_(other.changes_)
{
    Reindex();
}

SaveStore& SaveStore::operator=(const SaveStore& other)
{
    if (this == &other) return *this;
    values_ = other.values_;
    dirty_ = other.dirty_;
    changes_ = other.changes_;
    Reindex();
    return *this;
}

void SaveStore::Reindex()
{
    index_.clear();
    index_.reserve(values_.size());
    // Map nodes do not move when other keys are added, so these views and iterators stay valid.
    for (auto entry = values_.begin(); entry != values_.end(); ++entry) index_.emplace(entry->first, entry);
}

SaveEntries::const_iterator SaveStore::Find(std::string_view key) const
{
    const auto found = index_.find(key);
    return found != index_.end() ? SaveEntries::const_iterator(found->second) : values_.end();
}

int32_t SaveStore::GetInt(std::string_view key, int32_t fallback) const
{
    const auto found = Find(key);
    if (found == values_.end()) return fallback;
    const int32_t* const value = std::get_if<int32_t>(&found->second);
    return value != nullptr ? *value : fallback;
}

std::string SaveStore::GetString(std::string_view key, std::string_view fallback) const
{
    const auto found = Find(key);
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
    if (const auto found = index_.find(key); found != index_.end()) {
        PrefValue& held = found->second->second;
        if (Kept* const kept = std::get_if<Kept>(&held)) {
            if (*kept == value) return;
            *kept = value;  // a string keeps its buffer
        } else {
            // The key held the other kind until now; the new value replaces both kind and content.
            held = PrefValue(std::in_place_type<Kept>, value);
        }
    } else {
        const auto added =
            values_.emplace(std::string(key), PrefValue(std::in_place_type<Kept>, value)).first;
        // The view must be of the map's own key, since the caller's text may be gone after the
        // call.
        index_.emplace(added->first, added);
    }
    // One search serves as both the test and the insertion hint, and a key already marked is not
    // copied again.
    const auto marked = dirty_.lower_bound(key);
    if (marked == dirty_.end() || *marked != key) dirty_.emplace_hint(marked, key);
    // Counts writes, not keys: setting one key to 1 and then 2 adds two here but leaves one dirty
    // mark.
    ++changes_;
}

bool SaveStore::HasKey(std::string_view key) const
{
    return index_.contains(key);
}

void SaveStore::ReplaceEntries(SaveEntries entries)
{
    values_ = std::move(entries);
    dirty_.clear();
    Reindex();
}

void SaveStore::PutDurable(const std::string& key, const PrefValue& value)
{
    const auto [entry, added] = values_.insert_or_assign(key, value);
    // An existing entry keeps its node, so its index entry still holds. A pending mark on the key
    // is left alone.
    if (added) index_.emplace(entry->first, entry);
}

void SaveStore::Commit()
{
    dirty_.clear();
}

}  // namespace encore

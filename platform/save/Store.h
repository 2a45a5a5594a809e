#pragma once

// The preferences store: 32-bit integers and strings under string keys.
// Game code sees only PrefsStore and its five operations.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace encore {

class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    // A key that holds the other kind reads as the default.
    virtual int32_t GetInt(std::string_view key, int32_t fallback) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback) const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
};

using PrefValue = std::variant<int32_t, std::string>;
// Every value of a save by key, in key order.
using SaveEntries = std::map<std::string, PrefValue, std::less<>>;

// The store as the engine and tools see it: reads come from memory, writes
// are kept until Commit() makes them durable.
class SaveStore : public PrefsStore {
public:
    int32_t GetInt(std::string_view key, int32_t fallback) const override;
    std::string GetString(std::string_view key, std::string_view fallback) const override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;

    const std::map<std::string, PrefValue, std::less<>>& Entries() const { return values_; }
    bool HasPendingWrites() const { return !dirty_.empty(); }
    // How many writes changed a value since the store opened: a frame can
    // tell its own writes from those still waiting for a batched commit.
    uint64_t changes() const { return changes_; }
    // Makes every write so far durable, in one transaction.
    virtual void Commit();
    // The same whatever a store's pacing of its commits says; a store that
    // paces nothing commits.
    virtual void CommitNow() { Commit(); }

protected:
    template <typename Value>
    void Write(std::string_view key, Value value);

    std::map<std::string, PrefValue, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    uint64_t changes_ = 0;
};

// For unit tests: nothing outlives the object.
class MemoryStore final : public SaveStore {};

}  // namespace encore

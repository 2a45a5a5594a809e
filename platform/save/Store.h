#pragma once

// The preferences store: 32-bit integers and strings under string keys.
// Game code sees only PrefsStore and its five operations.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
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
    SaveStore() = default;
    SaveStore(const SaveStore& other);
    SaveStore& operator=(const SaveStore& other);
    SaveStore(SaveStore&&) = default;
    SaveStore& operator=(SaveStore&&) = default;

    int32_t GetInt(std::string_view key, int32_t fallback) const override;
    std::string GetString(std::string_view key, std::string_view fallback) const override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;

    const SaveEntries& Entries() const { return values_; }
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
    // The keys written since the last commit.
    const std::set<std::string, std::less<>>& dirty() const { return dirty_; }
    // Every value at once (a save opened or replaced), nothing pending.
    void ReplaceEntries(SaveEntries entries);
    // A value that is already durable (read back from disk): no write.
    void PutDurable(const std::string& key, const PrefValue& value);

private:
    template <typename Value>
    void Write(std::string_view key, Value value);
    SaveEntries::const_iterator Find(std::string_view key) const;
    void Reindex();

    SaveEntries values_;
    // The same entries by hash, for the reads and writes of every frame; its
    // keys view the map's own.
    std::unordered_map<std::string_view, SaveEntries::iterator> index_;
    std::set<std::string, std::less<>> dirty_;
    uint64_t changes_ = 0;
};

// For unit tests: nothing outlives the object.
class MemoryStore final : public SaveStore {};

}  // namespace encore

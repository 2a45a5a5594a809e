#include "platform/web/WebStore.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/save/SaveDocument.h"
#include "platform/save/SaveError.h"

namespace encore {

namespace {

// The stored save, or null when there is none; malloc'd.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(char*, StoredSave, (), {
    const text = encoreHost.store.read();
    if (text === null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});
// clang-format on

// Sets the stored save aside; JSON, malloc'd: {"keptAs": name} or, when
// the browser had no room for the copy and nothing changed, {"error": why}.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(char*, SetStoredSaveAside, (), {
    const answer = JSON.stringify(encoreHost.store.setAside());
    const size = lengthBytesUTF8(answer) + 1;
    const memory = _malloc(size);
    stringToUTF8(answer, memory, size);
    return memory;
});
// clang-format on

// Copies the stored save under a name of its own, then stores the text in
// its place; JSON, malloc'd: {"keptAs": name or null} or, when the browser
// refused and nothing changed, {"error": why}.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(char*, KeepAndReplaceStoredSave, (const char* text), {
    const answer = JSON.stringify(encoreHost.store.keepAndWrite(UTF8ToString(text)));
    const size = lengthBytesUTF8(answer) + 1;
    const memory = _malloc(size);
    stringToUTF8(answer, memory, size);
    return memory;
});

// Stores the text as the save; 1, or 0 when the browser refused (the page
// then says why).
EM_JS(int, ReplaceStoredSave, (const char* text), { return encoreHost.store.write(UTF8ToString(text)) ? 1 : 0; });
// clang-format on

class Refused : public SaveError {
public:
    using SaveError::SaveError;
};

std::string Taken(char* text)
{
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

}  // namespace

WebStore::Opened WebStore::Open()
{
    Opened opened;
    char* const stored = StoredSave();
    SaveEntries entries;
    bool held = false;
    if (stored != nullptr) {
        try {
            entries = ParseSaveDocument(Taken(stored), "the stored save").entries;
        } catch (const DocumentError& error) {
            const nlohmann::json answer = nlohmann::json::parse(Taken(SetStoredSaveAside()));
            if (answer.contains("keptAs")) {
                opened.notice = fmt::format("{}; it is kept as {} and a new game starts", error.what(),
                                            answer["keptAs"].get<std::string>());
            } else {
                // With no room to keep it, writing a game over it would lose it.
                opened.notice = fmt::format(
                    "{}; it stays as it is ({}), and a new game starts that is "
                    "kept only in this open page",
                    error.what(), answer["error"].get<std::string>());
                held = true;
            }
        }
    }
    opened.store.reset(new WebStore(std::move(entries), ENCORE_VERSION));
    opened.store->held_ = held;
    return opened;
}

std::string WebStore::KeepAndReplace(const std::string& document)
{
    const nlohmann::json answer = nlohmann::json::parse(Taken(KeepAndReplaceStoredSave(document.c_str())));
    if (answer.contains("error")) throw SaveError(answer["error"].get<std::string>());
    return answer["keptAs"].is_string() ? answer["keptAs"].get<std::string>() : std::string();
}

void WebStore::Commit()
{
    if (HasPendingWrites() && now_ - lastWrite_ >= 1000) CommitNow();
}

void WebStore::CommitNow()
{
    if (!HasPendingWrites()) return;
    // The clock itself here (a write is rare): a clock told late can then
    // only put the next write later, never sooner than a second.
    lastWrite_ = emscripten_get_now();
    try {
        TextSaveStore::Commit();
    } catch (const Refused&) {
        // Kept in memory for the next commit; the page has said why.
    }
}

void WebStore::WriteWhole(const std::string& text)
{
    if (held_) throw Refused("the stored save could not be kept aside");
    if (ReplaceStoredSave(text.c_str()) == 0) throw Refused("the browser refused to store the save");
}

}  // namespace encore

#include "platform/web/WebStore.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <cstdlib>

#include "platform/SaveDocument.h"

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

// Sets the stored save aside; the name it is kept under, malloc'd.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(char*, SetStoredSaveAside, (), {
    const name = encoreHost.store.setAside();
    const size = lengthBytesUTF8(name) + 1;
    const memory = _malloc(size);
    stringToUTF8(name, memory, size);
    return memory;
});
// clang-format on

// Copies the stored save under a name of its own; that name, malloc'd, or
// null when there is no stored save.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(char*, KeepStoredSave, (), {
    const name = encoreHost.store.keep();
    if (name === null) return 0;
    const size = lengthBytesUTF8(name) + 1;
    const memory = _malloc(size);
    stringToUTF8(name, memory, size);
    return memory;
});
// clang-format on

// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(void, ReplaceStoredSave, (const char* text), { encoreHost.store.write(UTF8ToString(text)); });
// clang-format on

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
    if (stored != nullptr) {
        try {
            entries = ParseSaveDocument(Taken(stored), "the stored save").entries;
        } catch (const DocumentError& error) {
            const std::string keptAs = Taken(SetStoredSaveAside());
            opened.notice = fmt::format("{}; it is kept as {} and a new game starts", error.what(), keptAs);
        }
    }
    opened.store.reset(new WebStore(std::move(entries), ENCORE_VERSION));
    return opened;
}

std::string WebStore::KeepAndReplace(const std::string& document)
{
    std::string keptAs = Taken(KeepStoredSave());
    ReplaceStoredSave(document.c_str());
    return keptAs;
}

void WebStore::WriteWhole(const std::string& text)
{
    ReplaceStoredSave(text.c_str());
}

}  // namespace encore

/*
 * Turns a path or raw bytes into a save document that an import may use. A path is first read into
 * bytes; both ways then go through the same size check, parse and kind check, in that order.
 */
#include "app/SaveImport.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <variant>

#include "core/SavedKeys.h"

namespace encore {

namespace {

std::string KindName(SavedKind kind)
{
    return kind == SavedKind::Integer ? "an integer" : "text";
}

}  // namespace

void CheckKindsForTheGame(const SaveDocument& document, std::string_view name)
{
    for (const auto& [key, value] : document.entries) {
        const std::optional<SavedKind> kind = SavedKindOf(key);
        // A key the game does not know passes, whatever kind it holds.
        if (!kind) continue;
        const SavedKind held = std::holds_alternative<int32_t>(value) ? SavedKind::Integer : SavedKind::Text;
        if (held != *kind) {
            throw DocumentError(fmt::format("{}: key \"{}\" holds {}, but the game keeps {} there",
                                            OneLine(name), OneLine(key), KindName(held), KindName(*kind)));
        }
    }
}

SaveDocument ReadImport(const std::filesystem::path& file)
{
    const std::string name = file == "-" ? "standard input" : file.string();
    return ReadImportBytes(ReadDocumentFile(file), name);
}

SaveDocument ReadImportBytes(std::string_view bytes, std::string_view name)
{
    // The size comes first, so the parser is not started on bytes the size check refuses.
    CheckDocumentSize(bytes.size(), OneLine(name));
    SaveDocument document = ParseSaveDocument(bytes, name);
    CheckKindsForTheGame(document, name);
    return document;
}

}  // namespace encore

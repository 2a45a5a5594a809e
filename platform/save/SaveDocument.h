#pragma once

// The portable save: one JSON document that holds every saved value with its
// kind, for moving a game between devices (docs/save-format.md).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/Quoted.h"
#include "platform/save/Store.h"
#include "platform/services/Clock.h"

namespace encore {

constexpr std::string_view kSaveFormatName = "encore-save";
constexpr int kSaveFormatVersion = 1;

// One line naming the document and its first fault.
class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SaveDocument {
    std::string gameVersion;
    std::string exportedAt;
    SaveEntries entries;
};

// The document of these entries, keys sorted, one per line. Throws
// DocumentError for a text that is not UTF-8 (JSON cannot hold it).
std::string WriteSaveDocument(const SaveEntries& entries, std::string_view gameVersion, WallTime exportedAt);

// Reads a document; `name` stands for it in messages. Throws DocumentError
// on the first fault: not JSON, another format or version, a missing or
// mistyped member, a key twice, a kind other than integer or text, a value
// not of its kind, an integer outside 32 bits, nesting deeper than
// kDeepestSaveDocument (refused before anything is parsed).
SaveDocument ParseSaveDocument(std::string_view text, std::string_view name);

// The deepest nesting of lists and objects read; a save's is 3.
constexpr size_t kDeepestSaveDocument = 64;
// The largest document read; a save is a few kilobytes.
constexpr size_t kLargestSaveDocument = 16 * 1024 * 1024;
// Throws DocumentError, naming the document, when `bytes` is over kLargestSaveDocument.
void CheckDocumentSize(size_t bytes, std::string_view name);

// Reads a file's bytes for ParseSaveDocument, refusing a folder, an
// unreadable file or one over kLargestSaveDocument.
std::string ReadDocumentFile(const std::filesystem::path& file);
// Writes the document under a temporary name beside `file`, syncs it,
// renames it into place (mode 0600, like the save) and syncs the folder;
// throws DocumentError.
void WriteDocumentFile(const std::filesystem::path& file, std::string_view document);

// "2026-12-25T18:30:00Z".
std::string UtcStamp(WallTime instant);

}  // namespace encore

#pragma once

// Reading a portable save as the game accepts it, for every front-end that
// imports one (the save commands, a file dropped on the window, the driver).

#include <filesystem>
#include <string_view>

#include "platform/save/SaveDocument.h"

namespace encore {

// A portable save read and checked as an import takes it: the document's
// own rules, then each key the game knows holding the kind the game reads.
// Throws DocumentError naming the file and its first fault.
SaveDocument ReadImport(const std::filesystem::path& file);
// The same for a file's bytes already read (a file uploaded to the page);
// `name` stands for it in messages.
SaveDocument ReadImportBytes(std::string_view bytes, std::string_view name);
// The same for a document already in memory.
void CheckKindsForTheGame(const SaveDocument& document, std::string_view name);

}  // namespace encore

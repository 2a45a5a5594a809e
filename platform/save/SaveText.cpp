/*
 * Keeps a save as one portable document, loaded whole at construction and written whole at each
 * commit.
 */
#include "platform/save/SaveText.h"

#include <chrono>
#include <utility>

#include "platform/save/SaveDocument.h"

namespace encore {

TextSaveStore::TextSaveStore(SaveEntries entries, std::string gameVersion)
    : gameVersion_(std::move(gameVersion))
{
    ReplaceEntries(std::move(entries));
}

void TextSaveStore::Commit()
{
    WriteWhole(WriteSaveDocument(Entries(), gameVersion_, std::chrono::system_clock::now()));
    // Comes last, so that a throw above leaves the writes pending.
    SaveStore::Commit();
}

}  // namespace encore

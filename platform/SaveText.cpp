/*
 * Keeps a save as one text: each commit renders all values into a document, writes it whole, then
 * runs the base commit.
 */
#include "platform/SaveText.h"

#include <chrono>
#include <utility>

#include "platform/SaveDocument.h"

namespace encore {

TextSaveStore::TextSaveStore(SaveEntries entries, std::string gameVersion)
    : gameVersion_(std::move(gameVersion))
{
    values_ = std::move(entries);
}

void TextSaveStore::Commit()
{
    WriteWhole(WriteSaveDocument(values_, gameVersion_, std::chrono::system_clock::now()));
    SaveStore::Commit();
}

}  // namespace encore

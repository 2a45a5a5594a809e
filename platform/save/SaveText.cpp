#include "platform/save/SaveText.h"

#include <chrono>
#include <utility>

#include "platform/save/SaveDocument.h"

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

#pragma once

// A SaveStore whose whole save is one text, for stores that keep a save
// under one name (a browser's storage): the portable save's document
// (platform/save/SaveDocument.h), the same keys and values as the SQLite save.

#include <string>
#include <string_view>

#include "platform/save/Store.h"

namespace encore {

class TextSaveStore : public SaveStore {
public:
    TextSaveStore(SaveEntries entries, std::string gameVersion);
    // Hands every entry, as one document, to WriteWhole. Throws
    // DocumentError for a text that is not UTF-8; nothing is written then.
    void Commit() override;

protected:
    // Must replace the stored save at once.
    virtual void WriteWhole(const std::string& document) = 0;

private:
    std::string gameVersion_;
};

}  // namespace encore

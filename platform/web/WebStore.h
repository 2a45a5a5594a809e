#pragma once

// The save in the browser's localStorage: the whole save as one portable
// save document under one name, replaced in one step on every commit, so the
// stored save is always a whole one. A stored text that is not an Encore save is kept
// under another name and a new game starts: nothing is deleted.

#include <memory>
#include <string>

#include "platform/SaveText.h"

namespace encore {

class WebStore final : public TextSaveStore {
public:
    struct Opened {
        std::unique_ptr<WebStore> store;
        std::string notice;  // one line for the player when the stored save was set aside
    };
    static Opened Open();
    // Keeps the stored save under a name of its own, then stores `document`
    // in its place; the name it is kept under (empty when there was none).
    static std::string KeepAndReplace(const std::string& document);

private:
    using TextSaveStore::TextSaveStore;
    void WriteWhole(const std::string& text) override;
};

}  // namespace encore

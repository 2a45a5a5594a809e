#pragma once

// The save in the browser's localStorage: the whole save as one portable
// save document under one name, replaced in one step, so the stored save is
// always a whole one. Writing the whole save costs the page a few
// milliseconds, so a commit writes at most once a second; the page's hide
// commits at once (CommitNow), so no progress is lost to it. A write the
// browser refuses (its storage full) leaves the stored save as it was and
// the writes pending in memory, for the next commit: the page says why,
// and the game plays on. A stored text that is not an Encore save is kept
// under another name and a new game starts: nothing is deleted. With no
// room for that copy, the stored text stays and the new game is not written.

#include <memory>
#include <string>

#include "platform/save/SaveText.h"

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
    // Throws SaveError, the stored save unchanged, when the browser refuses.
    static std::string KeepAndReplace(const std::string& document);

    // Writes when a second has passed since the last write, by the page's
    // clock as last told: a fast-forward commits hundreds of thousands of
    // times a second, and each reading of the clock is a call out to the
    // page, so the caller reads it once a frame or a command.
    void Commit() override;
    void CommitNow() override;
    void SetClock(double milliseconds) { now_ = milliseconds; }

private:
    using TextSaveStore::TextSaveStore;
    void WriteWhole(const std::string& text) override;

    // The stored save was unreadable and could not be set aside: nothing is
    // written over it, and this game lives in the page alone.
    bool held_ = false;
    double now_ = 0;             // ms, the page's clock
    double lastWrite_ = -1e300;  // the same clock, read at the write
};

}  // namespace encore

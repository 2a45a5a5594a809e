#pragma once

// The save as one JSON text, for stores that keep a whole save under one
// name (a browser's storage): the same keys and values as the SQLite save,
// integers as JSON numbers and strings as JSON strings.
//
//   {"encore":"save","version":1,"prefs":{"TotalCoins":1200,"BandName":"The Rats"}}

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Store.h"

namespace encore {

using SaveEntries = std::map<std::string, PrefValue, std::less<>>;

std::string SaveText(const SaveEntries& entries);

// The entries of a save text; nothing, with `why` set to one line, when the
// text is not an Encore save (not JSON, another shape, a newer version, a
// value that is neither a 32-bit integer nor a string).
std::optional<SaveEntries> ParseSaveText(std::string_view text, std::string& why);

// A SaveStore whose whole save is one text: Commit() hands every entry, as
// one text, to `write`, which must replace the stored save at once.
class TextSaveStore : public SaveStore {
public:
    explicit TextSaveStore(SaveEntries entries);
    void Commit() override;

protected:
    virtual void WriteWhole(const std::string& text) = 0;
};

}  // namespace encore

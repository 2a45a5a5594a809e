// The portable save's reader on any text: a one-line DocumentError, or a
// document whose entries, written out and read again, come back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/SaveTools.h"
#include "fuzz/FuzzCheck.h"
#include "platform/save/SaveDocument.h"

using namespace encore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SaveDocument document;
    try {
        document = ParseSaveDocument(text, "fuzz.json");
        CheckKindsForTheGame(document, "fuzz.json");
    } catch (const DocumentError& error) {
        fuzz::ExpectOneLine("refused document", error.what(), text);
        return 0;
    }
    const std::string written = WriteSaveDocument(document.entries, "fuzz", WallTime{});
    try {
        if (ParseSaveDocument(written, "written").entries != document.entries)
            fuzz::Fail("round trip", written);
    } catch (const DocumentError& error) {
        fuzz::Fail("written document refused", error.what());
    }
    return 0;
}

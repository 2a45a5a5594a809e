// The date-value and local-time parsers on any text: a value or nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/services/Clock.h"

using namespace encore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The decoded value is dropped: this step only has to finish without a crash.
    if (const auto value = ParseDateValue(text)) DecodeDateValue(*value);
    if (const auto instant = ParseLocalTime(text)) {
        const LocalDateTime local = ToLocal(*instant);
        if (local.year < 1 || local.year > 9999) fuzz::Fail("ParseLocalTime year", text);
        EncodeDateValue(*instant);
    }
    // The same bytes also serve as a raw date value, which reaches numbers the text parser may
    // never produce. They are copied because data need not be aligned for an int64_t.
    if (size >= sizeof(int64_t)) {
        int64_t raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        DecodeDateValue(raw);
    }
    return 0;
}

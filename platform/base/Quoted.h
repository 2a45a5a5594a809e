#pragma once

// Names and texts quoted in messages and answers the way JSON writes a
// string, so that a name with spaces, quotes or control characters stays
// one readable token on one line.

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace encore {

// Bytes that are not UTF-8 (a script or a file may hold any) are replaced.
inline std::string Quoted(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A path, key or reason fit for a one-line message: control bytes escaped.
inline std::string OneLine(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            shown += fmt::format("\\x{:02x}", byte);
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace encore

#pragma once

// Names and texts quoted in messages and answers the way JSON writes a
// string, so that a name with spaces, quotes or control characters stays
// one readable token on one line.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace encore {

// Bytes that are not UTF-8 (a script or a file may hold any) are replaced.
inline std::string Quoted(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace encore

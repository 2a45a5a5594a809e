#pragma once

// Settings read from the environment (ENCORE_ASSETS, ENCORE_FONT, DISPLAY...).

#include <cstdlib>
#include <optional>
#include <string>

namespace encore {

// The variable's value; unset and empty both read as no setting.
inline std::optional<std::string> EnvironmentSetting(const char* name)
{
    const char* const value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace encore

#pragma once

// Where the game finds its scene and art, both when run from the build folder
// and after installing.

#include <filesystem>
#include <optional>

namespace encore {

// The folder that holds the running executable.
std::filesystem::path ExecutableDir();

// Where `cmake --install` puts the assets, seen from the installed executable.
std::filesystem::path InstalledAssets(const std::filesystem::path& executableDir);

// `chosen` (from --assets or ENCORE_ASSETS) when given; else the installed
// share folder beside `executableDir` if it holds a scene; else the source
// tree's assets.
std::filesystem::path FindAssets(const std::optional<std::filesystem::path>& chosen,
                                 const std::filesystem::path& executableDir);

// The scene a run loads when none is named.
std::filesystem::path DefaultScene(const std::filesystem::path& assets);

}  // namespace encore

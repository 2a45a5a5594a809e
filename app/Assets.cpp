/*
 * Finds the assets folder and the default scene in it. The file system queries report through
 * error codes instead of throwing, so a failed lookup simply moves on to the next candidate. A
 * chosen folder is returned unchecked, so a wrong one shows up only when something is read from
 * it.
 */
#include "app/Assets.h"

#include <system_error>

namespace encore {

namespace {

constexpr const char* kSceneFile = "scene.json";

}  // namespace

std::filesystem::path ExecutableDir()
{
    std::error_code error;
    // Linux's link to the running binary, so the answer does not depend on the working directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return self.parent_path();
}

std::filesystem::path InstalledAssets(const std::filesystem::path& executableDir)
{
    return (executableDir / ENCORE_INSTALL_ASSETS_REL).lexically_normal();
}

std::filesystem::path FindAssets(const std::optional<std::filesystem::path>& chosen,
                                 const std::filesystem::path& executableDir)
{
    if (chosen) return *chosen;
    const std::filesystem::path installed = InstalledAssets(executableDir);
    std::error_code error;
    if (std::filesystem::is_regular_file(installed / kSceneFile, error)) return installed;
    return ENCORE_SOURCE_ASSETS;
}

std::filesystem::path DefaultScene(const std::filesystem::path& assets)
{
    return assets / kSceneFile;
}

}  // namespace encore

#include "app/Modules.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <system_error>

#include "platform/base/Quoted.h"

namespace encore {

namespace {

// The folder of the running program, read from the kernel so that neither
// the current folder nor the environment can choose the code it loads.
std::filesystem::path ProgramDir(std::string_view what)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw ModuleError(fmt::format("{} cannot be found: /proc/self/exe: {}", what, error.message()));
    return self.parent_path();
}

// The installed modules' folder first, then the program's own folder (the
// build tree, where the modules are built beside the programs).
std::vector<std::filesystem::path> ModulePlaces(const std::filesystem::path& programDir, const char* file)
{
    return {(programDir / ENCORE_INSTALL_MODULES_REL / file).lexically_normal(), programDir / file};
}

std::string Listed(const std::vector<std::filesystem::path>& places)
{
    std::string listed;
    for (const std::filesystem::path& place : places) {
        if (!listed.empty()) listed += " and ";
        listed += OneLine(place.string());
    }
    return listed;
}

// Loads the module `file` and returns its table, the variable `entry`.
// Never closed: what it drew with stays in use until the program ends.
template <class Module>
const Module& Load(std::string_view what, const char* file, const char* entry)
{
    const std::vector<std::filesystem::path> places = ModulePlaces(ProgramDir(what), file);
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (!std::filesystem::exists(place, error)) continue;
        // A FIFO or a device would hang or fail inside dlopen with no word of why.
        if (!std::filesystem::is_regular_file(place, error))
            throw ModuleError(
                fmt::format("{} cannot be loaded: {} is not a regular file", what, OneLine(place.string())));
        // Every symbol now, so that a missing library shows here and not in
        // the middle of a game.
        void* const handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* const reason = dlerror();
            throw ModuleError(fmt::format("{} cannot be loaded: {}", what,
                                          OneLine(reason != nullptr ? reason : place.string())));
        }
        const auto* const module = static_cast<const Module*>(dlsym(handle, entry));
        if (module == nullptr)
            throw ModuleError(fmt::format("{} cannot be loaded: {} is not an Encore module", what,
                                          OneLine(place.string())));
        if (std::string_view(module->version) != ENCORE_VERSION)
            throw ModuleError(fmt::format("{} at {} is of version {}, not {} as the program", what,
                                          OneLine(place.string()), OneLine(module->version), ENCORE_VERSION));
        return *module;
    }
    throw ModuleError(fmt::format("{} is not installed (looked for {})", what, Listed(places)));
}

}  // namespace

const WindowModule& LoadWindowModule()
{
    // A failed load throws out of the initialisation, so the next call tries again.
    static const WindowModule& module =
        Load<WindowModule>("the window front-end", "encore-window.so", "encoreWindowModule");
    return module;
}

const ChartsModule& LoadChartsModule()
{
    static const ChartsModule& module =
        Load<ChartsModule>("the report's charting", "encore-charts.so", "encoreChartsModule");
    return module;
}

}  // namespace encore

#include "app/Cli.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Assets.h"
#include "app/Desktop.h"
#include "app/Headless.h"
#include "app/SaveTools.h"
#include "platform/SqliteStore.h"

namespace encore {

namespace {

// A bad command line or environment setting: one line, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options both front-ends take, as given.
struct CommonFlags {
    std::string save;
    std::string scene;
    std::string assets;
    std::string platform;
    bool verbose = false;
    CLI::Option* saveOption = nullptr;
    CLI::Option* sceneOption = nullptr;
    CLI::Option* assetsOption = nullptr;
    CLI::Option* platformOption = nullptr;
    CLI::Option* verboseOption = nullptr;
};

void AddCommonFlags(CLI::App& app, CommonFlags& flags)
{
    flags.saveOption =
        app.add_option("--save", flags.save, "save file (default: the player's save)")->type_name("PATH");
    flags.sceneOption =
        app.add_option("--scene", flags.scene, "scene file (default: scene.json in the assets)")
            ->type_name("PATH");
    flags.assetsOption =
        app.add_option("--assets", flags.assets, "assets folder (also ENCORE_ASSETS)")->type_name("DIR");
    flags.platformOption =
        app.add_option("--platform", flags.platform, "android or other (also ENCORE_PLATFORM)")
            ->type_name("NAME")
            ->check(CLI::IsMember({"android", "other"}));
    flags.verboseOption =
        app.add_flag("--verbose", flags.verbose, "echo the diagnostic log (also ENCORE_VERBOSE)");
}

std::optional<std::string> Environment(const char* name)
{
    const char* const value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// The settings of a launch: the flags given after `headless` win over those
// before it, which win over the environment and the defaults.
struct Settings {
    std::filesystem::path save;
    std::filesystem::path scene;
    std::filesystem::path assets;
    RuntimePlatform platform = RuntimePlatform::Other;
    bool verbose = false;
};

std::optional<std::string> Given(const CommonFlags* inner, const CommonFlags& outer,
                                 CLI::Option* CommonFlags::*option, std::string CommonFlags::*value)
{
    if (inner != nullptr && (inner->*option)->count() > 0) return inner->*value;
    if ((outer.*option)->count() > 0) return outer.*value;
    return std::nullopt;
}

RuntimePlatform ParsePlatform(const std::string& text, std::string_view source)
{
    if (text == "android") return RuntimePlatform::Android;
    if (text == "other") return RuntimePlatform::Other;
    throw UsageError(fmt::format("{}: {} is not android or other", source, text));
}

bool ParseSwitch(const std::string& text, std::string_view source)
{
    if (text == "1" || text == "true" || text == "yes" || text == "on") return true;
    if (text == "0" || text == "false" || text == "no" || text == "off") return false;
    throw UsageError(fmt::format("{}: {} is not 1 or 0", source, text));
}

Settings Resolve(const CommonFlags* inner, const CommonFlags& outer)
{
    Settings settings;

    std::optional<std::filesystem::path> chosenAssets;
    if (auto assets = Given(inner, outer, &CommonFlags::assetsOption, &CommonFlags::assets)) {
        chosenAssets = *assets;
    } else if (auto fromEnvironment = Environment("ENCORE_ASSETS")) {
        chosenAssets = *fromEnvironment;
    }
    settings.assets = FindAssets(chosenAssets, ExecutableDir());

    const auto scene = Given(inner, outer, &CommonFlags::sceneOption, &CommonFlags::scene);
    settings.scene = scene ? std::filesystem::path(*scene) : DefaultScene(settings.assets);

    const auto save = Given(inner, outer, &CommonFlags::saveOption, &CommonFlags::save);
    settings.save = save ? std::filesystem::path(*save) : DefaultSavePath();
    if (settings.save.empty()) throw UsageError("--save: the save file needs a name");

    if (auto platform = Given(inner, outer, &CommonFlags::platformOption, &CommonFlags::platform)) {
        settings.platform = ParsePlatform(*platform, "--platform");
    } else if (auto fromEnvironment = Environment("ENCORE_PLATFORM")) {
        settings.platform = ParsePlatform(*fromEnvironment, "ENCORE_PLATFORM");
    }

    const bool verboseFlag =
        (inner != nullptr && inner->verboseOption->count() > 0) || outer.verboseOption->count() > 0;
    if (verboseFlag) {
        settings.verbose = true;
    } else if (auto fromEnvironment = Environment("ENCORE_VERBOSE")) {
        settings.verbose = ParseSwitch(*fromEnvironment, "ENCORE_VERBOSE");
    }
    return settings;
}

int RunWindow(const Settings& settings)
{
    DesktopOptions options;
    options.assets = settings.assets;
    options.scene = settings.scene;
    options.save = settings.save;
    options.platform = settings.platform;
    options.verbose = settings.verbose;
    return RunDesktop(options);
}

}  // namespace

int RunCommandLine(int argc, char** argv)
{
    CLI::App app("Encore: an idle game about a band that plays to a growing crowd.", "encore");
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "encore " ENCORE_VERSION, "print the version and exit");
    CommonFlags windowFlags;
    AddCommonFlags(app, windowFlags);

    CLI::App* const headless =
        app.add_subcommand("headless", "run the game with no window, driven by a script");
    CommonFlags headlessFlags;
    AddCommonFlags(*headless, headlessFlags);
    uint32_t seed = 0;
    int32_t fps = 60;
    std::string clock;
    std::string script;
    headless->add_option("--seed", seed, "seed of the random numbers (default 0, so runs repeat)")
        ->type_name("N");
    headless->add_option("--fps", fps, "frames per second of game time (default 60)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000));
    CLI::Option* const clockOption =
        headless
            ->add_option("--clock", clock,
                         "local wall-clock time at the start, YYYY-MM-DDTHH:MM:SS (default: now)")
            ->type_name("TIME");
    headless->add_option("--script", script, "file of commands (default: standard input)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    bool frameByFrame = false;
    headless->add_flag("--frame-by-frame", frameByFrame,
                       "run every frame of advance on its own instead of passing over the frames in "
                       "which nothing can happen (the outcome is the same, only slower)");
    headless->footer(std::string(kHeadlessHelp));
    const SaveCommands saveCommands(app);
    app.footer(std::string(kSaveCommandsHelp));

    try {
        app.parse(argc, argv);
        if (saveCommands.Parsed()) {
            const bool outerSave = windowFlags.saveOption->count() > 0;
            return saveCommands.Run(outerSave ? std::optional<std::string>(windowFlags.save) : std::nullopt);
        }
        if (headless->parsed()) {
            const Settings settings = Resolve(&headlessFlags, windowFlags);
            HeadlessOptions options;
            options.save = settings.save;
            options.scene = settings.scene;
            options.assets = settings.assets;
            options.platform = settings.platform;
            options.verbose = settings.verbose;
            options.seed = seed;
            options.fps = fps;
            options.script = script;
            options.stepping = frameByFrame ? Stepping::EveryFrame : Stepping::SkipQuietFrames;
            if (clockOption->count() > 0) {
                options.clock = ParseLocalTime(clock);
                if (!options.clock)
                    throw UsageError(
                        fmt::format("--clock: {} is not a local time YYYY-MM-DDTHH:MM:SS", clock));
            }
            return RunHeadless(options);
        }
        return RunWindow(Resolve(nullptr, windowFlags));
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        std::cerr << "encore: " << error.what() << '\n';
        return 2;
    } catch (const UsageError& error) {
        std::cerr << "encore: " << error.what() << '\n';
        return 2;
    }
}

}  // namespace encore

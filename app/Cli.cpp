/*
 * Turns the command line and the ENCORE_* environment into filled option structs and starts one
 * front-end with them. RunCommandLine registers the flags and subcommands, parses, and goes to the
 * subcommand that was named, or to the window when none was. Parsing writes straight into the
 * fields of CommonFlags, HeadlessCommand and ReportCommand, so those objects must stay at their
 * addresses and hold nothing but defaults until app.parse has returned. Resolve and ResolveReport
 * then merge flags, environment and defaults into Settings, which the Run methods copy into their
 * front-end's options. A bad value found after parsing is thrown as UsageError and ends in
 * RunCommandLine with status 2.
 */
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
#include "app/Environment.h"
#include "app/GameComponents.h"
#include "app/Headless.h"
#include "app/Modules.h"
#include "app/Report.h"
#include "app/SaveTools.h"
#include "platform/sqlite/SqliteStore.h"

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
    // The parser owns the options, and these pointers are good for as long as it lives. Their
    // count() tells a flag that was given from one left at its default, which the text alone
    // cannot: an empty string could be either.
    CLI::Option* saveOption = nullptr;
    CLI::Option* sceneOption = nullptr;
    CLI::Option* assetsOption = nullptr;
    CLI::Option* platformOption = nullptr;
    CLI::Option* verboseOption = nullptr;
};

// Called once for the program itself and once for `headless`, so the same flag may stand on either
// side of the subcommand's name and lands in a different CommonFlags each time. The parser keeps
// references to the fields of `flags`, which must therefore outlive the parse.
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

// The settings of a launch: the flags given after `headless` win over those
// before it, which win over the environment and the defaults.
struct Settings {
    std::filesystem::path save;
    std::filesystem::path scene;
    std::filesystem::path assets;
    // Stands when neither --platform nor ENCORE_PLATFORM is given.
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

// A --platform value has already passed the parser's own check, so the throw matters for
// ENCORE_PLATFORM, which no parser sees. `source` names the setting at fault in the message.
RuntimePlatform ParsePlatform(const std::string& text, std::string_view source)
{
    if (text == "android") return RuntimePlatform::Android;
    if (text == "other") return RuntimePlatform::Other;
    throw UsageError(fmt::format("{}: {} is not android or other", source, text));
}

// The match is exact and in lower case: "on" is true, while "ON" throws rather than counting as
// either.
bool ParseSwitch(const std::string& text, std::string_view source)
{
    if (text == "1" || text == "true" || text == "yes" || text == "on") return true;
    if (text == "0" || text == "false" || text == "no" || text == "off") return false;
    throw UsageError(fmt::format("{}: {} is not 1 or 0", source, text));
}

// The assets are settled first because the default scene is looked up inside them. Each
// environment variable is read only when its flag is absent, so a bad ENCORE_PLATFORM does no harm
// to a run that names --platform.
Settings Resolve(const CommonFlags* inner, const CommonFlags& outer)
{
    Settings settings;

    std::optional<std::filesystem::path> chosenAssets;
    if (auto assets = Given(inner, outer, &CommonFlags::assetsOption, &CommonFlags::assets)) {
        chosenAssets = *assets;
    } else if (auto fromEnvironment = EnvironmentSetting("ENCORE_ASSETS")) {
        chosenAssets = *fromEnvironment;
    }
    settings.assets = FindAssets(chosenAssets, ExecutableDir());

    const auto scene = Given(inner, outer, &CommonFlags::sceneOption, &CommonFlags::scene);
    settings.scene = scene ? std::filesystem::path(*scene) : DefaultScene(settings.assets);

    const auto save = Given(inner, outer, &CommonFlags::saveOption, &CommonFlags::save);
    settings.save = save ? std::filesystem::path(*save) : DefaultSavePath();
    // Given goes by count and not by content, so an empty path passed on purpose gets this far and
    // has to be refused here.
    if (settings.save.empty()) throw UsageError("--save: the save file needs a name");

    if (auto platform = Given(inner, outer, &CommonFlags::platformOption, &CommonFlags::platform)) {
        settings.platform = ParsePlatform(*platform, "--platform");
    } else if (auto fromEnvironment = EnvironmentSetting("ENCORE_PLATFORM")) {
        settings.platform = ParsePlatform(*fromEnvironment, "ENCORE_PLATFORM");
    }

    // A switch has no text for Given to return, so the counts are asked directly. The flag in
    // either place is enough, and ENCORE_VERBOSE=0 does not silence it.
    const bool verboseFlag =
        (inner != nullptr && inner->verboseOption->count() > 0) || outer.verboseOption->count() > 0;
    if (verboseFlag) {
        settings.verbose = true;
    } else if (auto fromEnvironment = EnvironmentSetting("ENCORE_VERBOSE")) {
        settings.verbose = ParseSwitch(*fromEnvironment, "ENCORE_VERBOSE");
    }
    return settings;
}

// The report plays on a save of its own, so only the scene and assets count.
Settings ResolveReport(const CommonFlags& report, const CommonFlags& window)
{
    Settings settings;
    std::optional<std::filesystem::path> chosenAssets;
    // ReportCommand keeps no option pointers, so the ones in `report` are null and must not be
    // followed; an empty text stands for a flag not given. `window` went through AddCommonFlags
    // and can be asked for its counts.
    if (!report.assets.empty()) {
        chosenAssets = report.assets;
    } else if (window.assetsOption->count() > 0) {
        chosenAssets = window.assets;
    } else if (auto fromEnvironment = EnvironmentSetting("ENCORE_ASSETS")) {
        chosenAssets = *fromEnvironment;
    }
    settings.assets = FindAssets(chosenAssets, ExecutableDir());
    if (!report.scene.empty()) {
        settings.scene = report.scene;
    } else if (window.sceneOption->count() > 0) {
        settings.scene = window.scene;
    } else {
        settings.scene = DefaultScene(settings.assets);
    }
    return settings;
}

// `options` holds a pointer to `factory`, which must live until runDesktop returns. A ModuleError
// ends here with status 1 and not 2, since the command line itself was good.
int RunWindow(const Settings& settings, const ComponentFactory& factory)
{
    DesktopOptions options;
    options.factory = &factory;
    options.assets = settings.assets;
    options.scene = settings.scene;
    options.save = settings.save;
    options.platform = settings.platform;
    options.verbose = settings.verbose;
    try {
        return LoadWindowModule().runDesktop(options);
    } catch (const ModuleError& error) {
        std::cerr << "encore: " << error.what() << '\n';
        return 1;
    }
}

// `encore headless`: its flags, and the driver run with them.
class HeadlessCommand {
public:
    // The options are bound to this object's own fields, so it must not be copied or moved between
    // construction and the parse.
    explicit HeadlessCommand(CLI::App& app)
        : command_(app.add_subcommand("headless", "run the game with no window, driven by a script"))
    {
        AddCommonFlags(*command_, flags_);
        command_->add_option("--seed", seed_, "seed of the random numbers (default 0, so runs repeat)")
            ->type_name("N");
        command_->add_option("--fps", fps_, "frames per second of game time (default 60)")
            ->type_name("N")
            ->check(CLI::Range(1, 1000));
        // The option is kept because the default, the present time, has no text to put in clock_;
        // Run needs the count to know whether to parse it.
        clockOption_ =
            command_
                ->add_option("--clock", clock_,
                             "local wall-clock time at the start, YYYY-MM-DDTHH:MM:SS (default: now)")
                ->type_name("TIME");
        // A missing file is refused while parsing, before any game starts. script_ stays empty
        // when the flag is absent.
        command_->add_option("--script", script_, "file of commands (default: standard input)")
            ->type_name("FILE")
            ->check(CLI::ExistingFile);
        command_->add_flag("--frame-by-frame", frameByFrame_,
                           "run every frame of advance on its own instead of passing over the frames in "
                           "which nothing can happen (the outcome is the same, only slower)");
        command_->footer(std::string(kHeadlessHelp));
    }

    bool Parsed() const { return command_->parsed(); }

    int Run(const CommonFlags& outer, const ComponentFactory& factory) const
    {
        const Settings settings = Resolve(&flags_, outer);
        HeadlessOptions options;
        options.save = settings.save;
        options.scene = settings.scene;
        options.assets = settings.assets;
        options.platform = settings.platform;
        options.verbose = settings.verbose;
        options.seed = seed_;
        options.fps = fps_;
        options.script = script_;
        options.stepping = frameByFrame_ ? Stepping::EveryFrame : Stepping::SkipQuietFrames;
        options.factory = &factory;
        // Without --clock, options.clock is left as it was constructed. A time that cannot be read
        // is an error and never falls back to the present.
        if (clockOption_->count() > 0) {
            options.clock = ParseLocalTime(clock_);
            if (!options.clock)
                throw UsageError(fmt::format("--clock: {} is not a local time YYYY-MM-DDTHH:MM:SS", clock_));
        }
        return RunHeadless(options);
    }

private:
    CLI::App* command_;
    CommonFlags flags_;
    uint32_t seed_ = 0;
    int32_t fps_ = 60;
    std::string clock_;
    CLI::Option* clockOption_ = nullptr;
    std::string script_;
    bool frameByFrame_ = false;
};

// `encore report`: its flags, and the balance report played with them.
class ReportCommand {
public:
    // Registers --scene and --assets by hand instead of calling AddCommonFlags, because the report
    // takes no save, platform or verbose flag of its own.
    explicit ReportCommand(CLI::App& app)
        : command_(
              app.add_subcommand("report", "play the scene for some game hours and write a balance report"))
    {
        command_->add_option("--scene", flags_.scene, "scene file (default: scene.json in the assets)")
            ->type_name("PATH");
        command_->add_option("--assets", flags_.assets, "assets folder (also ENCORE_ASSETS)")
            ->type_name("DIR");
        // The range alone would let 0 through; joined with PositiveNumber it leaves more than 0
        // and up to 24 * 366 = 8784 hours.
        command_->add_option("--hours", hours_, "game hours to play (default 24)")
            ->type_name("H")
            ->check(CLI::PositiveNumber & CLI::Range(0.0, 24.0 * 366));
        command_->add_option("--player", player_, "passive, buyer or tapper (default buyer)")
            ->type_name("NAME")
            ->check(CLI::IsMember({"passive", "buyer", "tapper"}));
        command_->add_option("--seed", seed_, "seed of the random numbers (default 0)")->type_name("N");
        command_
            ->add_option("--clock", clock_,
                         "local wall-clock time when play begins (default 2026-01-05T10:00:00)")
            ->type_name("TIME");
        command_->add_option("--out", out_, "the page to write (default report.html)")
            ->type_name("FILE.html");
        command_->add_option("--csv", csv_, "also write the minute series as CSV")->type_name("FILE.csv");
        command_->add_option("--script", script_, "also write the driver script that was played")
            ->type_name("FILE");
        command_->add_option("--svg", charts_, "also write each chart to an SVG file in this folder")
            ->type_name("DIR");
    }

    bool Parsed() const { return command_->parsed(); }

    int Run(const CommonFlags& window) const
    {
        const Settings settings = ResolveReport(flags_, window);
        ReportOptions options;
        options.scene = settings.scene;
        options.assets = settings.assets;
        options.hours = hours_;
        // The parser has refused other names by now, so what is neither passive nor tapper is
        // buyer.
        options.player = player_ == "passive"  ? ReportPlayer::Passive
                         : player_ == "tapper" ? ReportPlayer::Tapper
                                               : ReportPlayer::Buyer;
        options.seed = seed_;
        // The default start is text as well and takes the same path as a given one, so no count is
        // needed here.
        const auto clockStart = ParseLocalTime(clock_);
        if (!clockStart)
            throw UsageError(fmt::format("--clock: {} is not a local time YYYY-MM-DDTHH:MM:SS", clock_));
        options.clock = *clockStart;
        options.out = out_;
        options.csv = csv_;
        options.script = script_;
        options.charts = charts_;
        return RunReport(options);
    }

private:
    CLI::App* command_;
    CommonFlags flags_;
    double hours_ = 24;
    std::string player_ = "buyer";
    uint32_t seed_ = 0;
    std::string clock_ = "2026-01-05T10:00:00";
    std::string out_ = "report.html";
    std::string csv_;
    std::string script_;
    std::string charts_;
};

}  // namespace

int RunCommandLine(int argc, char** argv)
{
    return RunCommandLine(argc, argv, GameFactory());
}

int RunCommandLine(int argc, char** argv, const ComponentFactory& factory)
{
    CLI::App app("Encore: an idle game about a band that plays to a growing crowd.", "encore");
    // No subcommand means the window; naming two is a parse error.
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "encore " ENCORE_VERSION, "print the version and exit");
    CommonFlags windowFlags;
    AddCommonFlags(app, windowFlags);
    const HeadlessCommand headless(app);
    const SaveCommands saveCommands(app);
    app.footer(std::string(kSaveCommandsHelp));
    const ReportCommand report(app);
    try {
        app.parse(argc, argv);
        if (saveCommands.Parsed()) {
            const bool outerSave = windowFlags.saveOption->count() > 0;
            // Hands on a --save given before the subcommand; nullopt tells the save commands that
            // there was none.
            return saveCommands.Run(outerSave ? std::optional<std::string>(windowFlags.save) : std::nullopt);
        }
        if (headless.Parsed()) return headless.Run(windowFlags, factory);
        if (report.Parsed()) return report.Run(windowFlags);
        return RunWindow(Resolve(nullptr, windowFlags), factory);
    } catch (const CLI::CallForHelp& help) {
        // Help and version requests derive from ParseError, so their handlers must come before its
        // handler; otherwise --help would be reported as an error with status 2.
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        std::cerr << "encore: " << error.what() << '\n';
        return 2;
    } catch (const UsageError& error) {
        // The Run methods and Resolve are called inside the same try, so their complaints take the
        // same form as the parser's. Exceptions of other types leave this function.
        std::cerr << "encore: " << error.what() << '\n';
        return 2;
    }
}

}  // namespace encore

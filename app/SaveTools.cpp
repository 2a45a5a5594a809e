/*
 * Runs the `encore save` subcommands on a save file outside the game. The constructor binds every
 * option to one shared set of flags, parsing fills them, and Run hands over to the command that
 * was parsed. Commands that write the save settle the path, the time and the replacement entries
 * before they open it, so a bad argument or an unreadable source leaves it as it was. Failures
 * travel as exceptions up to Run, which turns them into one line on standard error and an exit
 * status.
 */
#include "app/SaveTools.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/Assets.h"
#include "app/Environment.h"
#include "app/GameComponents.h"
#include "core/SavedKeys.h"
#include "platform/load/SceneLoader.h"
#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SqliteStore.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "venue/Location.h"

namespace encore {

namespace fs = std::filesystem;

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file. The text is written by hand, so a command added
// or changed in the constructor has to be changed here too.
const std::string_view kSaveCommandsHelp =
    R"(The save (each command takes --save PATH; `encore save COMMAND --help` says more):
  encore save export [FILE]     write the save as one JSON document (default: standard output)
  encore save import FILE       replace the save with a document; the game it replaces is backed up
  encore save backups           list the backups the game makes each day in backups/ beside the save
  encore save restore [BACKUP]  put a backup in place (default: the newest that opens); a damaged
                                save is set aside as SAVE.damaged-DATE, never deleted
  encore save info [--json]     the band, level, coins, fans, what it owns, the venue, when last played
)";

namespace {

// A bad command line: one line, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Shown(const fs::path& file)
{
    // A file name may itself hold a line break, and each message here is meant to fill one line.
    return OneLine(file.string());
}

// "DORE STAR, level 3, 1234 coins".
std::string InWords(const SaveEntries& entries)
{
    const SavedGameSummary summary = SummaryOf(entries);
    // The band is free text from the save, so it alone goes through OneLine; the level and coins
    // are numbers.
    return fmt::format("{}, level {}, {} coins", OneLine(summary.band), summary.level, summary.coins);
}

// The save as it is now, read through its lock (so a game playing on it
// says so) and closed again; a missing save is an error, not a new game.
SaveEntries ReadCurrentSave(const fs::path& save)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a save that is a dangling link counts as present
    // and goes on to Open, which reports on it. The check has to come first: Open makes a new save
    // where there is none, and reading must not do that.
    if (!fs::exists(fs::symlink_status(save, error))) {
        throw SaveError(fmt::format("{}: there is no save here yet", Shown(save)));
    }
    try {
        auto store = SqliteStore::Open(save);
        // The entries are taken out before Close, so the caller works on them with the store
        // already shut.
        SaveEntries entries = store->Entries();
        store->Close();
        return entries;
    } catch (const NotAnEncoreSave& bad) {
        // The same type is thrown again with the hint on restoring a backup added to its text.
        // Other errors, such as a save in use, pass through unchanged.
        throw NotAnEncoreSave(bad.what() + RestoreHint(save));
    }
}

// Opens the save that is about to be replaced; one that is not an Encore
// save is set aside first (never deleted) and a new one made in its place.
std::unique_ptr<SqliteStore> OpenToReplace(const fs::path& save, WallTime now, std::optional<fs::path>& aside)
{
    // `aside` is set only when a file was moved away, which is how callers know to mention it.
    // Only NotAnEncoreSave leads there: any other failure to open, such as a lock held by a
    // running game, leaves the file in place and reaches the caller.
    try {
        return SqliteStore::Open(save);
    } catch (const NotAnEncoreSave&) {
        aside = SetAsideDamaged(save, now);
    }
    // This second Open stands outside the try, so if it fails too the error goes to the caller
    // instead of setting aside another file.
    return SqliteStore::Open(save);
}

// --- the commands ---------------------------------------------------------------

struct Counted {
    // `of` counts the items a shop lists and `owned` those among them that the save marks as
    // bought, so `owned` is at most `of`.
    int owned = 0;
    int of = 0;
};

// What the scene says the saved names mean: the shops' items and the venues.
struct SceneFacts {
    Counted members, instruments, decorations;
    std::string venue;
};

// An item named X is owned when the key "XIsModelBuyed" holds the text "Yes". A missing key, a
// value that is not text or any other text all mean not owned. The spelling of the key is part of
// the save's format and must stay as it is.
bool Owned(const SaveEntries& entries, const std::string& name)
{
    const auto found = entries.find(name + "IsModelBuyed");
    return found != entries.end() && std::holds_alternative<std::string>(found->second) &&
           std::get<std::string>(found->second) == "Yes";
}

template <class Shop>
void CountOwned(const GameObject& root, const SaveEntries& entries, Counted& counted)
{
    // A scene without this shop adds nothing, so its line reads "0 of 0" instead of failing.
    const Shop* const shop = root.GetComponentInChildren<Shop>();
    if (shop == nullptr) return;
    // Adds to what `counted` already holds and does not reset it, which lets several shops share
    // one total.
    for (const auto& item : shop->modelInfo) {
        ++counted.of;
        if (Owned(entries, item.name)) ++counted.owned;
    }
}

// The save holds only keys, so the item lists and venue names come from the default scene, loaded
// here in full. `info` therefore needs the assets as well as the save, and fails when the scene
// cannot be loaded.
SceneFacts FactsOf(const SaveEntries& entries, const std::string& venueKey)
{
    std::optional<fs::path> chosen;
    if (const auto assets = EnvironmentSetting("ENCORE_ASSETS")) chosen = *assets;
    const Scene scene = LoadSceneFile(DefaultScene(FindAssets(chosen, ExecutableDir())), GameFactory());
    const GameObject& root = *scene.root;

    SceneFacts facts;
    CountOwned<ShopModels>(root, entries, facts.members);
    CountOwned<ShopInstrument>(root, entries, facts.instruments);
    CountOwned<ShopDecorationScene1>(root, entries, facts.decorations);
    // Both decoration shops add to the same counter: 2 of 5 in one and 1 of 4 in the other come
    // out as 3 of 9.
    CountOwned<ShopDecorationScene2>(root, entries, facts.decorations);
    // The raw key is the fallback, shown when the scene has no name for it.
    facts.venue = venueKey;
    const Location* const location = root.GetComponentInChildren<Location>();
    constexpr std::string_view kPrefix = "Scene_";
    if (location != nullptr && venueKey.rfind(kPrefix, 0) == 0) {
        const std::string number = venueKey.substr(kPrefix.size());
        // Venue keys count from 1 and the list from 0: "Scene_2" gives number "2", index 2 and
        // listScene[1]. At most three digits are accepted, so stoi can neither overflow nor throw;
        // "Scene_", "Scene_x" and "Scene_1234" all give 0, which the next check turns away along
        // with numbers past the end of the list.
        const size_t index = number.size() < 4 && !number.empty() &&
                                     number.find_first_not_of("0123456789") == std::string::npos
                                 ? static_cast<size_t>(std::stoi(number))
                                 : 0;
        if (index >= 1 && index <= location->listScene.size() && location->listScene[index - 1].Environment)
            facts.venue = location->listScene[index - 1].Environment->name();
    }
    return facts;
}

// Local time without an offset, padded with zeros to the same form that --clock takes: 4 March
// 2026 at 9:05 becomes 2026-03-04T09:05:00.
std::string LocalStamp(const LocalDateTime& when)
{
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", when.year, when.month, when.day, when.hour,
                       when.minute, when.second);
}

void PrintInfo(const SaveEntries& entries, bool asJson)
{
    const SavedGameSummary summary = SummaryOf(entries);
    const SceneFacts facts = FactsOf(entries, summary.venue);
    if (asJson) {
        const auto counted = [](const Counted& c) {
            return nlohmann::ordered_json{{"owned", c.owned}, {"of", c.of}};
        };
        // ordered_json keeps the keys in the order written here; plain nlohmann::json would sort
        // them by name. `lastPlayed` is null when the save has no such date, so the key is present
        // either way.
        nlohmann::ordered_json info = {
            {"band", summary.band},
            {"level", summary.level},
            {"coins", summary.coins},
            {"fans", summary.fans},
            {"members", counted(facts.members)},
            {"instruments", counted(facts.instruments)},
            {"decorations", counted(facts.decorations)},
            {"venue", facts.venue},
            {"lastPlayed", summary.lastPlayed ? nlohmann::ordered_json(LocalStamp(*summary.lastPlayed))
                                              : nlohmann::ordered_json()},
        };
        // An indent of -1 keeps the object on one line. The replace handler puts U+FFFD where a
        // string is not valid UTF-8; the default handler would throw on such a band name. Line
        // breaks in names need no OneLine here, because JSON escapes them.
        std::cout << info.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        return;
    }
    fmt::print("Band: {}\n", OneLine(summary.band));
    fmt::print("Level: {}\n", summary.level);
    fmt::print("Coins: {}\n", summary.coins);
    fmt::print("Fans: {}\n", summary.fans);
    fmt::print("Band members: {} of {}\n", facts.members.owned, facts.members.of);
    fmt::print("Instruments: {} of {}\n", facts.instruments.owned, facts.instruments.of);
    fmt::print("Decorations: {} of {}\n", facts.decorations.owned, facts.decorations.of);
    fmt::print("Venue: {}\n", OneLine(facts.venue));
    fmt::print("Last played: {}\n", summary.lastPlayed ? SpokenDate(*summary.lastPlayed) : "never");
}

}  // namespace

// --- the command line --------------------------------------------------------------

struct SaveCommands::Flags {
    // These point to subcommands owned by the CLI::App given to the constructor, so that App has
    // to outlive this object's use of them.
    CLI::App* save = nullptr;
    CLI::App* exportCommand = nullptr;
    CLI::App* importCommand = nullptr;
    CLI::App* backupsCommand = nullptr;
    CLI::App* restoreCommand = nullptr;
    CLI::App* infoCommand = nullptr;
    // One set of values serves all the commands. That works because exactly one of them is parsed
    // in a run, so `file` is the FILE of export or import, or the BACKUP of restore.
    std::string savePath;
    std::string file;
    std::string clock;
    bool json = false;

    std::optional<std::string> outerSave;  // --save before `save`

    // Picks the path in this order: the command's own --save, the one given before `save`, the
    // player's default save.
    fs::path Save() const
    {
        // Asks whether the option was given, not whether savePath is empty, so that `--save ""` is
        // refused below instead of quietly falling back to the default save.
        bool given = false;
        for (CLI::App* command : {exportCommand, importCommand, backupsCommand, restoreCommand, infoCommand})
            given = given || (command->parsed() && command->count("--save") > 0);
        const std::optional<std::string> chosen = given ? std::optional<std::string>(savePath) : outerSave;
        if (!chosen) return DefaultSavePath();
        if (chosen->empty()) throw UsageError("--save: the save file needs a name");
        return *chosen;
    }

    // Commands call this before they touch any file, so a mistyped --clock ends the run with
    // nothing changed.
    WallTime Now() const
    {
        if (clock.empty()) return std::chrono::system_clock::now();
        const std::optional<WallTime> when = ParseLocalTime(clock);
        if (!when)
            throw UsageError(fmt::format("--clock: {} is not a local time YYYY-MM-DDTHH:MM:SS", clock));
        return *when;
    }

    int Export() const
    {
        const fs::path save = Save();
        const WallTime now = Now();
        // No FILE and "-" both mean standard output.
        const bool toOutput = file.empty() || file == "-";
        std::error_code error;
        // equivalent compares the files themselves, so another spelling of the path or a link to
        // the save is caught too. A target that does not exist yet sets `error` and gives false,
        // and the export goes on.
        if (!toOutput && fs::equivalent(file, save, error))
            throw DocumentError(fmt::format("{}: is the save itself; export to another file", Shown(file)));
        std::string document;
        try {
            document = WriteSaveDocument(ReadCurrentSave(save), ENCORE_VERSION, now);
        } catch (const DocumentError& fault) {
            // The fault says what is wrong with the contents but not whose they are, so the save's
            // name is put in front. A SaveError from reading is not caught here.
            throw DocumentError(fmt::format("{}: cannot export: {}", Shown(save), fault.what()));
        }
        if (toOutput) {
            // Only the document is written, without the "Exported" line, so the output can be
            // piped straight into `encore save import -`.
            std::cout << document << std::flush;
            return 0;
        }
        WriteDocumentFile(file, document);
        fmt::print("Exported {} to {}\n", Shown(save), Shown(file));
        return 0;
    }

    int Import() const
    {
        const fs::path save = Save();
        const WallTime now = Now();
        // Read in full before the save is opened: a document that is refused leaves the save
        // neither replaced nor set aside.
        const SaveDocument document = ReadImport(file);
        std::optional<fs::path> aside;
        const std::unique_ptr<SqliteStore> store = OpenToReplace(save, now, aside);
        // `kept` is the backup of the game that was there, and is empty when ReplaceSave kept
        // none. At most the lines that apply are printed below.
        const std::optional<fs::path> kept = ReplaceSave(*store, document.entries, now);
        store->Close();
        fmt::print("Imported {} into {}: {}\n", file == "-" ? "standard input" : Shown(file), Shown(save),
                   InWords(document.entries));
        if (aside) fmt::print("The save that did not open is kept as {}\n", Shown(*aside));
        if (kept) fmt::print("The game it replaced is kept as {}\n", Shown(*kept));
        return 0;
    }

    int Backups() const
    {
        const fs::path save = Save();
        const std::vector<Backup> backups = ListBackups(save);
        if (backups.empty()) {
            fmt::print("No backups of {} yet: the game makes one in {} when it starts, once a day\n",
                       Shown(save), Shown(BackupFolder(save)));
            return 0;
        }
        for (const Backup& backup : backups) {
            std::string what;
            // Each backup is opened on its own, so a damaged one is listed with its reason and the
            // rest still appear.
            try {
                what = InWords(SqliteStore::Read(backup.file));
            } catch (const SaveError& error) {
                what = fmt::format("does not open ({})", error.what());
            }
            fmt::print("{}  {}  {}\n", SpokenDate(backup.taken), what, Shown(backup.file));
        }
        return 0;
    }

    int Restore() const
    {
        const fs::path save = Save();
        const WallTime now = Now();
        fs::path chosen;
        SaveEntries entries;
        // Without a name, NewestGoodBackup has already read the entries while looking for a backup
        // that opens, so they are used as they are and the file is not read twice.
        if (file.empty()) {
            const std::optional<GoodBackup> newest = NewestGoodBackup(save);
            if (!newest)
                throw SaveError(fmt::format("{}: no backup opens (there are none in {})", Shown(save),
                                            Shown(BackupFolder(save))));
            chosen = newest->backup.file;
            entries = newest->entries;
        } else {
            chosen = file;
            // A backup named as `backups` lists it, without its folder.
            std::error_code error;
            // Only a bare name is looked up in the backup folder, and a file of that name in the
            // current folder wins. If neither exists, the name stays as typed and Read reports it.
            if (!chosen.has_parent_path() && !fs::exists(chosen, error) &&
                fs::exists(BackupFolder(save) / chosen, error))
                chosen = BackupFolder(save) / chosen;
            std::error_code same;
            // Stops a restore from the very file that is about to be replaced. A missing file
            // gives false here and is left to Read.
            if (fs::equivalent(chosen, save, same))
                throw SaveError(fmt::format("{}: is the save itself, not a backup", Shown(chosen)));
            // As with import, the backup is read before the save is opened, so one that does not
            // open changes nothing.
            entries = SqliteStore::Read(chosen);
        }
        std::optional<fs::path> aside;
        const std::unique_ptr<SqliteStore> store = OpenToReplace(save, now, aside);
        const std::optional<fs::path> kept = ReplaceSave(*store, entries, now);
        store->Close();
        fmt::print("Restored {} from {}: {}\n", Shown(save), Shown(chosen), InWords(entries));
        if (aside) fmt::print("The damaged save is kept as {}\n", Shown(*aside));
        if (kept) fmt::print("The game it replaced is kept as {}\n", Shown(*kept));
        return 0;
    }

    int Info() const
    {
        PrintInfo(ReadCurrentSave(Save()), json);
        return 0;
    }
};

// The options keep references to fields of Flags and write to them during parsing. Flags lives on
// the heap at a fixed address for that reason, and this object must exist until the App has
// finished parsing.
SaveCommands::SaveCommands(CLI::App& app) : flags_(std::make_unique<Flags>())
{
    Flags& f = *flags_;
    f.save = app.add_subcommand("save", "export, import, back up and restore the save, or sum it up");
    // Exactly one subcommand is required; Run and the shared fields rely on it.
    f.save->require_subcommand(1);
    const auto saveOption = [&f](CLI::App* command) {
        command->add_option("--save", f.savePath, "save file (default: the player's save)")
            ->type_name("PATH");
    };
    // Only export, import and restore take a clock, since they alone stamp a document or a backup
    // with the time.
    const auto clockOption = [&f](CLI::App* command) {
        command->add_option("--clock", f.clock, "local time to act at, YYYY-MM-DDTHH:MM:SS (default: now)")
            ->type_name("TIME");
    };

    f.exportCommand = f.save->add_subcommand("export", "write the save as one JSON document");
    saveOption(f.exportCommand);
    clockOption(f.exportCommand);
    f.exportCommand->add_option("FILE", f.file, "the document to write (default, or -: standard output)");

    f.importCommand = f.save->add_subcommand(
        "import", "replace the save with a JSON document; the game it replaces is backed up");
    f.importCommand->add_option("FILE", f.file, "the document to read (-: standard input)")->required();
    saveOption(f.importCommand);
    clockOption(f.importCommand);

    f.backupsCommand =
        f.save->add_subcommand("backups", "list the save's backups with their date, level and coins");
    saveOption(f.backupsCommand);

    f.restoreCommand = f.save->add_subcommand(
        "restore", "put a backup in place of the save (default: the newest that opens)");
    f.restoreCommand->add_option("BACKUP", f.file, "the backup: its file, or its name in backups/");
    saveOption(f.restoreCommand);
    clockOption(f.restoreCommand);

    f.infoCommand = f.save->add_subcommand("info", "sum up the saved game");
    saveOption(f.infoCommand);
    f.infoCommand->add_flag("--json", f.json, "as one JSON object");
}

// Defined here because unique_ptr needs the complete Flags to delete it, and the header only
// declares that type.
SaveCommands::~SaveCommands() = default;

bool SaveCommands::Parsed() const
{
    return flags_->save->parsed();
}

// To be called once Parsed() is true. The method can be const and still store outerSave, because
// constness does not reach through the unique_ptr.
int SaveCommands::Run(const std::optional<std::string>& outerSave) const
{
    flags_->outerSave = outerSave;
    const Flags& f = *flags_;
    try {
        if (f.exportCommand->parsed()) return f.Export();
        if (f.importCommand->parsed()) return f.Import();
        if (f.backupsCommand->parsed()) return f.Backups();
        if (f.restoreCommand->parsed()) return f.Restore();
        // No check is needed for the last one: with one subcommand required, info is what remains.
        return f.Info();
    } catch (const UsageError& error) {
        fmt::print(stderr, "encore: {}\n", error.what());
        return 2;
    } catch (const std::runtime_error& error) {
        // A file that cannot be used: the document, the save, a backup or the scene.
        fmt::print(stderr, "encore: {}\n", error.what());
        return 1;
    }
}

}  // namespace encore

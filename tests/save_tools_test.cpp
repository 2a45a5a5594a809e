// The save's tools as a player uses them: `encore save export|import|
// backups|restore|info`, the daily backups, the way back from a damaged save,
// and the settings window's Export and Import, each test in its own sandbox.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sqlite/SaveBackups.h"
#include "platform/sqlite/SqliteStore.h"
#include "tests/support/RunEncore.h"

namespace encore {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadFile;
using test::RunEncore;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

const std::string kScene = ENCORE_SOURCE_ASSETS "/scene.json";

// Names the band, then plays `seconds` more.
std::string FirstRun(int seconds)
{
    // One second passes before the press, so the run lasts 1 + `seconds`: FirstRun(40) started at
    // 09:00:00 ends at 09:00:41, the last played time in InfoSumsUpTheGame. It begins with start
    // and ends with quit, so scripts can be joined end to end.
    return "start\nadvance 1\npress /Canvas/BandNamePanel/Panel/Confirm\nadvance " + std::to_string(seconds) +
           "\nquit\n";
}

std::string Relaunch(int seconds)
{
    return "start\nadvance " + std::to_string(seconds) + "\nquit\n";
}

// Every file under a folder with its bytes and mode.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Keyed by the path relative to the folder, so comparing two snapshots shows a file that was
    // added, removed, renamed, rewritten or given another mode.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        ::stat(entry.path().c_str(), &status);
        // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file
        // type. std::to_string prints decimal, so mode 0600 appears as "384 ".
        const std::string mode = std::to_string(status.st_mode & 07777) + " ";
        files[fs::relative(entry.path(), folder).string()] =
            mode + (entry.is_directory() ? "<folder>" : ReadFile(entry.path()));
    }
    return files;
}

// A failed stat is reported through EXPECT and the function still returns, since gtest's ASSERT
// macros need a void function; the mode is then 0.
unsigned Mode(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The files a player sees: a hidden one is the folder's own bookkeeping
// (the order in which the backups were made).
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    // With an error code the iterator does not throw for a missing folder but starts at its end,
    // so a save without backups gives an empty list.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (!entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Spoils the second page of the save, so it opens no more.
void Damage(const fs::path& save)
{
    std::string bytes = ReadFile(save);
    ASSERT_GE(bytes.size(), 100u);
    // The page size, from the database header (1 stands for 65536).
    const size_t field = static_cast<unsigned char>(bytes[16]) * 256u + static_cast<unsigned char>(bytes[17]);
    // The field is big-endian: bytes 0x10 0x00 give 16 * 256 + 0 = 4096. The casts matter where
    // char is signed, as a byte of 0x80 or more would count as negative.
    const size_t page = field == 1 ? 65536 : field;
    ASSERT_GE(bytes.size(), 2 * page);
    // The first page, with the header, stays intact, so the file still begins like a database.
    // With 4096-byte pages the offsets 4096 to 5999 are overwritten. The bytes depend only on the
    // offset, so the damage is the same in each run.
    for (size_t i = page; i < page + std::min<size_t>(page, 1904); ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    WriteFile(save, bytes);
}

// gtest builds a new fixture object for each test, so each has its own TempDir. Encore and Play
// run the program; Prefs reads the database through SqliteStore, so printed results can be checked
// against what is stored.
class SaveTools : public ::testing::Test {
protected:
    RunResult Encore(std::vector<std::string> args, const std::string& input = "",
                     const std::map<std::string, std::string>& environment = {}) const
    {
        return RunEncore(dir, args, input, environment);
    }

    // The clock is always passed, because the dates in backup names and the last played time
    // follow it and must be predictable.
    RunResult Play(const std::string& script, const std::string& clock, const fs::path& file) const
    {
        return Encore({"headless", "--save", file.string(), "--scene", kScene, "--clock", clock}, script);
    }
    RunResult Play(const std::string& script, const std::string& clock) const
    {
        return Play(script, clock, save);
    }

    // What a save or a backup holds, read without touching it.
    static json Prefs(const fs::path& file)
    {
        // Integers stay JSON numbers and texts stay JSON strings, so 5 and "5" compare unequal and
        // a value that changed its kind on the way is noticed.
        json prefs = json::object();
        for (const auto& [key, value] : SqliteStore::Read(file)) {
            if (const int32_t* const number = std::get_if<int32_t>(&value)) {
                prefs[key] = *number;
            } else {
                prefs[key] = std::get<std::string>(value);
            }
        }
        return prefs;
    }

    // What a refusal looks like: the given exit status, and one line on standard error that begins
    // with "encore: " and contains `piece`. rfind with position 0 matches only at the start.
    static void ExpectOneLine(const RunResult& result, int status, const std::string& piece)
    {
        EXPECT_EQ(result.status, status) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.rfind("encore: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(piece), std::string::npos) << result.err;
    }

    // Must stay first: members are initialised in the order they are declared, and the paths below
    // are built from it.
    TempDir dir;
    fs::path folder = dir / "game";
    fs::path save = folder / "save.db";
    fs::path backups = folder / "backups";
};

TEST_F(SaveTools, HelpListsTheSaveCommands)
{
    const RunResult help = Encore({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"encore save export [FILE]", "encore save import FILE", "encore save backups",
                                "encore save restore [BACKUP]", "encore save info [--json]"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

// The exports that are compared get the same clock, since the document carries `exportedAt`; with
// differing times the byte comparisons would fail although the games were equal.
TEST_F(SaveTools, ExportImportExportGivesTheSameDocument)
{
    // Two launches from one script: the first game quits and a second starts on the same save.
    ASSERT_EQ(Play(FirstRun(40) + Relaunch(20), "2026-05-01T09:00:00").status, 0);
    const fs::path first = dir / "first.json";
    const RunResult exported =
        Encore({"save", "export", "--save", save.string(), "--clock", "2026-05-02T10:00:00", first.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(Mode(first), 0600u);
    const json document = json::parse(ReadFile(first));
    EXPECT_EQ(document.at("format"), "encore-save");
    EXPECT_EQ(document.at("formatVersion"), 1);
    EXPECT_EQ(document.at("gameVersion"), ENCORE_VERSION);
    EXPECT_EQ(document.at("exportedAt"), "2026-05-02T10:00:00Z");  // TZ=UTC
    json fromDocument = json::object();
    // Turns the list of entries into one object, the shape Prefs returns, so their order plays no
    // part in the comparison.
    for (const json& entry : document.at("keys")) fromDocument[entry.at("key")] = entry.at("value");
    EXPECT_EQ(fromDocument, Prefs(save));

    // Standard output carries the same document.
    const RunResult toOutput =
        Encore({"save", "export", "--save", save.string(), "--clock", "2026-05-02T10:00:00"});
    EXPECT_EQ(toOutput.out, ReadFile(first));

    // Nothing creates this folder beforehand, so the import has to make it.
    const fs::path other = dir / "phone" / "save.db";
    const RunResult imported = Encore({"save", "import", first.string(), "--save", other.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("DORE STAR, level 1"), std::string::npos) << imported.out;
    const fs::path second = dir / "second.json";
    ASSERT_EQ(Encore({"save", "export", "--save", other.string(), "--clock", "2026-05-02T10:00:00",
                      second.string()})
                  .status,
              0);
    EXPECT_EQ(ReadFile(second), ReadFile(first));
    EXPECT_EQ(Prefs(other), Prefs(save));
    EXPECT_FALSE(fs::exists(other.parent_path() / "backups")) << "a new save has nothing to keep";

    // Standard input takes a document too.
    const fs::path third = dir / "tablet" / "save.db";
    ASSERT_EQ(Encore({"save", "import", "-", "--save", third.string()}, ReadFile(first)).status, 0);
    EXPECT_EQ(Prefs(third), Prefs(save));
}

// Exports an early state, plays on, then imports the early state over the later one. The later
// game must turn up in the backup and come back from it.
TEST_F(SaveTools, ImportKeepsTheReplacedGameAsABackup)
{
    ASSERT_EQ(Play(FirstRun(5), "2026-05-01T09:00:00").status, 0);
    const fs::path early = dir / "early.json";
    ASSERT_EQ(Encore({"save", "export", "--save", save.string(), early.string()}).status, 0);
    ASSERT_EQ(Play(Relaunch(60), "2026-05-01T10:00:00").status, 0);
    const json later = Prefs(save);

    const RunResult imported =
        Encore({"save", "import", early.string(), "--save", save.string(), "--clock", "2026-05-01T11:00:00"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const fs::path kept = backups / "save-2026-05-01-110000.db";
    EXPECT_NE(imported.out.find(kept.string()), std::string::npos) << imported.out;
    EXPECT_EQ(Prefs(kept), later);
    // Shows that the import changed the save; otherwise the restore below would prove nothing.
    EXPECT_NE(Prefs(save), later);

    // ... and the backup brings the later game back.
    ASSERT_EQ(Encore({"save", "restore", kept.filename().string(), "--save", save.string(), "--clock",
                      "2026-05-01T12:00:00"})
                  .status,
              0);
    EXPECT_EQ(Prefs(save), later);
}

// One input that `save import` must refuse. `name` is its file name under the inputs folder,
// `reason` a piece its error line must contain.
struct BadFile {
    const char* name;
    std::string bytes;  // empty: no file at all
    const char* reason;
};

// The folders are compared once, after the cases have run, so a case that altered the save shows
// at the end and not under its own trace.
TEST_F(SaveTools, BadFilesAreRefusedInOneLineAndChangeNothing)
{
    ASSERT_EQ(Play(FirstRun(5), "2026-05-01T09:00:00").status, 0);
    // A start on the next day makes the first daily backup, so the snapshot below covers the
    // backups folder too.
    ASSERT_EQ(Play(Relaunch(5), "2026-05-02T09:00:00").status, 0);
    ASSERT_EQ(Names(backups).size(), 1u);

    // Wraps entries in a head that is valid by default, so that the entries are what a row tests.
    // cut.json keeps the first 60 bytes of such a document, which end inside the "gameVersion"
    // key.
    const auto document = [](const std::string& keys, const std::string& head = R"("format": "encore-save",
        "formatVersion": 1, "gameVersion": "0.1.0", "exportedAt": "2026-05-01T09:00:00Z")") {
        return "{" + head + ", \"keys\": [" + keys + "]}";
    };
    // empty.json holds a space because empty `bytes` means no file. 2147483648 is one above the
    // largest int32_t and -2147483649 one below the smallest. 1e30 still fits a double and is
    // refused for its range, while 1e400 exceeds a double (about 1.8e308) and gets another
    // message. In deepvalue.json the document, the key list and the entry make 3 levels, and 64
    // brackets bring them to 67, over the limit of 64.
    const BadFile kBad[] = {
        {"missing.json", "", "No such file"},
        {"empty.json", " ", "not JSON"},
        {"text.json", "Band: DORE STAR\n", "not JSON"},
        {"cut.json", document(R"({"key": "Coins", "kind": "integer", "value": 10})").substr(0, 60),
         "not JSON"},
        {"list.json", "[1, 2]", "not an Encore save"},
        {"other.json", R"({"format": "chess-game", "formatVersion": 1, "keys": []})", "chess-game"},
        {"newer.json", document("", R"("format": "encore-save", "formatVersion": 2, "gameVersion": "9",
            "exportedAt": "")"),
         "format version 2"},
        {"nokeys.json",
         R"({"format": "encore-save", "formatVersion": 1, "gameVersion": "", "exportedAt": ""})",
         "no \"keys\""},
        {"kind.json", document(R"({"key": "Coins", "kind": "float", "value": 10})"), "\"float\""},
        {"mixed.json", document(R"({"key": "Coins", "kind": "integer", "value": "10"})"), "not an integer"},
        {"fraction.json", document(R"({"key": "Coins", "kind": "integer", "value": 10.5})"),
         "not an integer"},
        {"wide.json", document(R"({"key": "TotalCoins", "kind": "integer", "value": 2147483648})"),
         "outside 32 bits"},
        {"low.json", document(R"({"key": "TotalCoins", "kind": "integer", "value": -2147483649})"),
         "outside 32 bits"},
        {"huge.json", document(R"({"key": "TotalCoins", "kind": "integer", "value": 1e30})"),
         "outside 32 bits"},
        {"endless.json", document(R"({"key": "TotalCoins", "kind": "integer", "value": 1e400})"),
         "too large"},
        {"wrongkind.json", document(R"({"key": "TotalCoins", "kind": "text", "value": "lots"})"),
         "\"TotalCoins\" holds text, but the game keeps an integer"},
        {"itemkind.json", document(R"({"key": "Luna VoxIsModelBuyed", "kind": "integer", "value": 1})"),
         "keeps text"},
        {"twice.json",
         document(
             R"({"key": "Coins", "kind": "integer", "value": 1}, {"key": "Coins", "kind": "integer", "value": 2})"),
         "appears twice"},
        {"notutf8.json", document("{\"key\": \"BandName\", \"kind\": \"text\", \"value\": \"\xff\xfe\"}"),
         "UTF-8"},
        {"entry.json", document("42"), "entry 1"},
        // The JSON library reads nesting by recursion: refused before it starts.
        {"deep.json", std::string(80'000, '['), "nested deeper than 64 levels"},
        {"deepvalue.json",
         document(R"({"key": "Coins", "kind": "integer", "value": )" + std::string(64, '[') + "1" +
                  std::string(64, ']') + "}"),
         "nested deeper than 64 levels"},
    };
    const fs::path inputs = dir / "inputs";
    fs::create_directories(inputs);
    fs::create_directories(inputs / "folder.json");
    for (const BadFile& bad : kBad)
        if (!bad.bytes.empty()) WriteFile(inputs / bad.name, bad.bytes);
    const auto before = Snapshot(folder);
    const auto inputsBefore = Snapshot(inputs);

    std::vector<BadFile> cases(std::begin(kBad), std::end(kBad));
    cases.push_back({"folder.json", "", "folder"});
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const fs::path file = inputs / bad.name;
        const RunResult result = Encore({"save", "import", file.string(), "--save", save.string()});
        ExpectOneLine(result, 1, bad.reason);
        EXPECT_NE(result.err.find(file.string()), std::string::npos) << "names the file: " << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(Snapshot(folder), before) << "the save and its backups are as they were";
    EXPECT_EQ(Snapshot(inputs), inputsBefore) << "the input files are as they were";
}

// Status 2 is for a command line that cannot be understood, against status 1 for a file or save
// that is refused.
TEST_F(SaveTools, BadCommandLinesExitWithStatusTwo)
{
    ASSERT_EQ(Play(FirstRun(5), "2026-05-01T09:00:00").status, 0);
    const auto before = Snapshot(folder);
    const std::vector<std::vector<std::string>> kBad = {
        {"save"},
        {"save", "shred"},
        {"save", "import"},
        {"save", "import", "a.json", "b.json", "--save", save.string()},
        {"save", "export", "--save", save.string(), "--clock", "yesterday"},
        {"save", "restore", "--save", save.string(), "--clock", "2026-13-01T00:00:00"},
        {"save", "info", "--save", save.string(), "--yaml"},
        {"save", "backups", "--save"},
        {"save", "info", "--save", ""},
    };
    for (const auto& args : kBad) {
        SCOPED_TRACE(args.back());
        const RunResult result = Encore(args);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(SaveTools, SavesThatCannotBeUsedAreRefusedInOneLine)
{
    ASSERT_EQ(Play(FirstRun(5), "2026-05-01T09:00:00").status, 0);
    // The byte 0xff makes the stored name invalid UTF-8, while the save itself still opens. The
    // space after \xff is needed: a hex escape takes as many hex digits as follow, so without it
    // the B and the a would be swallowed.
    ASSERT_EQ(Play(Relaunch(5) + "pref set BandName str \"\xff Band\"\n", "2026-05-02T09:00:00").status, 0);
    const fs::path document = dir / "good.json";
    WriteFile(document, R"({"format": "encore-save", "formatVersion": 1, "gameVersion": "0.1.0",
                           "exportedAt": "", "keys": [{"key": "TotalCoins", "kind": "integer", "value": 7}]})");
    const auto before = Snapshot(folder);

    // JSON cannot hold a text that is not UTF-8.
    ExpectOneLine(Encore({"save", "export", "--save", save.string(), (dir / "out.json").string()}), 1,
                  "UTF-8");
    EXPECT_FALSE(fs::exists(dir / "out.json"));
    // Exporting over the save itself would lose it.
    ExpectOneLine(Encore({"save", "export", "--save", save.string(), save.string()}), 1, "the save itself");
    ExpectOneLine(Encore({"save", "info", "--save", (dir / "none.db").string()}), 1, "no save here");
    ExpectOneLine(Encore({"save", "restore", "--save", (dir / "none.db").string()}), 1, "no backup opens");
    ExpectOneLine(Encore({"save", "restore", "nothing.db", "--save", save.string()}), 1, "nothing.db");
    EXPECT_FALSE(fs::exists(dir / "none.db"));
    {
        // A game playing on the save holds its lock.
        const auto playing = SqliteStore::Open(save);
        // `playing` lives until the end of this block, so the lock is held while both commands run
        // and released before the final snapshot.
        ExpectOneLine(Encore({"save", "import", document.string(), "--save", save.string()}), 1,
                      "in use by another Encore");
        ExpectOneLine(Encore({"save", "restore", "--save", save.string()}), 1, "in use by another Encore");
    }
    EXPECT_EQ(Snapshot(folder), before);
}

// A backup that an import said it kept stays until three newer ones were
// made, whatever the dates in their names say: a clock that was ahead once
// never makes the next backups look old, and two in one second both stay.
TEST_F(SaveTools, BackupsKeepWhatTheImportsSaidTheyKept)
{
    ASSERT_EQ(Play(FirstRun(5), "2026-05-01T09:00:00").status, 0);
    const fs::path document = dir / "game.json";
    ASSERT_EQ(Encore({"save", "export", "--save", save.string(), document.string()}).status, 0);
    // Imports the same document at the given time and returns the backup path the program printed.
    // It checks with EXPECT, since ASSERT cannot be used where a value is returned; both returns
    // spell out fs::path so the lambda has one return type.
    const auto import = [&](const char* clock) {
        const RunResult run =
            Encore({"save", "import", document.string(), "--save", save.string(), "--clock", clock});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string marker = "The game it replaced is kept as ";
        const size_t at = run.out.find(marker);
        EXPECT_NE(at, std::string::npos) << run.out;
        // EXPECT does not stop, and npos + marker.size() would wrap round to a position that has
        // nothing to do with the marker.
        if (at == std::string::npos) return fs::path();
        const size_t from = at + marker.size();
        return fs::path(run.out.substr(from, run.out.find('\n', from) - from));
    };
    // Made first but with the latest date in its name; an order by name would rank it newest.
    const fs::path ahead = import("2099-01-01T00:00:00");
    const fs::path first = import("2026-05-02T10:00:00");
    const fs::path second = import("2026-05-02T10:00:00");
    EXPECT_EQ(first.filename(), "save-2026-05-02-100000.db");
    EXPECT_EQ(second.filename(), "save-2026-05-02-100000-2.db") << "a second in the same second";
    for (const fs::path& kept : {ahead, first, second}) EXPECT_TRUE(fs::exists(kept)) << kept;

    // The fourth backup: the three made last are kept, so `ahead` goes although its date is the
    // latest.
    const fs::path third = import("2026-05-02T10:00:01");
    EXPECT_FALSE(fs::exists(ahead)) << "three backups were made after it";
    for (const fs::path& kept : {first, second, third}) EXPECT_TRUE(fs::exists(kept)) << kept;
    const std::vector<Backup> listed = ListBackups(save);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.front().file, third) << "the last made first";

    // A game killed while backing up leaves its copy under a temporary name;
    // the next start removes this save's, never another save's.
    const std::vector<std::string> stale = {
        ".save-2026-05-02-100002.db.new-Ab12Cd", ".save-2026-05-02-100002.db.new-Ab12Cd-journal",
        ".save-2026-05-02-100002.db.new-Ab12Cd-wal", ".save-2026-05-02-100002.db.new-Ab12Cd-shm"};
    // -journal, -wal and -shm are the endings SQLite gives the files beside a database, so the
    // copy's companions have to go with it.
    for (const std::string& name : stale) WriteFile(backups / name, std::string(4096, 'x'));
    // Differs from the first stale name only in the save's name, so a cleanup that matched on the
    // `.db.new-` part alone would fail here.
    WriteFile(backups / ".other-2026-05-02-100002.db.new-Ab12Cd", "another save's");
    ASSERT_EQ(Play(Relaunch(1), "2026-05-02T11:00:00").status, 0);
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(backups / name)) << name;
    EXPECT_TRUE(fs::exists(backups / ".other-2026-05-02-100002.db.new-Ab12Cd"));
}

TEST_F(SaveTools, BackupsRotateAcrossDaysAndKeepTheNewestThree)
{
    // The first start has nothing to keep; then one backup a calendar day,
    // whatever the time zone (the clock is local time).
    ASSERT_EQ(Play(FirstRun(5), "2026-05-01T09:00:00").status, 0);
    EXPECT_FALSE(fs::exists(backups));
    // Two starts fall on 2 May, and some days have none. The three days kept at the end are 4 May,
    // 31 May and 1 June.
    const char* const kStarts[] = {"2026-05-01T23:59:00", "2026-05-02T00:01:00", "2026-05-02T18:00:00",
                                   "2026-05-04T07:30:15", "2026-05-31T12:00:00", "2026-06-01T08:00:00"};
    std::vector<int> coinsAtStart;
    for (const char* start : kStarts) {
        // Read before the run, which plays ten seconds more; the backup must hold this earlier
        // total.
        coinsAtStart.push_back(Prefs(save).value("TotalCoins", 0));
        // Kiritimati is 14 hours ahead of UTC. A name built from UTC would turn 08:00 on 1 June
        // into 18:00 on 31 May.
        const RunResult run =
            Encore({"headless", "--save", save.string(), "--scene", kScene, "--clock", start}, Relaunch(10),
                   {{"TZ", "Pacific/Kiritimati"}});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(Names(backups),
              (std::vector<std::string>{"save-2026-05-04-073015.db", "save-2026-05-31-120000.db",
                                        "save-2026-06-01-080000.db"}));
    EXPECT_EQ(Mode(backups), 0700u);
    for (const std::string& name : Names(backups)) EXPECT_EQ(Mode(backups / name), 0600u) << name;
    // Each is the game as it was when that day's first start found it.
    EXPECT_EQ(Prefs(backups / "save-2026-05-04-073015.db").value("TotalCoins", -1), coinsAtStart[3]);
    EXPECT_EQ(Prefs(backups / "save-2026-06-01-080000.db").value("TotalCoins", -1), coinsAtStart[5]);

    const RunResult listed = Encore({"save", "backups", "--save", save.string()});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = listed.OutLines();
    ASSERT_EQ(lines.size(), 3u) << listed.out;
    // The newest comes first. A line begins with the date in words, then the band, level and coins
    // of the game in that backup.
    EXPECT_EQ(lines[0].rfind(
                  "1 June 2026, 08:00  DORE STAR, level 1, " + std::to_string(coinsAtStart[5]) + " coins", 0),
              0u)
        << lines[0];
    EXPECT_NE(lines[2].find("save-2026-05-04-073015.db"), std::string::npos) << lines[2];
    EXPECT_EQ(Encore({"save", "backups", "--save", (dir / "new" / "save.db").string()}).OutLines().size(),
              1u);
}

TEST_F(SaveTools, ADamagedSaveNamesItsBackupAndIsRestoredFromIt)
{
    ASSERT_EQ(Play(FirstRun(5), "2026-05-01T09:00:00").status, 0);
    ASSERT_EQ(Play(Relaunch(30), "2026-05-02T09:00:00").status, 0);
    ASSERT_EQ(Play(Relaunch(30), "2026-05-03T09:00:00").status, 0);
    // A backup holds the game as that day's start found it, so `newest` lacks the 30 seconds
    // played on 3 May.
    const json newest = Prefs(backups / "save-2026-05-03-090000.db");
    const json older = Prefs(backups / "save-2026-05-02-090000.db");
    // A damaged backup is passed over.
    WriteFile(backups / "save-2026-05-04-090000.db", "not a save at all");
    // The false backup written above has the latest date, so a restore that went by name alone
    // would choose it.
    Damage(save);
    const std::string damaged = ReadFile(save);
    const auto before = Snapshot(folder);

    const RunResult refused = Play(Relaunch(1), "2026-05-05T09:00:00");
    ExpectOneLine(refused, 1, "file is damaged");
    EXPECT_NE(refused.err.find("the newest backup that opens is " +
                               (backups / "save-2026-05-03-090000.db").string()),
              std::string::npos)
        << refused.err;
    // The printed command carries --save because this save is not in the default place; the next
    // test expects the short form.
    EXPECT_NE(refused.err.find("encore save restore --save " + save.string()), std::string::npos)
        << refused.err;
    ExpectOneLine(Encore({"save", "info", "--save", save.string()}), 1, "encore save restore --save");
    EXPECT_EQ(Snapshot(folder), before) << "nothing is restored without the command";

    const RunResult restored =
        Encore({"save", "restore", "--save", save.string(), "--clock", "2026-05-05T10:00:00"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    const fs::path aside = folder / "save.db.damaged-2026-05-05-100000";
    EXPECT_NE(restored.out.find(aside.string()), std::string::npos) << restored.out;
    EXPECT_EQ(ReadFile(aside), damaged) << "the damaged save is kept as it was";
    EXPECT_EQ(Prefs(save), newest);
    EXPECT_EQ(Play(Relaunch(1), "2026-05-05T11:00:00").status, 0);

    // A backup named by its file goes back further.
    ASSERT_EQ(Encore({"save", "restore", (backups / "save-2026-05-02-090000.db").string(), "--save",
                      save.string(), "--clock", "2026-05-05T12:00:00"})
                  .status,
              0);
    EXPECT_EQ(Prefs(save), older);
}

TEST_F(SaveTools, ThePlayersOwnSaveIsRestoredWithTheShortCommand)
{
    // RunEncore points XDG_DATA_HOME into the sandbox.
    const fs::path own = dir / "xdg" / "encore" / "save.db";
    ASSERT_EQ(Encore({"headless", "--scene", kScene, "--clock", "2026-05-01T09:00:00"}, FirstRun(5)).status,
              0);
    ASSERT_EQ(Encore({"headless", "--scene", kScene, "--clock", "2026-05-02T09:00:00"}, Relaunch(5)).status,
              0);
    Damage(own);
    const RunResult refused = Encore({"headless", "--scene", kScene}, Relaunch(1));
    // The colon directly before `encore` and the words right after `restore` show that no --save
    // is printed for the default save.
    ExpectOneLine(refused, 1, ": encore save restore puts it in place");
    ASSERT_EQ(Encore({"save", "restore"}).status, 0);
    EXPECT_EQ(Encore({"headless", "--scene", kScene}, Relaunch(1)).status, 0);
}

TEST_F(SaveTools, OnlyASaveFileIsSetAside)
{
    // Something else in the save's place is refused, and stays where it is.
    const fs::path document = dir / "good.json";
    WriteFile(document, R"({"format": "encore-save", "formatVersion": 1, "gameVersion": "0.1.0",
                           "exportedAt": "", "keys": []})");
    fs::create_directories(save);
    ExpectOneLine(Encore({"save", "import", document.string(), "--save", save.string()}), 1,
                  "not a save file");
    EXPECT_TRUE(fs::is_directory(save));
    // /dev/null exists but is a device and not a regular file.
    ExpectOneLine(Encore({"save", "import", document.string(), "--save", "/dev/null"}), 1, "not a save file");
    EXPECT_TRUE(fs::exists("/dev/null"));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"save.db"}));
}

TEST_F(SaveTools, InfoSumsUpTheGame)
{
    // The prefs are set after the game has quit, so play does not change them again. CurrentLevel
    // counts from zero: 6 is shown as level 7. Scene_2 is shown as Arena, and the one rug as 1 of
    // 12 decorations.
    ASSERT_EQ(Play(FirstRun(40) +
                       "pref set TotalCoins int 123456\npref set CurrentLevel int 6\n"
                       "pref set CurrentScene str Scene_2\npref set \"Patchwork RugIsModelBuyed\" str Yes\n",
                   "2026-05-01T09:00:00")
                  .status,
              0);
    const RunResult text = Encore({"save", "info", "--save", save.string()});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "Band: DORE STAR\nLevel: 7\nCoins: 123456\nFans: 2\nBand members: 1 of 5\nInstruments: 0 of 5\n"
              "Decorations: 1 of 12\nVenue: Arena\nLast played: 1 May 2026, 09:00\n");
    // --save before `save` names the save too.
    EXPECT_EQ(Encore({"--save", save.string(), "save", "info"}).out, text.out);
    const RunResult asJson = Encore({"save", "info", "--json", "--save", save.string()});
    ASSERT_EQ(asJson.status, 0) << asJson.err;
    // Both sides are parsed, so spacing and key order do not matter. Unlike the text form, the
    // time here includes the seconds.
    EXPECT_EQ(json::parse(asJson.out),
              json::parse(R"({"band": "DORE STAR", "level": 7, "coins": 123456, "fans": 2,
                              "members": {"owned": 1, "of": 5}, "instruments": {"owned": 0, "of": 5},
                              "decorations": {"owned": 1, "of": 12}, "venue": "Arena",
                              "lastPlayed": "2026-05-01T09:00:41"})"));
}

TEST_F(SaveTools, SettingsWindowExportsAndADroppedSaveRestartsTheGame)
{
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Papers");
    // Names a documents folder other than the usual Documents, so the export must read this
    // setting to land in Papers.
    WriteFile(home / ".config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // Nine commands print a line, and the checks use them by position: 0 is the export note; 1 and
    // 2 the offer and its Confirm button; 3 and 4 the coins and the window after confirming; 5 and
    // 6 the text and button after the missing file; 7 and 8 the window and coins after Cancel. A
    // new get in the middle shifts the later numbers. Coins are set to 5000 after the export to
    // tell the running game from the exported one.
    const std::string script =
        FirstRun(10) +
        "start\npress /Canvas/HudTop/SettingsButton\npress /Canvas/SettingsWindow/Panel/Export\n"
        "get SaveTransfer.textNote\n"
        "pref set TotalCoins int 5000\n"
        "drop " +
        (home / "Papers" / "encore-save-2026-05-01.json").string() +
        "\n"
        "get SaveTransfer.textImport\nget /Canvas/ImportWindow/Panel/Confirm\n"
        "press /Canvas/ImportWindow/Panel/Confirm\n"
        "advance 1\npref get TotalCoins\nget /Canvas/ImportWindow\n"
        "drop " +
        (dir / "nothing.json").string() +
        "\n"
        "get SaveTransfer.textImport\nget /Canvas/ImportWindow/Panel/Confirm\n"
        "press /Canvas/ImportWindow/Panel/Cancel\nget /Canvas/ImportWindow\npref get TotalCoins\n";
    const RunResult run = Play(script, "2026-05-01T09:00:00");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 9u) << run.out;

    const fs::path exported = home / "Papers" / "encore-save-2026-05-01.json";
    EXPECT_EQ(json::parse(lines[0]).at("value").at("text"), "Saved to ~/Papers/encore-save-2026-05-01.json");
    ASSERT_TRUE(fs::exists(exported));
    const json document = json::parse(ReadFile(exported));
    // Called at once, so the result can be const. -1 means the key was not found and fails the
    // ASSERT_GT below.
    const int exportedCoins = [&] {
        for (const json& entry : document.at("keys"))
            if (entry.at("key") == "TotalCoins") return entry.at("value").get<int>();
        return -1;
    }();
    ASSERT_GT(exportedCoins, 0);

    const std::string offer = json::parse(lines[1]).at("value").at("text");
    EXPECT_NE(offer.find("Play DORE STAR, level 1, " + std::to_string(exportedCoins) + " coins"),
              std::string::npos)
        << offer;
    EXPECT_TRUE(json::parse(lines[2]).at("value").at("activeInHierarchy"));
    // The restart begins a new run on the imported game; its first second adds its income.
    const int afterImport = json::parse(lines[3]).at("value");
    EXPECT_GE(afterImport, exportedCoins);
    EXPECT_LT(afterImport, 5000);
    EXPECT_FALSE(json::parse(lines[4]).at("value").at("active"));

    // A file that cannot be played is said so, with nothing to confirm.
    const std::string refusal = json::parse(lines[5]).at("value").at("text");
    EXPECT_NE(refusal.find("cannot be played"), std::string::npos) << refusal;
    EXPECT_FALSE(json::parse(lines[6]).at("value").at("activeInHierarchy"));
    EXPECT_FALSE(json::parse(lines[7]).at("value").at("active"));
    // No time is advanced between the two readings, so the totals must be equal.
    EXPECT_EQ(json::parse(lines[8]).at("value"), afterImport);

    // The game the import replaced is kept.
    bool keptTheReplacedGame = false;
    // Searches by content, as the backup's name is not fixed here. No time passes between setting
    // 5000 and confirming the import, so the total is exact.
    for (const std::string& name : Names(backups))
        keptTheReplacedGame = keptTheReplacedGame || Prefs(backups / name).value("TotalCoins", 0) == 5000;
    EXPECT_TRUE(keptTheReplacedGame);
}

}  // namespace
}  // namespace encore

/*
 * Plays the game from text commands on a virtual clock. HeadlessDriver::Line counts and tokenizes
 * a line, and Driver::Execute looks its first word up in a table of handlers, which act on the
 * session, the save or the clock. After the handler, a confirmed import restarts the run and
 * writes are committed if the options ask for it. Bad input travels as exceptions, which Failure
 * turns into a message and an exit status. Wall time is worked out from anchor_ and the frames of
 * the current run, so handlers that end a run must read it before dropping stepper_.
 */
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Environment.h"
#include "app/GameComponents.h"
#include "app/HeadlessDriver.h"
#include "app/SaveTransfer.h"
#include "platform/base/Quoted.h"
#include "platform/draw/PointerControls.h"
#include "platform/draw/SceneLayout.h"
#include "platform/draw/Widgets.h"
#include "platform/load/FieldPath.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameSession.h"

namespace encore {

// The command words here are repeated in the table in Driver::Execute and nothing ties the two
// together, so a new command needs an entry in both.
const std::string_view kHeadlessHelp =
    R"(Runs the game with no window on a virtual clock. Commands come from the
script (or standard input), one per line; blank lines and lines starting
with # are skipped; a token with spaces is written in double quotes.
Each query prints one JSON object on one line to standard output.

  start                      begin a run: load the scene, then the creation
                             and before-first-frame steps
  quit                       the quit steps, then the run ends with every
                             write committed; a later start is a relaunch
  advance SECONDS            run round(SECONDS x fps) frames (frames in which
                             nothing can happen are passed over in one go,
                             with the same outcome; --frame-by-frame runs
                             each on its own)
  tap [X Y]                  the primary pointer goes down in the next frame;
                             with a canvas point (pixels from the top left),
                             it also clicks what it lands on there, as a quick
                             tap would
  call Class.Operation [ARG] run a controller's operation; ARG is an integer,
                             a string, or the field path of a label or toggle
  press PATH                 press the button at PATH
  toggle PATH on|off         set a toggle
  text PATH TEXT             set a label's text
  get PATH                   print {"path": PATH, "value": V}
  pref set KEY int N         write the save between frames (committed at once)
  pref set KEY str TEXT
  pref get KEY               print {"key": KEY, "value": V}, V null when absent
  pref has KEY               print {"key": KEY, "has": B}
  pref dump                  print {"prefs": {KEY: V, ...}}
  clock +MINUTES             move the wall clock only (fractions allowed)
  clock -MINUTES
  events                     print {"events": [...]}, what was recorded since
                             the last events (the latest 10,000; with
                             "dropped": N when older ones were dropped)
  shot FILE [WIDTHxHEIGHT]   draw the current frame as the window would and
                             write it to a PNG file; the size defaults to the
                             scene's canvas (720x1280 unless it says otherwise)
  drop FILE                  a file dropped onto the window (a saved game to
                             import); a confirmed import restarts the run on it

PATH is Class.field, then .member or [i] (GameManager.gameplay.textLevelNumber,
ShopModels.buyButton[2]), or a scene object path (/Name/Name).

The pref and clock commands work before, between and during runs; the others
need a run. The end of the input with a run still going commits the save but
skips the quit steps, as when the game is killed after its last frame.
A bad command stops the script: one line on standard error with the line
number, exit status 2. A save or a shot that cannot be written stops it too,
with exit status 1.
)";

namespace {

using Tokens = std::vector<std::string>;

// Splits a line at spaces; a double-quoted token may hold spaces, and \" and
// \\ inside quotes stand for a quote and a backslash.
Tokens Tokenize(std::string_view line)
{
    // A line of blanks gives no tokens at all, while a pair of quotes with nothing between them
    // gives one empty token. Callers that read the first token must rule out the blank line
    // themselves.
    Tokens tokens;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return tokens;
        std::string token;
        // Quotes are special only at the start of a token; in ab"c the quote is an ordinary
        // character.
        if (line[i] == '"') {
            ++i;
            while (true) {
                if (i == line.size()) throw CommandError("unterminated quoted token");
                const char c = line[i++];
                if (c == '"') break;
                // A backslash before any other character is kept as it is, so "art\new" needs no
                // doubling.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    token += line[i++];
                } else {
                    token += c;
                }
            }
            // Refuses "a"b, which could otherwise be read as one token or as two.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t')
                throw CommandError("a quoted token must be followed by a space");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') token += line[i++];
        }
        tokens.push_back(std::move(token));
    }
}

int32_t ParseInt(std::string_view text, std::string_view what)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no spaces and takes no plus sign, and the end check refuses trailing text,
    // so "+5", " 5" and "5x" all fail. 2147483648 fails as out of range.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw CommandError(fmt::format("{} must be a 32-bit integer, not {}", what, Quoted(text)));
    return value;
}

// A decimal number (not every standard library reads floating point with
// from_chars): no sign but a minus, no spaces, no hexadecimal.
double ParseNumber(std::string_view text, std::string_view what)
{
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const bool plain =
        !copy.empty() && copy.front() != '+' && copy.find_first_of(" \t\n\r\f\vxXpP") == std::string::npos;
    const double value = plain ? std::strtod(copy.c_str(), &end) : 0.0;
    // "inf" and "nan" get past the character test and are caught by isfinite, as is 1e400, which
    // overflows to infinity. Text left over after the number, as in "5s", shows in the end
    // pointer.
    if (!plain || end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0)
        throw CommandError(fmt::format("{} must be a number of at least 0, not {}", what, Quoted(text)));
    return value;
}

// The count leaves out the command word but includes any word after it: "pref set KEY int N" has
// 4.
void ExpectArgs(const Tokens& tokens, size_t count, std::string_view usage)
{
    if (tokens.size() != count + 1) throw CommandError(fmt::format("usage: {}", usage));
}

std::string PrefJson(const PrefValue& value)
{
    // Numbers go out bare and text in quotes, so 5 and "5" stay distinguishable in the answer.
    if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
    return Quoted(std::get<std::string>(value));
}

// The answers of the read-only words, for the driver and for queries.
std::string GetAnswer(const Engine& engine, const std::string& path)
{
    // The rendered value is put in without quoting, since it is JSON already; only the path is
    // quoted here.
    const std::string value = RenderPath(engine, path);
    return fmt::format(R"({{"path":{},"value":{}}})", Quoted(path), value);
}

std::string PrefGetAnswer(const SaveStore& store, const std::string& key)
{
    const auto& entries = store.Entries();
    const auto found = entries.find(key);
    // An absent key prints null, which keeps it apart from a stored 0 or empty text.
    return fmt::format(R"({{"key":{},"value":{}}})", Quoted(key),
                       found == entries.end() ? "null" : PrefJson(found->second));
}

std::string PrefHasAnswer(const SaveStore& store, const std::string& key)
{
    return fmt::format(R"({{"key":{},"has":{}}})", Quoted(key), store.HasKey(key));
}

std::string PrefDumpAnswer(const SaveStore& store)
{
    std::string entries;
    for (const auto& [key, value] : store.Entries()) {
        if (!entries.empty()) entries += ',';
        entries += Quoted(key) + ':' + PrefJson(value);
    }
    // Doubled braces print as one, so the run of five closes the placeholder and then the two
    // objects: {"prefs":{"a":1,"b":"x"}}.
    return fmt::format(R"({{"prefs":{{{}}}}})", entries);
}

// A wall clock counts nanoseconds in 64 bits (about 1678 to 2262); the driver
// keeps it well inside, so that long runs and moves cannot overflow it.
constexpr double kClockLimitSeconds = 8e9;  // about 1716 to 2223

bool InClockRange(double secondsSinceEpoch)
{
    return std::abs(secondsSinceEpoch) <= kClockLimitSeconds;
}

// The driver's state: the services live as long as the driver, the engine
// as long as one run.
class Driver {
public:
    // The members are built in the order they are declared, and some need an earlier one: haptics_
    // takes the event log of session_, and anchor_ the time of clock_. The scene loader reads
    // factory_, which comes after session_, so it must not be called while the session is being
    // constructed. The options, store and stream are kept by reference and must outlive the
    // driver.
    Driver(const HeadlessOptions& options, SaveStore& store, std::ostream& out, ShotTaker shot,
           SaveReplacer replaceSave)
        : options_(options),
          store_(store),
          out_(out),
          shot_(std::move(shot)),
          replaceSave_(std::move(replaceSave)),
          clock_(options.clock.value_or(std::chrono::system_clock::now())),
          session_({options.seed, options.verbose, options.platform,
                    std::filesystem::absolute(options.save).parent_path()},
                   [this] { return LoadSceneFile(options_.scene, factory_); }),
          haptics_(session_.services().events),
          factory_(options.factory != nullptr ? *options.factory : GameFactory()),
          anchor_(clock_.Now())
    {
        session_.UseStore(store);
        session_.Connect(clock_, audio_, haptics_);
    }
    // A run still going ends before the parts it plays on.
    ~Driver()
    {
        // factory_, audio_ and haptics_ are declared after session_ and so are destroyed before
        // it. The run has to be over by then.
        stepper_.reset();
        session_.Abandon();
    }
    // The scene loader and the frame callback both capture this, so a copy would have them act on
    // the other driver.
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Runs one command and then what may follow from it. The tokens must not be empty, which Line
    // ensures by skipping blank lines. A command that throws gets neither the import check nor the
    // commit.
    void Execute(const Tokens& tokens)
    {
        using Command = void (Driver::*)(const Tokens&);
        static const std::map<std::string, Command, std::less<>> kCommands = {
            {"start", &Driver::Start},      {"quit", &Driver::QuitRun},    {"advance", &Driver::Advance},
            {"tap", &Driver::Tap},          {"call", &Driver::CallOp},     {"press", &Driver::Press},
            {"toggle", &Driver::SetToggle}, {"text", &Driver::SetText},    {"get", &Driver::Get},
            {"pref", &Driver::Pref},        {"clock", &Driver::MoveClock}, {"events", &Driver::Events},
            {"shot", &Driver::Shot},        {"drop", &Driver::Drop},
        };
        const auto found = kCommands.find(tokens.front());
        if (found == kCommands.end())
            throw CommandError(fmt::format("unknown command {}", Quoted(tokens.front())));
        (this->*found->second)(tokens);
        // Checked after each command that succeeds, since a press, a call, a tap or an advance may
        // be what confirms the import. It comes before the commit, so that the new run's first
        // writes are included.
        RestartOnImport();
        // However long the command ran, a killed driver leaves its last frame.
        if (options_.commitEachCommand) store_.CommitNow();
    }

    // The running scene, or null between runs.
    const Engine* engine() const { return session_.running() ? &session_.engine() : nullptr; }

    // A process killed after its last frame: its writes are on disk, its
    // quit steps never ran.
    void EndOfInput()
    {
        if (!session_.running()) return;
        store_.CommitNow();
        stepper_.reset();
        session_.Abandon();
    }

private:
    // --- runs

    void Start(const Tokens& tokens)
    {
        ExpectArgs(tokens, 0, "start");
        if (session_.running()) throw CommandError("a run is already going (quit it first)");
        BeginRun();
    }

    // The clock is set first, so that the creation steps inside Begin already see this run's
    // starting time. After a quit, anchor_ is the time at which that run ended, and a relaunch
    // carries on from there.
    void BeginRun()
    {
        clock_.Set(anchor_);
        session_.Begin();
        StartStepper();
    }

    // This run's frames, on the wall clock counted from its start.
    void StartStepper()
    {
        // A new stepper counts from frame 0, so anchor_ must hold the wall time of that frame.
        stepper_.emplace(session_.engine(), FrameRate{options_.fps}, options_.stepping);
        stepper_->onFrame = [this](int64_t frame) { clock_.Set(WallAt(frame)); };
    }

    // A confirmed import: the run quits, the save takes the imported game (the
    // old one kept as a backup) and a new run begins on it, as the window does.
    void RestartOnImport()
    {
        if (!session_.running()) return;
        const std::optional<SaveDocument> imported = TakeConfirmedImport(session_.engine());
        if (!imported) return;
        // Read while stepper_ still exists; without it WallNow would give the start of the run
        // instead of its current time.
        const WallTime now = WallNow();
        stepper_.reset();
        try {
            // The callback moves anchor_ before it replaces the save, so the replacement and the
            // new run share the same moment. A driver given no SaveReplacer refuses here with a
            // CommandError.
            session_.Restart([&] {
                anchor_ = now;
                clock_.Set(anchor_);
                if (!replaceSave_) throw CommandError("a save cannot be imported here");
                replaceSave_(imported->entries, anchor_);
            });
        } catch (...) {
            // If the session still has a run after the failure, it gets a stepper again, since
            // handlers use stepper_ without checking whenever a run is going.
            if (session_.running()) StartStepper();
            throw;
        }
        StartStepper();
    }

    // Ends the run and keeps its final time for the next one. After 120 frames at 60 fps, anchor_
    // moves on by 2 seconds. clock_ is not set here, so the quit steps see the time of the last
    // frame.
    void QuitRun(const Tokens& tokens)
    {
        ExpectArgs(tokens, 0, "quit");
        RunningEngine("quit");
        const WallTime now = WallNow();
        stepper_.reset();
        session_.Quit();
        anchor_ = now;
    }

    void Advance(const Tokens& tokens)
    {
        ExpectArgs(tokens, 1, "advance SECONDS");
        const double seconds = ParseNumber(tokens[1], "SECONDS");
        // Rounds to the nearest frame: at 60 fps, 0.5 seconds gives 30 frames, 0.01 gives 1 (from
        // 0.6) and 0.008 gives none (from 0.48).
        const double count = std::round(seconds * options_.fps);
        // Compared as a double, before the cast to an integer, so a product that went to infinity
        // is refused as well.
        if (count > kMaxFrames) throw CommandError(fmt::format("{} seconds is too long", tokens[1]));
        RunningEngine("advance");
        stepper_->Advance(static_cast<int64_t>(count));
    }

    // With a point, the pointer also goes down and up there between frames,
    // as a quick tap in the window: what it lands on is clicked, unless a
    // window opening there ignores it.
    void Tap(const Tokens& tokens)
    {
        if (tokens.size() != 1 && tokens.size() != 3) throw CommandError("usage: tap [X Y]");
        Engine& engine = RunningEngine("tap");
        if (tokens.size() == 3) {
            const auto x = static_cast<float>(ParseNumber(tokens[1], "X"));
            const auto y = static_cast<float>(ParseNumber(tokens[2], "Y"));
            // Lives for this one tap: the press and release happen at the same point with no frame
            // between them.
            PointerControls controls(engine.root());
            controls.Press(x, y);
            controls.Release(x, y);
            CommitWrites();
        }
        // Happens with or without a point, and takes effect in the next frame that is advanced.
        stepper_->PressPointer();
    }

    // --- controls

    void CallOp(const Tokens& tokens)
    {
        // Splits the name, finds the controller and its operation, converts the argument to the
        // kind the operation declares and makes the call. Each step has its own error, so that a
        // script's author can tell a misspelt class from a misspelt operation.
        if (tokens.size() < 2 || tokens.size() > 3) throw CommandError("usage: call Class.Operation [ARG]");
        Engine& engine = RunningEngine("call");
        const std::string_view name = tokens[1];
        // Splits at the first dot: "Shop.Buy" gives Shop and Buy. A dot at either end would leave
        // one of the names empty and is refused.
        const size_t dot = name.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
            throw CommandError(fmt::format("{} is not Class.Operation", Quoted(name)));
        const std::string_view type = name.substr(0, dot);
        const std::string_view operationName = name.substr(dot + 1);
        Component* const controller = engine.FindController(type);
        if (controller == nullptr)
            throw CommandError(fmt::format("the scene has no controller {}", Quoted(type)));
        const Operation* const operation = engine.OperationsOf(*controller).Find(operationName);
        if (operation == nullptr)
            throw CommandError(fmt::format("{} has no operation {}", Quoted(type), Quoted(operationName)));
        // A missing argument is not the same as an empty one: a third token of "" is passed on as
        // empty text.
        const std::optional<std::string> arg =
            tokens.size() == 3 ? std::optional<std::string>(tokens[2]) : std::nullopt;
        const OperationArg value = OperationArgument(engine, *operation, name, arg);
        if (!engine.Call(*controller, operationName, value))
            throw CommandError(fmt::format("{} cannot be called with that argument", Quoted(name)));
        CommitWrites();
    }

    // Turns the text of the argument into the type the operation takes. Labels and toggles are
    // passed as pointers to the objects in the running scene, so the value is good only for a call
    // made during this run.
    OperationArg OperationArgument(const Engine& engine, const Operation& operation, std::string_view name,
                                   const std::optional<std::string>& arg) const
    {
        // Throws when there is no argument, which is what makes each *arg below valid.
        const auto need = [&](std::string_view kind) {
            if (!arg) throw CommandError(fmt::format("{} takes {}", Quoted(name), kind));
        };
        switch (operation.arg) {
            case ArgKind::None:
                if (arg) throw CommandError(fmt::format("{} takes no argument", Quoted(name)));
                return std::monostate{};
            case ArgKind::Int:
                need("an integer");
                return ParseInt(*arg, "the argument");
            case ArgKind::Text:
                need("a string");
                return *arg;
            case ArgKind::Label:
                need("the path of a label");
                return &ResolveAs<Label>(engine, *arg);
            case ArgKind::Toggle:
                need("the path of a toggle");
                return &ResolveAs<Toggle>(engine, *arg);
        }
        // Reached only by a kind that has no case above; a new ArgKind needs one there.
        throw CommandError("unsupported argument kind");
    }

    void Press(const Tokens& tokens)
    {
        ExpectArgs(tokens, 1, "press PATH");
        const Engine& engine = RunningEngine("press");
        ResolveAs<Button>(engine, tokens[1]).Press();
        CommitWrites();
    }

    void SetToggle(const Tokens& tokens)
    {
        ExpectArgs(tokens, 2, "toggle PATH on|off");
        const Engine& engine = RunningEngine("toggle");
        if (tokens[2] != "on" && tokens[2] != "off")
            throw CommandError(fmt::format("a toggle is set on or off, not {}", Quoted(tokens[2])));
        ResolveAs<Toggle>(engine, tokens[1]).SetIsOn(tokens[2] == "on");
        // The toggle was set directly, not through an engine call, so the engine is told that the
        // scene changed between frames.
        session_.engine().NoteOutsideEdit();
        CommitWrites();
    }

    void SetText(const Tokens& tokens)
    {
        ExpectArgs(tokens, 2, "text PATH TEXT");
        const Engine& engine = RunningEngine("text");
        ResolveAs<Label>(engine, tokens[1]).text = tokens[2];
        // The label's text was assigned directly, so the engine is told here as well.
        session_.engine().NoteOutsideEdit();
        CommitWrites();
    }

    // --- queries

    void Get(const Tokens& tokens)
    {
        ExpectArgs(tokens, 1, "get PATH");
        Print(GetAnswer(RunningEngine("get"), tokens[1]));
    }

    // Reads or changes the save itself, not the scene, so it works without a run. The counts given
    // to ExpectArgs include the word after pref.
    void Pref(const Tokens& tokens)
    {
        if (tokens.size() < 2) throw CommandError("usage: pref set|get|has|dump ...");
        const std::string& word = tokens[1];
        if (word == "set") {
            ExpectArgs(tokens, 4, "pref set KEY int N | pref set KEY str TEXT");
            const std::string& key = tokens[2];
            if (tokens[3] == "int") {
                store_.SetInt(key, ParseInt(tokens[4], "N"));
            } else if (tokens[3] == "str") {
                store_.SetString(key, tokens[4]);
            } else {
                throw CommandError(fmt::format("a pref is int or str, not {}", Quoted(tokens[3])));
            }
            // Between runs there is no engine to tell.
            if (session_.running()) session_.engine().NoteOutsideEdit();
            CommitWrites();
        } else if (word == "get") {
            ExpectArgs(tokens, 2, "pref get KEY");
            Print(PrefGetAnswer(store_, tokens[2]));
        } else if (word == "has") {
            ExpectArgs(tokens, 2, "pref has KEY");
            Print(PrefHasAnswer(store_, tokens[2]));
        } else if (word == "dump") {
            ExpectArgs(tokens, 1, "pref dump");
            Print(PrefDumpAnswer(store_));
        } else {
            throw CommandError(fmt::format("unknown pref command {}", Quoted(word)));
        }
    }

    // Moves anchor_ alone, so the frame count and game time stay as they are while the wall clock
    // jumps. Between runs, the shifted anchor_ is where the next start begins.
    void MoveClock(const Tokens& tokens)
    {
        ExpectArgs(tokens, 1, "clock +MINUTES | clock -MINUTES");
        const std::string_view move = tokens[1];
        if (move.empty() || (move.front() != '+' && move.front() != '-'))
            throw CommandError(fmt::format("the clock moves by +MINUTES or -MINUTES, not {}", Quoted(move)));
        // The sign is cut off first and the rest must be at least 0, so "+-5" is refused.
        // Fractions work: +0.5 is 30 seconds.
        const double minutes = ParseNumber(move.substr(1), "MINUTES");
        // Worked out in floating-point seconds, so that a move too far is refused before it is
        // converted to the clock's integer ticks.
        const double target = std::chrono::duration<double>(anchor_.time_since_epoch()).count() +
                              (move.front() == '+' ? minutes : -minutes) * 60;
        if (minutes > kMaxClockMinutes || !InClockRange(target))
            throw CommandError(fmt::format("{} minutes is too far", move.substr(1)));
        const auto shift = std::chrono::duration_cast<WallTime::duration>(
            std::chrono::duration<double, std::ratio<60>>(minutes));
        anchor_ += move.front() == '+' ? shift : -shift;
        clock_.Set(WallNow());
    }

    void Events(const Tokens& tokens)
    {
        ExpectArgs(tokens, 0, "events");
        // Read before Take, so that the count belongs to the same batch as the entries printed
        // with it.
        const uint64_t dropped = session_.services().events.dropped();
        std::string entries;
        // Entries are JSON already and are joined as they are.
        for (const std::string& entry : session_.services().events.Take()) {
            if (!entries.empty()) entries += ',';
            entries += entry;
        }
        if (dropped == 0) {
            Print(fmt::format(R"({{"events":[{}]}})", entries));
        } else {
            Print(fmt::format(R"({{"events":[{}],"dropped":{}}})", entries, dropped));
        }
    }

    void Drop(const Tokens& tokens)
    {
        ExpectArgs(tokens, 1, "drop FILE");
        Engine& engine = RunningEngine("drop");
        // Only offers the file to the game. The save is replaced by RestartOnImport, once the
        // import has been confirmed by this or a later command.
        OfferDroppedFile(engine, tokens[1]);
        CommitWrites();
    }

    // --- pictures

    void Shot(const Tokens& tokens)
    {
        if (tokens.size() < 2 || tokens.size() > 3) throw CommandError("usage: shot FILE [WIDTHxHEIGHT]");
        const Engine& engine = RunningEngine("shot");
        const std::filesystem::path file = tokens[1];
        if (file.empty()) throw CommandError("shot needs a file name");
        // The size is settled before anything is drawn, so a malformed one leaves no picture
        // behind.
        const ShotSize size = tokens.size() == 3 ? ParseShotSize(tokens[2]) : CanvasShotSize(engine.root());
        if (!shot_) throw CommandError("shot draws no pictures here");
        shot_(engine.root(), size.w, size.h, file, stepper_->time());
    }

    struct ShotSize {
        int w = 0, h = 0;
    };

    // Reads "640x360" as 640 and 360. Everything after the first x belongs to the height, so
    // "640x360x2" fails on its leftover text.
    static ShotSize ParseShotSize(std::string_view text)
    {
        const auto bad = [&] {
            return CommandError(
                fmt::format("a size is WIDTHxHEIGHT, each 1 to {}, not {}", kLargestShot, Quoted(text)));
        };
        const size_t x = text.find('x');
        if (x == std::string_view::npos) throw bad();
        ShotSize size;
        // Each part is paired with the field it fills, so width and height go through the same
        // checks.
        for (auto [part, value] :
             {std::pair{text.substr(0, x), &size.w}, std::pair{text.substr(x + 1), &size.h}}) {
            const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *value);
            if (part.empty() || error != std::errc() || end != part.data() + part.size() || *value < 1 ||
                *value > kLargestShot)
                throw bad();
        }
        return size;
    }

    // The canvas at one picture pixel per canvas pixel; a canvas too large
    // for that is shrunk to fit, its shape kept.
    static ShotSize CanvasShotSize(const GameObject& root)
    {
        const SceneLayout layout = LayOut(root);
        // An infinite width would make the shrink factor 0, and infinity times 0 is not a number;
        // the cap prevents that.
        const float w = std::min(layout.canvasWidth, kLargestCanvas);
        const float h = std::min(layout.canvasHeight, kLargestCanvas);
        // One factor for both sides keeps the shape: 8192 by 4096 shrinks by 0.5 to 4096 by 2048.
        // The 1.0 keeps small canvases from being enlarged.
        const float shrink = std::min({1.0f, kLargestShot / w, kLargestShot / h});
        // A very thin canvas could round to 0 on its short side, as 10000 by 1 does with a factor
        // of 0.4096, so each side is at least 1.
        return {std::max(1, static_cast<int>(std::lround(w * shrink))),
                std::max(1, static_cast<int>(std::lround(h * shrink)))};
    }

    // --- helpers

    Engine& RunningEngine(std::string_view command) const
    {
        // Handlers call this before they touch the engine or stepper_, which is empty between
        // runs.
        if (!session_.running()) throw CommandError(fmt::format("{} needs a run: start one first", command));
        return session_.engine();
    }

    // The wall clock moves with game time, counted from the frames of this run
    // so that it never drifts from it.
    WallTime WallNow() const { return WallAt(stepper_ ? stepper_->frames() : 0); }
    // Multiplying before dividing keeps the rounding from adding up: at 60 fps, frame 1 is
    // 16,666,666 ns and frame 3 exactly 50,000,000, where three rounded steps would give
    // 49,999,998.
    WallTime WallAt(int64_t frames) const
    {
        const int64_t nanoseconds = frames * int64_t{1'000'000'000} / options_.fps;
        return anchor_ +
               std::chrono::duration_cast<WallTime::duration>(std::chrono::nanoseconds(nanoseconds));
    }

    // With commitEachCommand the write is forced out now; otherwise the store's own pacing
    // decides.
    void CommitWrites()
    {
        if (options_.commitEachCommand) {
            store_.CommitNow();
        } else {
            store_.Commit();  // when the batch is due
        }
    }

    // Flushed line by line, so that a program that sends commands through a pipe gets each answer
    // before it sends the next.
    void Print(const std::string& line) { out_ << line << '\n' << std::flush; }

    // Well under 2 to the power 53, so a double holds each frame count up to it exactly.
    static constexpr double kMaxFrames = 1e12;
    static constexpr int kLargestShot = 4096;      // pixels a side
    static constexpr float kLargestCanvas = 1e9f;  // keeps an endless canvas finite
    static constexpr double kMaxClockMinutes = 1e9;

    const HeadlessOptions& options_;
    SaveStore& store_;
    std::ostream& out_;
    ShotTaker shot_;
    SaveReplacer replaceSave_;
    ManualClock clock_;
    GameSession session_;
    RecordedHaptics haptics_;
    SilentAudio audio_;
    ComponentFactory factory_;
    // Has a value while a run is going. It is made for that run's engine, so it is dropped before
    // the run ends.
    std::optional<FrameStepper> stepper_;  // this run's frames
    WallTime anchor_;                      // the wall clock at this run's game time 0
};

// Uses the same blanks as Tokenize, so a line that passes has at least one token. A # counts only
// as the first character that is not blank.
bool IsSkipped(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

// Gives Driver, which is local to this file, a name that the HeadlessDriver class can declare and
// point to.
class HeadlessDriver::Commands : public Driver {
public:
    using Driver::Driver;
};

HeadlessDriver::HeadlessDriver(const HeadlessOptions& options, SaveStore& store, std::ostream& out,
                               ShotTaker shot, SaveReplacer replaceSave)
    : driver_(std::make_unique<Commands>(options, store, out, std::move(shot), std::move(replaceSave)))
{
}

// Defined here because deleting through the unique_ptr needs the complete Commands type.
HeadlessDriver::~HeadlessDriver() = default;

void HeadlessDriver::Line(std::string line)
{
    // Counted before skipping, so that error messages match the line numbers of the script, with
    // its comments and blank lines.
    ++lineNumber_;
    // Scripts with Windows line ends would otherwise carry the return character into their last
    // token, and "quit" would be an unknown command.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsSkipped(line)) return;
    driver_->Execute(Tokenize(line));
}

void HeadlessDriver::EndOfInput()
{
    driver_->EndOfInput();
}

const Engine* HeadlessDriver::engine() const
{
    return driver_->engine();
}

// Must be called from inside a catch block: it rethrows the exception being handled to sort it by
// type, and a bare throw with none terminates the process. The specific handlers come before
// std::exception, which would otherwise take them all. An exception of some other type passes
// through to the caller.
int HeadlessDriver::Failure(std::string& message) const
{
    try {
        throw;
    } catch (const CommandError& error) {
        message = fmt::format("encore: line {}: {}", lineNumber_, error.what());
        // Status 2 is for mistakes in the script, a bad command or a bad path; other failures give
        // 1.
        return 2;
    } catch (const PathError& error) {
        message = fmt::format("encore: line {}: {}", lineNumber_, error.what());
        return 2;
    } catch (const SceneError& error) {
        // No line number, since the fault lies in the scene file and not in the command that
        // loaded it.
        message = fmt::format("encore: {}", error.what());
        return 1;
    } catch (const std::exception& error) {
        message = fmt::format("encore: line {}: {}", lineNumber_, error.what());
        return 1;
    }
}

// Answers the read-only commands for a caller that has an engine and a store but no driver, in the
// same format as the script's. The token count is tested first in each condition, so a short or
// blank line reaches the final error without reading past the end.
std::string QueryAnswer(const Engine& engine, const SaveStore& store, std::string_view line)
{
    const Tokens tokens = Tokenize(line);
    if (tokens.size() == 2 && tokens[0] == "get") return GetAnswer(engine, tokens[1]);
    if (tokens.size() == 3 && tokens[0] == "pref" && tokens[1] == "get")
        return PrefGetAnswer(store, tokens[2]);
    if (tokens.size() == 3 && tokens[0] == "pref" && tokens[1] == "has")
        return PrefHasAnswer(store, tokens[2]);
    if (tokens.size() == 2 && tokens[0] == "pref" && tokens[1] == "dump") return PrefDumpAnswer(store);
    throw CommandError("a query is get PATH, pref get KEY, pref has KEY or pref dump");
}

// Checks a starting time given in the options; with none given there is nothing to check. Driver's
// constructor takes the time as it is and only MoveClock tests later moves, so a caller should ask
// this first.
bool ClockInRange(const HeadlessOptions& options)
{
    return !options.clock ||
           InClockRange(std::chrono::duration<double>(options.clock->time_since_epoch()).count());
}

}  // namespace encore

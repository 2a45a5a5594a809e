/*
 * Turns the JSON text of a song into a Song, checking it on the way, and stops at the first
 * mistake with a SongError naming the file and the place. LoadSong fetches the text, ReadSong
 * parses it, and Read walks the document from the top, wrapping its objects in Fields. The order
 * matters: tempo and bars give the loop's length, which bounds the chords, and the chords bound
 * the guitar's strokes and the bass's steps. Fields remembers which keys were fetched, so a reader
 * calls Done after its last field.
 */
#include "platform/audio/Song.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace encore {

namespace {

// Keeps the file's order of sounds and kit lines: it is the order they are
// rendered and drawn from their noise in.
using json = nlohmann::ordered_json;

// Stands for no upper limit. Number compares its bound with this very value to choose the shorter
// message, so pass kAny itself and not another large number.
constexpr double kAny = std::numeric_limits<double>::max();

// The fields of one JSON object, read once each; a field nobody reads is a
// designer's typo and is refused.
class Fields {
public:
    // Keeps a reference to the JSON value and a view of the file name, copying neither, so both
    // have to outlive the object. The pointer is the value's path in the document, empty for the
    // root.
    Fields(const json& value, std::string pointer, std::string_view file)
        : value_(value), pointer_(std::move(pointer)), file_(file)
    {
        if (!value_.is_object()) Fail(pointer_, "expected an object");
    }

    // Throws, so the lines after a call can take the tested condition as met.
    [[noreturn]] void Fail(std::string_view pointer, std::string_view what) const
    {
        throw SongError(fmt::format("{}: {}: {}", file_, pointer.empty() ? "/" : pointer, what));
    }
    // The path of a key below this object: under "/chords/2" the key "bass" gives
    // "/chords/2/bass".
    std::string At(std::string_view key) const { return fmt::format("{}/{}", pointer_, key); }
    std::string_view file() const { return file_; }

    // Asking does not count as reading: a field tested here and then left alone still fails in
    // Done.
    bool Has(const std::string& key) const { return value_.contains(key); }

    // Marks the key as read, which Done relies on. A missing key is reported at the object, since
    // it has no place of its own.
    const json& Get(const std::string& key)
    {
        const auto found = value_.find(key);
        if (found == value_.end()) Fail(pointer_, fmt::format("\"{}\" is missing", key));
        read_.insert(key);
        return *found;
    }

    double Number(const std::string& key, const double least, const double most)
    {
        const json& value = Get(key);
        if (!value.is_number()) Fail(At(key), "expected a number");
        const double number = value.get<double>();
        // Both bounds are included. The negated form also refuses a NaN, for which the comparisons
        // are false.
        if (!(number >= least && number <= most)) {
            if (most == kAny) Fail(At(key), fmt::format("{} is below {}", value.dump(), least));
            Fail(At(key), fmt::format("{} is not between {} and {}", value.dump(), least, most));
        }
        return number;
    }
    // The default is returned without a range check; a field that is present has to pass the full
    // one.
    double Number(const std::string& key, const double least, const double most, const double otherwise)
    {
        return Has(key) ? Number(key, least, most) : otherwise;
    }

    // 4.0 is refused like 4.5, since the parser stores a number with a decimal point as floating
    // point.
    int Integer(const std::string& key, const int least, const int most)
    {
        const json& value = Get(key);
        if (!value.is_number_integer()) Fail(At(key), "expected a whole number");
        // Compared at 64 bits before the cast, so 4294967297 is refused rather than cut down to 1.
        const auto number = value.get<int64_t>();
        if (number < least || number > most)
            Fail(At(key), fmt::format("{} is not between {} and {}", number, least, most));
        return static_cast<int>(number);
    }

    bool Flag(const std::string& key, const bool otherwise)
    {
        if (!Has(key)) return otherwise;
        const json& value = Get(key);
        if (!value.is_boolean()) Fail(At(key), "expected true or false");
        return value.get<bool>();
    }

    std::string Text(const std::string& key)
    {
        const json& value = Get(key);
        if (!value.is_string()) Fail(At(key), "expected a text");
        return value.get<std::string>();
    }

    // Goes through Text, so a bare MIDI number such as 60 is refused.
    int Note(const std::string& key)
    {
        const std::string name = Text(key);
        const std::optional<int> midi = MidiNote(name);
        if (!midi) Fail(At(key), fmt::format("\"{}\" is no note (write them as A4, C#5 or Bb2)", name));
        return *midi;
    }

    // The array under `key`, each element read by `read(element, pointer)`.
    template <typename Read>
    void Each(const std::string& key, Read read, const bool mayBeEmpty = false, const size_t most = 256)
    {
        // This marks the array itself as read, not the fields inside its elements: a `read` that
        // wraps an element in its own Fields has to call Done on it.
        const json& value = Get(key);
        if (!value.is_array()) Fail(At(key), "expected an array");
        if (value.empty() && !mayBeEmpty) Fail(At(key), "is empty");
        if (value.size() > most) Fail(At(key), fmt::format("{} entries, at most {}", value.size(), most));
        for (size_t i = 0; i < value.size(); ++i) read(value[i], fmt::format("{}/{}", At(key), i));
    }

    // The returned Fields keeps its own record of what was read and needs its own Done.
    Fields Object(const std::string& key) { return Fields(Get(key), At(key), file_); }

    // Every field was read.
    void Done() const
    {
        // Call it last: a field not yet read at this point is reported as unknown.
        for (const auto& [key, value] : value_.items())
            if (!read_.contains(key)) Fail(At(key), "unknown field");
    }

private:
    const json& value_;
    std::string pointer_;
    std::string_view file_;
    std::set<std::string> read_;
};

// --- the parts --------------------------------------------------------------------

void ReadLevel(Fields& fields, SongSound& sound)
{
    Fields level = fields.Object("level");
    sound.rms = level.Number("rms", 0.001, 1);
    sound.peak = level.Number("peak", 0.001, 1);
    level.Done();
    // "pan" lies beside "level" in the sound's object, not inside it.
    sound.pan = fields.Number("pan", -1, 1, 0);
}

void ReadSeed(Fields& fields, SongSound& sound)
{
    // Integer returns an int, so seeds end at 2147483647. Without the field the seed stays 1.
    if (fields.Has("seed"))
        sound.seed = static_cast<uint32_t>(fields.Integer("seed", 0, std::numeric_limits<int>::max()));
}

// A time within the song's loop, in beats.
double BeatIn(Fields& fields, const std::string& key, const double beats)
{
    const double beat = fields.Number(key, 0, kAny);
    // The end is excluded, unlike in Number's ranges: in a loop of 8 beats 7.99 passes, while 8 is
    // already the start of the next round.
    if (beat >= beats) fields.Fail(fields.At(key), fmt::format("{} is past the end ({} beats)", beat, beats));
    return beat;
}

void ReadVoice(Fields& fields, SongSound& sound, const Song& song)
{
    // Start and length are checked apart, so a note at beat 7 may last 4 beats in a loop of 8. The
    // notes stay in the file's order.
    fields.Each("notes", [&](const json& value, const std::string& pointer) {
        Fields note(value, pointer, fields.file());
        SungNote sung;
        sung.beat = BeatIn(note, "beat", song.LoopBeats());
        sung.beats = note.Number("beats", 0.01, song.LoopBeats());
        sung.midi = note.Note("note");
        sung.vowel = note.Text("vowel");
        if (sung.vowel != "ah" && sung.vowel != "oh" && sung.vowel != "eh")
            note.Fail(note.At("vowel"), fmt::format("\"{}\" is no vowel (ah, oh or eh)", sung.vowel));
        sung.gain = note.Number("gain", 0, 4, 1);
        note.Done();
        sound.melody.push_back(sung);
    });
    if (fields.Has("echo")) {
        Fields echo = fields.Object("echo");
        sound.echo.beats = echo.Number("beats", 0.01, song.LoopBeats());
        // Held below 1 so that the repeats die away: a gain of 0.5 gives 0.5, 0.25, then 0.125.
        sound.echo.gain = echo.Number("gain", 0, 0.95);
        sound.echo.repeats = echo.Integer("repeats", 0, 16);
        echo.Done();
    }
}

// The length of the shortest chord. Strokes and bass steps are counted from the start of each
// chord, so one pattern has to fit them all: with chords of 4, 2 and 2 beats, a stroke at beat 2
// is refused. The chords have to be read before this is called.
double ChordBeats(const Song& song)
{
    double shortest = kAny;
    for (const SongChord& chord : song.chords) shortest = std::min(shortest, chord.beats);
    return shortest;
}

void ReadGuitar(Fields& fields, SongSound& sound, const Song& song)
{
    // A chord may go without a voicing until a guitar needs it. Empty means the field was left
    // out, as ReadChords refuses an empty array.
    for (const SongChord& chord : song.chords)
        if (chord.guitar.empty())
            fields.Fail("/chords",
                        fmt::format("chord \"{}\" has no \"guitar\" voicing for {}", chord.name, sound.name));
    // The smallest voicing bounds "upStrings", so that many strings exist in every chord: voicings
    // of 6, 5 and 6 notes allow at most 5. ReadChords guarantees at least one chord, so the
    // starting value does not reach the cast below.
    size_t strings = std::numeric_limits<size_t>::max();
    for (const SongChord& chord : song.chords) strings = std::min(strings, chord.guitar.size());
    fields.Each("strokes", [&](const json& value, const std::string& pointer) {
        Fields stroke(value, pointer, fields.file());
        GuitarStroke made;
        made.beat = BeatIn(stroke, "beat", ChordBeats(song));
        const std::string direction = stroke.Text("stroke");
        if (direction != "down" && direction != "up")
            stroke.Fail(stroke.At("stroke"), fmt::format("\"{}\" is neither \"down\" nor \"up\"", direction));
        made.down = direction == "down";
        made.gain = stroke.Number("gain", 0, 4);
        stroke.Done();
        sound.strokes.push_back(made);
    });
    sound.downSpread = fields.Number("downSpread", 0, 0.1);
    sound.upSpread = fields.Number("upSpread", 0, 0.1);
    sound.upStrings = fields.Integer("upStrings", 1, static_cast<int>(strings));
    sound.lowestStringGain = fields.Number("lowestStringGain", 0, 4, 1);
}

void ReadBass(Fields& fields, SongSound& sound, const Song& song)
{
    // Tests whether a root was given, not its value: C-1 is MIDI note 0 and a valid root.
    for (const SongChord& chord : song.chords)
        if (!chord.bass)
            fields.Fail("/chords",
                        fmt::format("chord \"{}\" has no \"bass\" root for {}", chord.name, sound.name));
    fields.Each("steps", [&](const json& value, const std::string& pointer) {
        Fields step(value, pointer, fields.file());
        BassStep made;
        made.beat = BeatIn(step, "beat", ChordBeats(song));
        // Up to two octaves either way: -12 on a root of A2 (45) gives A1 (33).
        made.interval = step.Integer("interval", -24, 24);
        made.gain = step.Number("gain", 0, 4);
        step.Done();
        sound.steps.push_back(made);
    });
    sound.noteBeats = fields.Number("noteBeats", 0.01, song.LoopBeats());
}

void ReadDrums(Fields& fields, SongSound& sound, const Song& song)
{
    sound.step = fields.Number("step", 1.0 / 16, song.beatsPerBar);
    // A grid has one letter a step: 4 beats in steps of 0.25 make 16 letters, while 0.3 makes
    // 13.33 and is refused. The tolerance forgives the rounding of a step such as
    // 0.3333333333333333, meant to make 12.
    const double letters = song.beatsPerBar / sound.step;
    if (std::abs(letters - std::round(letters)) > 1e-9)
        fields.Fail(fields.At("step"), fmt::format("a bar of {} beats is no whole number of steps of {}",
                                                   song.beatsPerBar, sound.step));
    const auto width = static_cast<size_t>(std::lround(letters));
    fields.Each("kit", [&](const json& value, const std::string& pointer) {
        Fields line(value, pointer, fields.file());
        DrumLine made;
        made.name = line.Text("name");
        // Bars address a line by its name, so two lines of one name would share a grid.
        for (const DrumLine& other : sound.kit)
            if (other.name == made.name) line.Fail(line.At("name"), fmt::format("\"{}\" twice", made.name));
        made.drum = line.Text("drum");
        // With "beats" present "seconds" stays unread, so Done refuses a line that gives both. In
        // the same way it refuses a length or a decay on a kick or snare.
        if (made.drum == "hihat") {
            if (line.Has("beats"))
                made.beats = line.Number("beats", 0.01, song.beatsPerBar);
            else
                made.seconds = line.Number("seconds", 0.005, 2);
            made.decay = line.Number("decay", 0.001, 2);
        } else if (made.drum != "kick" && made.drum != "snare") {
            line.Fail(line.At("drum"), fmt::format("\"{}\" is no drum (kick, snare or hihat)", made.drum));
        }
        Fields hits = line.Object("hits");
        // Walks the raw object to learn its letters, but reads the gains through `hits`, so that
        // they are range-checked and marked as read.
        for (const auto& [letter, gain] : line.Get("hits").items()) {
            // size() counts bytes, so an accented letter in UTF-8 is refused too: grids are
            // compared char by char. "." is the rest and spaces are stripped from grids, so
            // neither can be a hit.
            if (letter.size() != 1 || letter == "." || letter == " ")
                hits.Fail(hits.At(letter), "a hit is one letter other than \".\"");
            made.hits.emplace_back(letter.front(), hits.Number(letter, 0, 4));
        }
        hits.Done();
        line.Done();
        sound.kit.push_back(made);
    });
    // Needs the finished kit: its line names are the fields a bar may have, and bar.Done catches a
    // misspelt one.
    fields.Each("bars", [&](const json& value, const std::string& pointer) {
        Fields bar(value, pointer, fields.file());
        std::vector<std::string> grids;
        for (const DrumLine& line : sound.kit) {
            // A line the bar does not mention rests for the whole bar, so a bar ends up with one
            // grid per line, in the kit's order.
            std::string grid = bar.Has(line.name) ? bar.Text(line.name) : std::string(width, '.');
            std::erase(grid, ' ');  // spaces group the beats for the eye
            // Counted without the spaces: "x... x... x... x..." has 16 steps.
            if (grid.size() != width)
                bar.Fail(bar.At(line.name), fmt::format("{} steps where a bar has {}", grid.size(), width));
            for (const char letter : grid) {
                const bool known =
                    letter == '.' || std::any_of(line.hits.begin(), line.hits.end(),
                                                 [&](const auto& hit) { return hit.first == letter; });
                if (!known)
                    bar.Fail(bar.At(line.name),
                             fmt::format("\"{}\" is not one of the line's hits nor \".\"", letter));
            }
            grids.push_back(std::move(grid));
        }
        bar.Done();
        sound.bars.push_back(std::move(grids));
    });
}

void ReadBells(Fields& fields, SongSound& sound)
{
    // The elements are bare texts, not objects, so Fields::Note cannot read them and the check is
    // made here.
    fields.Each("notes", [&](const json& value, const std::string& pointer) {
        if (!value.is_string()) fields.Fail(pointer, "expected a note");
        const std::optional<int> midi = MidiNote(value.get<std::string>());
        if (!midi)
            fields.Fail(pointer, fmt::format("{} is no note (write them as A4, C#5 or Bb2)", value.dump()));
        sound.bells.push_back(*midi);
    });
    // A step of 0 starts the notes together, as a chord.
    sound.step = fields.Number("step", 0, 2);
    sound.loop = fields.Flag("loop", false);
    if (sound.loop) {
        sound.seconds = fields.Number("seconds", 0.01, 10);
        // Each has refused an empty array, so size() - 1 does not wrap. Four notes 0.5 s apart
        // start at 0, 0.5, 1 and 1.5 s, so their loop has to last longer than 1.5 s.
        if (static_cast<double>(sound.bells.size() - 1) * sound.step >= sound.seconds)
            fields.Fail(fields.At("step"), "the last note starts past the end of the loop");
    } else {
        sound.tail = fields.Number("tail", 0, 10);
        // Four notes 0.5 s apart with a tail of 1 s count as 4 * 0.5 + 1 = 3 s. The other limits
        // alone would let 256 notes at 2 s run for over 8 minutes.
        if (static_cast<double>(sound.bells.size()) * sound.step + sound.tail > 30)
            fields.Fail(fields.At("notes"), "the sound would last more than 30 s");
    }
    sound.decay = fields.Number("decay", 0.001, 10);
    if (fields.Has("ring")) sound.ring = fields.Number("ring", 0.001, 10);
}

// Reads the fields the instruments share, then those of the chosen one. Done comes after both, so
// a field of another instrument, such as "strokes" on a voice, is refused. The name is set first
// because the guitar's and bass's messages quote it.
SongSound ReadSound(Fields& fields, const std::string& name, const Song& song)
{
    SongSound sound;
    sound.name = name;
    const std::string instrument = fields.Text("instrument");
    using Instrument = SongSound::Instrument;
    constexpr std::pair<std::string_view, Instrument> kInstruments[] = {
        {"voice", Instrument::Voice}, {"guitar", Instrument::Guitar}, {"bass", Instrument::Bass},
        {"drums", Instrument::Drums}, {"click", Instrument::Click},   {"bells", Instrument::Bells},
    };
    const auto known = std::find_if(std::begin(kInstruments), std::end(kInstruments),
                                    [&](const auto& entry) { return entry.first == instrument; });
    if (known == std::end(kInstruments))
        fields.Fail(
            fields.At("instrument"),
            fmt::format("\"{}\" is no instrument (voice, guitar, bass, drums, click or bells)", instrument));
    sound.instrument = known->second;
    ReadLevel(fields, sound);
    ReadSeed(fields, sound);
    sound.room = fields.Flag("room", false);
    switch (sound.instrument) {
        case Instrument::Voice:
            ReadVoice(fields, sound, song);
            break;
        case Instrument::Guitar:
            ReadGuitar(fields, sound, song);
            break;
        case Instrument::Bass:
            ReadBass(fields, sound, song);
            break;
        case Instrument::Drums:
            ReadDrums(fields, sound, song);
            break;
        case Instrument::Bells:
            ReadBells(fields, sound);
            break;
        case Instrument::Click:
            break;
    }
    fields.Done();
    return sound;
}

// Needs tempo, beatsPerBar and bars in `song` already, since LoopBeats and BeatSeconds are worked
// out from them.
void ReadChords(Fields& fields, Song& song)
{
    fields.Each("chords", [&](const json& value, const std::string& pointer) {
        Fields chord(value, pointer, fields.file());
        SongChord made;
        made.name = chord.Text("name");
        made.beats = chord.Number("beats", 0.25, song.LoopBeats());
        if (chord.Has("bass")) made.bass = chord.Note("bass");
        if (chord.Has("guitar")) {
            chord.Each(
                "guitar",
                [&](const json& note, const std::string& at) {
                    const std::optional<int> midi =
                        note.is_string() ? MidiNote(note.get<std::string>()) : std::nullopt;
                    if (!midi)
                        chord.Fail(at,
                                   fmt::format("{} is no note (write them as A4, C#5 or Bb2)", note.dump()));
                    made.guitar.push_back(*midi);
                },
                false, 12);
        }
        chord.Done();
        song.chords.push_back(made);
    });
    // Every part is rendered whole at start.
    constexpr double kLongestLoop = 60;  // seconds
    // At 120 beats a minute a beat lasts 0.5 s, so 120 beats just fit; at 20 a minute only 20 do.
    if (song.LoopBeats() * song.BeatSeconds() > kLongestLoop)
        fields.Fail("/bars", fmt::format("the loop lasts {:.1f} s, at most {} s",
                                         song.LoopBeats() * song.BeatSeconds(), kLongestLoop));
    double beats = 0;
    for (const SongChord& chord : song.chords) beats += chord.beats;
    // The chords have to fill the loop exactly: 2 bars of 4 need 8 beats, say four chords of 2.
    // The tolerance absorbs rounding when fractions are added up.
    if (std::abs(beats - song.LoopBeats()) > 1e-9)
        fields.Fail("/chords", fmt::format("the chords last {} beats, the song {} ({} bars of {})", beats,
                                           song.LoopBeats(), song.bars, song.beatsPerBar));
}

void ReadRoom(Fields& fields, Song& song)
{
    Fields room = fields.Object("room");
    song.room.cutoff = room.Number("cutoff", 100, 20000);
    // The list has to be there, but the closing `true` lets it be empty, for a room without
    // reflections.
    room.Each(
        "reflections",
        [&](const json& value, const std::string& pointer) {
            Fields reflection(value, pointer, fields.file());
            SongReflection made;
            made.seconds = reflection.Number("seconds", 0, 1);
            made.gain = reflection.Number("gain", 0, 1);
            reflection.Done();
            song.room.reflections.push_back(made);
        },
        true);
    room.Done();
}

Song Read(const json& document, const std::string_view file)
{
    Fields fields(document, "", file);
    Song song;
    song.tempo = fields.Number("tempo", 20, 400);
    song.beatsPerBar = fields.Integer("beatsPerBar", 1, 16);
    song.bars = fields.Integer("bars", 1, 64);
    ReadChords(fields, song);
    ReadRoom(fields, song);
    Fields sounds = fields.Object("sounds");
    // The keys are names the designer chooses, so each is marked as read before its value is
    // wrapped. at() finds "sounds" because fields.Object has just read it.
    for (const auto& [name, value] : document.at("sounds").items()) {
        sounds.Get(name);
        Fields sound(value, sounds.At(name), file);
        song.sounds.push_back(ReadSound(sound, name, song));
    }
    sounds.Done();
    fields.Done();
    return song;
}

}  // namespace

// The pointer leads into `sounds` and holds until that vector changes or the Song is gone; nullptr
// for an unknown name.
const SongSound* Song::Find(const std::string_view name) const
{
    const auto found = std::find_if(sounds.begin(), sounds.end(),
                                    [&](const SongSound& sound) { return sound.name == name; });
    return found != sounds.end() ? &*found : nullptr;
}

// A letter, one # or b if wanted, then the octave: A4 is 9 + 12 * 5 = 69 and Bb2 is 11 - 1 + 12 *
// 3 = 46. The letter has to be a capital.
std::optional<int> MidiNote(const std::string_view name)
{
    constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G over C
    // Two characters at least, so name[1] can be read below.
    if (name.size() < 2 || name.front() < 'A' || name.front() > 'G') return std::nullopt;
    int midi = kSteps[name.front() - 'A'];
    size_t at = 1;
    // Steps over one accidental at most; in "C##4" the second # then fails as a digit.
    if (name[at] == '#' || name[at] == 'b') midi += name[at++] == '#' ? 1 : -1;
    const std::string_view octave = name.substr(at);
    if (octave.empty()) return std::nullopt;
    int number = 0;
    bool negative = false;
    for (size_t i = 0; i < octave.size(); ++i) {
        if (i == 0 && octave[i] == '-') {
            negative = true;
            continue;
        }
        // No further digit is taken once the number exceeds 10, so it stays at 109 or below and
        // cannot overflow, however long the text.
        if (octave[i] < '0' || octave[i] > '9' || number > 10) return std::nullopt;
        number = number * 10 + (octave[i] - '0');
    }
    if (negative && octave.size() == 1) return std::nullopt;
    // Octaves start at -1, so C-1 is 0 and G9 is 127; Cb-1 and G#9 fall just outside and are
    // refused. An accidental may cross the octave: Cb4 is 59, the same as B3.
    midi += 12 * ((negative ? -number : number) + 1);  // C4 is 60
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

Song ReadSong(const std::string_view text, const std::string_view file)
{
    json document;
    try {
        // The last two arguments make the parser throw on a syntax error and skip comments, so
        // designers may leave remarks in the file.
        document = json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const json::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ...": keep what follows the tag.
        const std::string_view what = error.what();
        const size_t tag = what.find("] ");
        throw SongError(
            fmt::format("{}: {}", file, tag == std::string_view::npos ? what : what.substr(tag + 2)));
    }
    return Read(document, file);
}

Song LoadSong(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SongError(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    // An empty file leaves the text empty, which ReadSong refuses as a syntax error.
    text << in.rdbuf();
    // Both temporaries last until ReadSong returns, and the Song keeps copies of its texts, not
    // views into them.
    return ReadSong(text.str(), file.string());
}

}  // namespace encore

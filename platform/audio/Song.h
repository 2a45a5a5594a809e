#pragma once

// The description the synthesiser renders the game's sounds from: the band's
// song (tempo, bars, chords, what each part plays on which instrument) and
// the short sounds (the click, the coin counter, the purchase jingles), with
// each sound's level and place in the stereo mix. It is read from a JSON file
// in the assets (docs/song-format.md) so that a designer changes the music
// without a compile; the instruments themselves are the synthesiser's.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace encore {

// A description that cannot be read: the message names the file and the place.
class SongError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SongChord {
    std::string name;
    double beats = 0;
    std::optional<int> bass;  // the bass line's root, a MIDI note
    std::vector<int> guitar;  // the guitar's voicing, lowest string first
};

struct SongReflection {
    double seconds = 0, gain = 0;
};

// The room every band part that asks for it plays in.
struct SongRoom {
    double cutoff = 2800;  // the reflections are darker than the sound
    std::vector<SongReflection> reflections;
};

struct SungNote {
    double beat = 0, beats = 0;
    int midi = 0;
    std::string vowel;
    double gain = 1;
};

struct SongEcho {
    double beats = 0.75;  // between repeats
    double gain = 0;      // each repeat against the one before
    int repeats = 0;
};

struct GuitarStroke {
    double beat = 0;  // from the start of each chord
    bool down = true;
    double gain = 1;
};

struct BassStep {
    double beat = 0;   // from the start of each chord
    int interval = 0;  // semitones over the chord's root
    double gain = 1;
};

// One line of the drum kit: which drum, and the gain each letter of the
// grid stands for.
struct DrumLine {
    std::string name;
    std::string drum;  // "kick", "snare" or "hihat"
    // A hi-hat's length (in beats when `beats` is set, else in seconds) and fall.
    double seconds = 0, beats = 0, decay = 0;
    std::vector<std::pair<char, double>> hits;
};

struct SongSound {
    enum class Instrument { Voice, Guitar, Bass, Drums, Click, Bells };

    std::string name;
    Instrument instrument = Instrument::Click;
    double rms = 0, peak = 0;  // the clip's loudness and its ceiling, shares of full scale
    double pan = 0;            // -1 left to 1 right
    uint32_t seed = 1;         // of the noise the instrument draws on
    bool room = false;

    // The voice.
    std::vector<SungNote> melody;
    SongEcho echo;
    // The guitar.
    std::vector<GuitarStroke> strokes;
    double downSpread = 0, upSpread = 0, lowestStringGain = 1;
    int upStrings = 0;
    // The bass.
    std::vector<BassStep> steps;
    double noteBeats = 0;
    // The drums: `bars` holds, per bar of the pattern, one grid per line of
    // the kit, `step` beats a letter.
    std::vector<DrumLine> kit;
    std::vector<std::vector<std::string>> bars;
    double step = 0;
    // The bells: a note every `step` seconds; a loop lasts `seconds`, a
    // one-shot its notes and `tail`. Each note rings `ring` seconds, or to the end.
    std::vector<int> bells;  // MIDI notes
    bool loop = false;
    double seconds = 0, tail = 0, decay = 0;
    std::optional<double> ring;
};

struct Song {
    double tempo = 120;  // beats a minute
    int beatsPerBar = 4;
    int bars = 2;
    std::vector<SongChord> chords;
    SongRoom room;
    std::vector<SongSound> sounds;

    double BeatSeconds() const { return 60.0 / tempo; }
    // The band's loops all last the song.
    double LoopBeats() const { return static_cast<double>(bars * beatsPerBar); }
    const SongSound* Find(std::string_view name) const;
};

// Throws SongError on a syntax error, an unknown field, a value of the wrong
// kind or out of range, or parts that do not fit the song. `file` stands for
// the file in messages.
Song ReadSong(std::string_view text, std::string_view file);
Song LoadSong(const std::filesystem::path& file);

// A note as a designer writes it ("A4", "C#5", "Bb2") as a MIDI number; nothing if it is none.
std::optional<int> MidiNote(std::string_view name);

}  // namespace encore

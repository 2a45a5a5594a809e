// The sounds the game makes itself, from the song's description: the default
// description makes the sounds the game has always made; the band's loops fit
// together (one length, one key); the mix places the parts, lets the short
// sounds be heard over the band and never clips; the short sounds start and
// end in silence; a designer's edit changes the sound, and a broken
// description is refused in one line.

#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace encore {
namespace {

// Renders the sounds of the song description at several sample rates and measures the samples for
// length, peak, average level, pitch and checksum. Tests get a stereo clip from Render, split it
// with Side and measure it with Rms, LoudestRms, Peak or PitchClasses, while BandSide sums the
// four band parts as a mixer would. The parsed default song is shared by the tests and stays
// unchanged. A test that needs another song changes a copy of it, or goes through Edited, which
// alters the JSON and reads it again with the same checks as any description.
const std::filesystem::path kSongFile = std::filesystem::path(ENCORE_SOURCE_ASSETS) / "song.json";

// BandSide sums exactly these parts, so a new band part has to be listed here to count in the
// clipping and loudness checks.
constexpr std::array<std::string_view, 4> kBand = {"band_vocals", "band_guitar", "band_bass", "band_drums"};
constexpr std::array<std::string_view, 4> kEffects = {"click", "coins_counter", "jingle_item",
                                                      "jingle_member"};
// coins_counter is in kEffects but not here, so the checks for silence at the start and end leave
// it out.
constexpr std::array<std::string_view, 3> kOneShots = {"click", "jingle_item", "jingle_member"};
constexpr int kRates[] = {22050, 44100, 48000};
// The largest positive 16-bit sample. The most negative one, -32768, measures as 32768 in Peak and
// so counts as over full scale.
constexpr int kFullScale = 32767;

const Song& DefaultSong()
{
    // Loaded on the first call and kept for the whole run. If loading throws, the static stays
    // unset and the next call tries again.
    static const Song song = LoadSong(kSongFile);
    return song;
}

std::string SongText()
{
    std::ifstream in(kSongFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

SynthClip Render(std::string_view name, int rate, const Song& song = DefaultSong())
{
    // An unknown name gives an empty optional. Throwing here fails the calling test with the name
    // in the message, so callers can use the clip without a check.
    const std::optional<SynthClip> clip = Synthesise(song, name, rate);
    if (!clip) throw std::runtime_error("no clip " + std::string(name));
    return *clip;
}

// One channel of a stereo clip.
std::vector<int16_t> Side(const SynthClip& clip, int side)
{
    std::vector<int16_t> samples;
    // Stereo samples are interleaved, left first: side 0 takes samples 0, 2, 4 and side 1 takes 1,
    // 3, 5.
    for (size_t i = static_cast<size_t>(side); i < clip.samples.size(); i += 2)
        samples.push_back(clip.samples[i]);
    return samples;
}

double Rms(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    // Clamping lets the default SIZE_MAX mean "to the end" and lets LoudestRms ask for windows
    // that run past the last sample.
    to = std::min(to, samples.size());
    double energy = 0;
    for (size_t i = from; i < to; ++i) energy += static_cast<double>(samples[i]) * samples[i];
    // The divisor is the number of samples really summed, and at least 1, so an empty range gives
    // 0 instead of a division by zero. A constant signal at 32767 gives 1.0.
    return std::sqrt(energy / static_cast<double>(std::max<size_t>(1, to - from))) / kFullScale;
}

// The loudest stretch of `window` samples, as a share of full scale.
double LoudestRms(const std::vector<int16_t>& samples, size_t window)
{
    double loudest = 0;
    // Windows overlap by three quarters, so a short burst is not missed by falling across a
    // border. The window must be at least 4 samples, or the step would be 0 and the loop would not
    // end. Windows near the end are cut short and averaged over what is left.
    for (size_t from = 0; from < samples.size(); from += window / 4)
        loudest = std::max(loudest, Rms(samples, from, from + window));
    return loudest;
}

int Peak(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

// FNV-1a over the samples' bytes, low byte first.
uint64_t Checksum(const std::vector<int16_t>& samples)
{
    // The start value, the multiplier and the byte order are all baked into the checksums in
    // kRecorded. Changing any of them means recording the whole table again.
    uint64_t hash = 1469598103934665603ull;
    for (const int16_t sample : samples) {
        const auto bits = static_cast<uint16_t>(sample);
        // Taking the bytes by shifts, not from memory, gives the same hash on little-endian and
        // big-endian machines.
        for (const int shift : {0, 8}) {
            hash ^= static_cast<uint8_t>(bits >> shift);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

TEST(Synth, TheDefaultDescriptionMakesTheSoundsTheGameAlwaysMade)
{
    // Recorded from the sounds as they were made before the song became a
    // description, at the levels they had before the short sounds were
    // brought forward in the mix, one channel, unplaced.
    struct Level {
        std::string_view name;
        double rms, peak;
    };
    // One row for each sound of the song. The levels replace those of the current description
    // before rendering, so the recorded checksums do not depend on later changes to the mix.
    constexpr Level kLevelsBefore[] = {
        {"band_vocals", 0.085, 0.42}, {"band_guitar", 0.055, 0.35},  {"band_bass", 0.07, 0.35},
        {"band_drums", 0.075, 0.45},  {"click", 0.035, 0.2},         {"coins_counter", 0.05, 0.35},
        {"jingle_item", 0.08, 0.42},  {"jingle_member", 0.08, 0.42},
    };
    struct Recorded {
        int rate;
        std::string_view name;
        size_t frames;
        uint64_t checksum;
    };
    // The frame counts follow from a fixed duration: click lasts 0.06 s, which is 1323 frames at
    // 22050, 2646 at 44100 and 2880 at 48000. The checksums cover the exact samples, so even a
    // change in rounding can fail them.
    constexpr Recorded kRecorded[] = {
        {22050, "band_vocals", 88200, 0x164f2430ad7c8d26},
        {22050, "band_guitar", 88200, 0x37a43ad708a67540},
        {22050, "band_bass", 88200, 0xfc12cc66b73b99d9},
        {22050, "band_drums", 88200, 0x25d6b6f024dd37a5},
        {22050, "click", 1323, 0xf8cc2d2b01e3eb05},
        {22050, "coins_counter", 11025, 0xa63390c9af0c8f1c},
        {22050, "jingle_item", 12348, 0x3dd0ab13bb925718},
        {22050, "jingle_member", 25137, 0x38e93201457e7cfb},
        {44100, "band_vocals", 176400, 0x4e24b8badc7684a4},
        {44100, "band_guitar", 176400, 0xbcb7b62bd57509a1},
        {44100, "band_bass", 176400, 0x6b9a92e56b98b764},
        {44100, "band_drums", 176400, 0xe422fd4c439c55f3},
        {44100, "click", 2646, 0xee251f35daea12f8},
        {44100, "coins_counter", 22050, 0xc5674faa3aeaa203},
        {44100, "jingle_item", 24696, 0xbae178fa7dd9cfab},
        {44100, "jingle_member", 50274, 0xdc3df763ddd02b22},
        {48000, "band_vocals", 192000, 0xa063486da3a73deb},
        {48000, "band_guitar", 192000, 0x9f0bae0608263776},
        {48000, "band_bass", 192000, 0xedfa77a7838e4a0f},
        {48000, "band_drums", 192000, 0xa0a97902dfc97099},
        {48000, "click", 2880, 0xed474709b39778d9},
        {48000, "coins_counter", 24000, 0xd9476fc7641536c3},
        {48000, "jingle_item", 26880, 0xf8b269d3ff18e25e},
        {48000, "jingle_member", 54720, 0x619681105c4f541e},
    };
    // A copy, since DefaultSong is shared and the tests that follow need its own levels.
    Song before = DefaultSong();
    // A sound added to the song without a row above stops the test here, before it could be
    // rendered at a level nobody recorded.
    ASSERT_EQ(before.sounds.size(), std::size(kLevelsBefore));
    for (const Level& level : kLevelsBefore) {
        const auto sound = std::find_if(before.sounds.begin(), before.sounds.end(),
                                        [&](const SongSound& s) { return s.name == level.name; });
        ASSERT_NE(sound, before.sounds.end()) << level.name;
        sound->rms = level.rms;
        sound->peak = level.peak;
    }
    for (const Recorded& recorded : kRecorded) {
        const std::optional<SynthClip> clip = SynthesiseMono(before, recorded.name, recorded.rate);
        ASSERT_TRUE(clip.has_value()) << recorded.name;
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->frames(), recorded.frames) << recorded.name << " at " << recorded.rate;
        EXPECT_EQ(Checksum(clip->samples), recorded.checksum) << recorded.name << " at " << recorded.rate;
    }

    // Placed in the mix, a sound is the same on each side but for its pan.
    for (const std::string_view name : {"band_vocals", "jingle_item"}) {
        // Uses the default song again, not the copy with the old levels, because Render does too
        // and the two clips must differ by their placing alone.
        const SynthClip mono = *SynthesiseMono(DefaultSong(), name, 44100);
        const SynthClip stereo = Render(name, 44100);
        const SongSound& sound = *DefaultSong().Find(name);
        ASSERT_EQ(stereo.channels, 2);
        ASSERT_EQ(stereo.frames(), mono.frames());
        // The highest sample is where a wrong gain shows most clearly against the rounding error
        // of one step allowed below.
        const size_t loudest = static_cast<size_t>(
            std::max_element(mono.samples.begin(), mono.samples.end()) - mono.samples.begin());
        for (int side = 0; side < 2; ++side) {
            // Pan turns the far side down and never turns the near side up. A pan of 0.3 gives 0.7
            // on the left and 1.3, capped to 1, on the right.
            const double gain = std::min(1.0, side == 0 ? 1 - sound.pan : 1 + sound.pan);
            EXPECT_NEAR(Side(stereo, side)[loudest], mono.samples[loudest] * gain, 1)
                << name << " side " << side;
        }
    }
}

TEST(Synth, TheBandLoopsShareOneLengthOfTwoBarsAndAreHeard)
{
    for (const int rate : kRates) {
        const size_t twoBars = static_cast<size_t>(4 * rate);  // 8 beats at 120 a minute
        for (const std::string_view name : kBand) {
            const SynthClip clip = Render(name, rate);
            EXPECT_EQ(clip.rate, rate);
            // The lengths must match to the frame: loops that differ by even one would slip
            // further apart at every repeat.
            EXPECT_EQ(clip.frames(), twoBars) << name << " at " << rate;
            // Measured over both channels at once. The floor of 2% of full scale catches a part
            // that renders as silence or nearly so.
            EXPECT_GT(Rms(clip.samples), 0.02) << name << " at " << rate;
        }
    }
}

// The band together, one channel of it, as the mixer adds the parts at full volume.
std::vector<int> BandSide(const int rate, const int side)
{
    // Sums are kept as int because four 16-bit parts can reach 131072, which would wrap in
    // int16_t. The length is that of the default song, and every part must have at least as many
    // frames, since the loop below indexes it without a check.
    std::vector<int> band(static_cast<size_t>(4 * rate), 0);
    for (const std::string_view name : kBand) {
        const std::vector<int16_t> part = Side(Render(name, rate), side);
        for (size_t i = 0; i < band.size(); ++i) band[i] += part[i];
    }
    return band;
}

TEST(Synth, NothingClipsNotEvenTheWholeBandWithAShortSoundOverIt)
{
    for (const int rate : kRates) {
        for (const std::string& name : SynthesisedClipNames(DefaultSong())) {
            const SynthClip clip = Render(name, rate);
            // Strictly below full scale, so a sample pinned at the limit fails as well.
            EXPECT_LT(Peak(clip.samples), kFullScale) << name << " at " << rate;
        }
        for (int side = 0; side < 2; ++side) {
            const std::vector<int> band = BandSide(rate, side);
            int bandPeak = 0;
            for (const int sample : band) bandPeak = std::max(bandPeak, std::abs(sample));
            // The band has to stay under 19660, which keeps headroom for the short sounds. The
            // check below allows 32111 for both together, so a band peak of 19000 leaves an effect
            // less than 13111.
            EXPECT_LT(bandPeak, kFullScale * 6 / 10) << "the band together at " << rate;
            // A short sound may start anywhere in the song: at worst its
            // loudest sample meets the band's.
            for (const std::string_view effect : kEffects)
                EXPECT_LT(bandPeak + Peak(Side(Render(effect, rate), side)), kFullScale * 98 / 100)
                    << effect << " over the band at " << rate;
        }
    }
}

TEST(Synth, TheShortSoundsAreHeardOverTheBand)
{
    constexpr int kRate = 44100;
    for (int side = 0; side < 2; ++side) {
        const std::vector<int> band = BandSide(kRate, side);
        double energy = 0;
        for (const int sample : band) energy += static_cast<double>(sample) * sample;
        const double bandRms = std::sqrt(energy / static_cast<double>(band.size())) / kFullScale;
        for (const std::string_view effect : kEffects) {
            // Their loudest 50 ms against the band's average: no quieter than the band.
            const double loudest = LoudestRms(Side(Render(effect, kRate), side), kRate / 20);
            // The margin of -1 dB lets an effect fall to about 0.89 of the band's level. A silent
            // effect gives minus infinity and fails.
            EXPECT_GT(20 * std::log10(loudest / bandRms), -1.0) << effect << " side " << side;
        }
    }
}

TEST(Synth, TheBandIsPlacedAcrossTheStereoPictureAndTheShortSoundsInItsMiddle)
{
    // Both start at 0, the centre, so if no part leans to one side its value stays 0 and the check
    // after the loop fails.
    double leanLeft = 0, leanRight = 0;
    for (const std::string_view name : kBand) {
        const SynthClip clip = Render(name, 44100);
        // Equal sides give 0 and a louder left gives a negative value. A right side twice as
        // strong as the left gives 6.02 dB, just over the limit below.
        const double lean = 20 * std::log10(Rms(Side(clip, 1)) / Rms(Side(clip, 0)));  // dB to the right
        EXPECT_LT(std::abs(lean), 6.0) << name << " is placed a little, not hard to one side";
        leanLeft = std::min(leanLeft, lean);
        leanRight = std::max(leanRight, lean);
    }
    EXPECT_LT(leanLeft, -1.0) << "a part leans left";
    EXPECT_GT(leanRight, 1.0) << "a part leans right";
    for (const std::string_view name : kEffects) {
        const SynthClip clip = Render(name, 44100);
        // An exact match is possible because a pan of 0 gives both sides a gain of 1.
        EXPECT_EQ(Side(clip, 0), Side(clip, 1)) << name;
    }
}

// Energy at each of the twelve notes of the octave, over five octaves.
std::array<double, 12> PitchClasses(const SynthClip& clip)
{
    // One channel is enough, as the pan scales the whole sound and leaves the balance between its
    // notes alone.
    const std::vector<int16_t> left = Side(clip, 0);
    std::array<double, 12> energy{};
    // MIDI notes 40 to 99 are 60 semitones, so each of the twelve notes is measured in five
    // octaves and none is favoured.
    for (int midi = 40; midi < 100; ++midi) {
        // Note 69 is A at 440 Hz and twelve notes double the frequency, so note 57 gives 220 Hz.
        const double frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        // Goertzel: one frequency's power over the whole loop.
        const double coefficient = 2 * std::cos(2 * 3.14159265358979 * frequency / clip.rate);
        double previous = 0, before = 0;
        for (const int16_t sample : left) {
            const double now = sample + coefficient * previous - before;
            before = previous;
            previous = now;
        }
        // The last two states of the filter give the squared strength at this frequency without
        // complex numbers. The remainder by 12 folds octaves together, with C at 0 and A at 9.
        energy[static_cast<size_t>(midi % 12)] +=
            previous * previous + before * before - coefficient * previous * before;
    }
    return energy;
}

TEST(Synth, TheTunedPartsPlayInAMinor)
{
    // The white keys: A minor and its relative C major.
    constexpr std::array<bool, 12> kInKey = {true,  false, true,  false, true,  true,
                                             false, true,  false, true,  false, true};
    for (const std::string_view name :
         {"band_vocals", "band_guitar", "band_bass", "jingle_item", "jingle_member", "coins_counter"}) {
        const std::array<double, 12> energy = PitchClasses(Render(name, 44100));
        double inKey = 0, outOfKey = 0;
        // The conditional picks which of the two sums to add to, not a value.
        for (size_t note = 0; note < 12; ++note) (kInKey[note] ? inKey : outOfKey) += energy[note];
        // Twenty times the energy is about 13 dB. Some energy out of key is allowed, since the
        // measurement also picks up a little from neighbouring frequencies.
        EXPECT_GT(inKey, 20 * outOfKey) << name;
    }
}

TEST(Synth, ShortSoundsStartAndEndInSilence)
{
    for (const std::string_view name : kOneShots) {
        const SynthClip clip = Render(name, 44100);
        const size_t millisecond = static_cast<size_t>(clip.rate / 1000);
        for (int side = 0; side < 2; ++side) {
            const std::vector<int16_t> samples = Side(clip, side);
            // Guards the lines below: the clip cannot be empty when front() is read, and the start
            // of the last millisecond cannot wrap below zero.
            ASSERT_GT(samples.size(), 10 * millisecond) << name;
            // In samples, the first must be under 163 and the last millisecond, 44 samples, under
            // 327, so neither end makes an audible step. The whole must pass 3276 somewhere, or
            // silence would pass the test.
            EXPECT_LT(std::abs(static_cast<int>(samples.front())), kFullScale / 200) << name;
            EXPECT_LT(Peak(samples, samples.size() - millisecond), kFullScale / 100) << name;
            EXPECT_GT(Peak(samples), kFullScale / 10) << name << " is heard";
        }
    }
}

TEST(Synth, EveryRenderIsTheSame)
{
    for (const std::string& name : SynthesisedClipNames(DefaultSong()))
        EXPECT_EQ(WavFile(Render(name, 44100)), WavFile(Render(name, 44100))) << name;
}

TEST(Synth, KnowsTheSongsSoundsByNameOnly)
{
    const std::vector<std::string> names = SynthesisedClipNames(DefaultSong());
    // The order counts as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"band_vocals", "band_guitar", "band_bass", "band_drums",
                                               "click", "coins_counter", "jingle_item", "jingle_member"}));
    // Lookup is by the exact name: a file extension, another case, an empty name or part of a name
    // finds nothing.
    for (const std::string_view name : {"band_vocals.wav", "Click", "", "drums"})
        EXPECT_FALSE(Synthesise(DefaultSong(), name, 44100).has_value()) << name;
}

// --- a designer's edits ---------------------------------------------------------------

// The default description with `edit` made to it.
Song Edited(const std::function<void(nlohmann::ordered_json&)>& edit)
{
    // The last argument lets the file contain comments, and the ordered type keeps its fields in
    // their written order.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(SongText(), nullptr, true, true);
    edit(document);
    // Goes back through text, so an edit meets the same checks as a file would. An edit may
    // therefore leave the document broken, and ReadSong then throws.
    return ReadSong(document.dump(), "song.json");
}

TEST(Synth, EditingTheDescriptionChangesTheSoundWithoutACompile)
{
    // A slower song: the loops are longer, and every part still fits it.
    const Song slower = Edited([](nlohmann::ordered_json& song) { song["tempo"] = 100; });
    for (const std::string_view name : kBand)
        EXPECT_EQ(Render(name, 22050, slower).frames(), static_cast<size_t>(std::lround(8 * 0.6 * 22050)))
            << name;

    // Three bars of 3/4 over the same chords, a beat and a half each.
    const Song waltz = Edited([](nlohmann::ordered_json& song) {
        // The parts must fit the new metre or the song is refused. Four chords of 1.5 beats fill
        // the 6 beats, and a drum line needs 6 steps, two to a beat. Strokes and bass steps at 1.5
        // or later are moved inside the shorter chord, and vocal notes are held to 5.5, before the
        // loop ends.
        song["beatsPerBar"] = 3;
        song["bars"] = 2;
        for (auto& chord : song["chords"]) chord["beats"] = 1.5;
        auto& drums = song["sounds"]["band_drums"];
        drums["bars"] = nlohmann::ordered_json::array({{{"kick", "x....."}, {"hat", "x.x.x."}}});
        drums["kit"][2]["hits"] = {{"x", 0.5}};
        for (auto& stroke : song["sounds"]["band_guitar"]["strokes"])
            if (stroke["beat"].get<double>() >= 1.5) stroke["beat"] = 1.25;
        for (auto& step : song["sounds"]["band_bass"]["steps"])
            if (step["beat"].get<double>() >= 1.5) step["beat"] = 1.0;
        for (auto& note : song["sounds"]["band_vocals"]["notes"])
            note["beat"] = std::min(note["beat"].get<double>(), 5.5);
    });
    for (const std::string_view name : kBand)
        EXPECT_EQ(Render(name, 22050, waltz).frames(), static_cast<size_t>(3 * 22050)) << name;

    // Another chord: the bass plays it, the vocals do not change.
    const Song otherChord = Edited([](nlohmann::ordered_json& song) { song["chords"][1]["bass"] = "D2"; });
    EXPECT_NE(Render("band_bass", 22050, otherChord).samples, Render("band_bass", 22050).samples);
    EXPECT_EQ(Render("band_vocals", 22050, otherChord).samples, Render("band_vocals", 22050).samples);

    // No snare: the drums change; a sound moved in the mix changes its sides only.
    const Song noSnare = Edited([](nlohmann::ordered_json& song) {
        for (auto& bar : song["sounds"]["band_drums"]["bars"]) bar.erase("snare");
    });
    EXPECT_NE(Render("band_drums", 22050, noSnare).samples, Render("band_drums", 22050).samples);
    const Song left = Edited([](nlohmann::ordered_json& song) { song["sounds"]["click"]["pan"] = -1; });
    // A pan of -1 gives the right side a gain of 0, hence exact silence. The left gain is capped
    // at 1, which it already was for the centred click, so that side matches the default sample
    // for sample.
    const SynthClip click = Render("click", 22050, left);
    EXPECT_EQ(Peak(Side(click, 1)), 0);
    EXPECT_EQ(Side(click, 0), Side(Render("click", 22050), 0));
}

TEST(Synth, ABrokenDescriptionIsRefusedInOneLineThatSaysWhere)
{
    struct Case {
        const char* what;
        std::function<void(nlohmann::ordered_json&)> edit;
        // A part of the message is enough, so a case can leave out wording it does not care about.
        const char* expected;  // in the message
    };
    using json = nlohmann::ordered_json;
    // Each case breaks one thing in an otherwise valid song. A wrong value is reported by the path
    // to it, as /chords/0/bass, and a missing field by the path of the object that lacks it, which
    // is / for the tempo.
    const Case cases[] = {
        {"no tempo", [](json& s) { s.erase("tempo"); }, "song.json: /: \"tempo\" is missing"},
        {"a tempo in words", [](json& s) { s["tempo"] = "fast"; }, "/tempo: expected a number"},
        {"a tempo nobody plays", [](json& s) { s["tempo"] = 4000; },
         "/tempo: 4000 is not between 20 and 400"},
        {"a typo", [](json& s) { s["sounds"]["click"]["levle"] = 1; }, "/sounds/click/levle: unknown field"},
        {"no such instrument", [](json& s) { s["sounds"]["click"]["instrument"] = "kazoo"; },
         "/sounds/click/instrument: \"kazoo\" is no instrument"},
        {"no such note", [](json& s) { s["chords"][0]["bass"] = "H2"; }, "/chords/0/bass: \"H2\" is no note"},
        {"chords short of the song", [](json& s) { s["chords"].erase(3); },
         "/chords: the chords last 6 beats, the song 8"},
        {"a chord without a voicing", [](json& s) { s["chords"][2].erase("guitar"); },
         "chord \"C\" has no \"guitar\" voicing"},
        {"a note past the end", [](json& s) { s["sounds"]["band_vocals"]["notes"][0]["beat"] = 8; },
         "/sounds/band_vocals/notes/0/beat: 8 is past the end (8 beats)"},
        {"no such vowel", [](json& s) { s["sounds"]["band_vocals"]["notes"][0]["vowel"] = "ee"; },
         "\"ee\" is no vowel"},
        {"a drum bar too short", [](json& s) { s["sounds"]["band_drums"]["bars"][0]["kick"] = "x..x"; },
         "/sounds/band_drums/bars/0/kick: 4 steps where a bar has 8"},
        {"an unknown hit", [](json& s) { s["sounds"]["band_drums"]["bars"][0]["snare"] = "..o...x."; },
         "\"o\" is not one of the line's hits"},
        {"a grid for no drum", [](json& s) { s["sounds"]["band_drums"]["bars"][0]["cowbell"] = "x......."; },
         "/sounds/band_drums/bars/0/cowbell: unknown field"},
        {"a level past full scale", [](json& s) { s["sounds"]["click"]["level"]["peak"] = 1.5; },
         "/sounds/click/level/peak: 1.5 is not between"},
        {"a pan past the side", [](json& s) { s["sounds"]["click"]["pan"] = 2; }, "/sounds/click/pan"},
        {"a loop too long to make at start",
         [](json& s) {
             // Twenty is the slowest tempo accepted, so the tempo itself passes. 64 bars of 4
             // beats are 256 beats of 3 s each, the 768 s in the message.
             s["tempo"] = 20;
             s["bars"] = 64;
         },
         "/bars: the loop lasts 768.0 s, at most 60 s"},
        {"no notes", [](json& s) { s["sounds"]["jingle_item"]["notes"] = json::array(); },
         "/sounds/jingle_item/notes: is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Edited(c.edit);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const SongError& error) {
            const std::string said = error.what();
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix, the name given to ReadSong.
            EXPECT_EQ(said.rfind("song.json: ", 0), 0u) << said;
            EXPECT_NE(said.find(c.expected), std::string::npos) << said;
            EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        }
    }
    // These fail as JSON or as a document before any field is checked: cut short, an array at the
    // top, empty, and a number too large for a double. The parser's own exceptions must reach the
    // caller as SongError, still on one line.
    for (const char* text : {"{ \"tempo\": 120,", "[1, 2]", "", "{\"tempo\": 1e999}"}) {
        SCOPED_TRACE(text);
        try {
            ReadSong(text, "song.json");
            ADD_FAILURE() << "accepted";
        } catch (const SongError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("song.json: ", 0), 0u) << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
        }
    }
    // A file that cannot be read is reported by the same exception type, so a caller needs one
    // handler.
    EXPECT_THROW(LoadSong("/no/such/song.json"), SongError);
}

TEST(Synth, NotesAreWrittenAsDesignersWriteThem)
{
    // The number is 12 * (octave + 1) plus the steps above C, so A4 is 60 + 9 and Bb2 is 36 + 10.
    // C-1 and G9 are the ends of the range, 0 and 127; G#9 would be 128 and is refused. Letters
    // must be capitals, an octave is required and nothing may follow it.
    const std::pair<std::string_view, std::optional<int>> cases[] = {
        {"A4", 69},
        {"C4", 60},
        {"C#5", 73},
        {"Bb2", 46},
        {"E6", 88},
        {"C-1", 0},
        {"G9", 127},
        {"A", std::nullopt},
        {"H4", std::nullopt},
        {"a4", std::nullopt},
        {"C#", std::nullopt},
        {"A4x", std::nullopt},
        {"G#9", std::nullopt},
        {"", std::nullopt},
        {"C-", std::nullopt},
    };
    for (const auto& [name, midi] : cases) EXPECT_EQ(MidiNote(name), midi) << name;
}

}  // namespace
}  // namespace encore

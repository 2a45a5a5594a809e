// The sounds the game makes itself: the band's four loops fit together (one
// length, one key, no clipping when they play at once), the short sounds
// start and end in silence, and every render is the same.

#include "platform/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace encore {
namespace {

constexpr std::array<std::string_view, 4> kBand = {"band_vocals", "band_guitar", "band_bass", "band_drums"};
constexpr std::array<std::string_view, 3> kOneShots = {"click", "jingle_item", "jingle_member"};
constexpr int kRates[] = {22050, 44100, 48000};
constexpr int kFullScale = 32767;

SynthClip Render(std::string_view name, int rate)
{
    const std::optional<SynthClip> clip = Synthesise(name, rate);
    if (!clip) throw std::runtime_error("no clip " + std::string(name));
    return *clip;
}

double Rms(const std::vector<int16_t>& samples)
{
    double energy = 0;
    for (const int16_t sample : samples) energy += static_cast<double>(sample) * sample;
    return std::sqrt(energy / static_cast<double>(samples.size())) / kFullScale;
}

int Peak(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

TEST(Synth, TheBandLoopsShareOneLengthOfTwoBarsAndAreHeard)
{
    for (const int rate : kRates) {
        const size_t twoBars = static_cast<size_t>(4 * rate);  // 8 beats at 120 a minute
        for (const std::string_view name : kBand) {
            const SynthClip clip = Render(name, rate);
            EXPECT_EQ(clip.rate, rate);
            EXPECT_EQ(clip.samples.size(), twoBars) << name << " at " << rate;
            EXPECT_GT(Rms(clip.samples), 0.03) << name << " at " << rate;
        }
    }
}

TEST(Synth, NothingClipsNotEvenTheWholeBandAtOnce)
{
    for (const int rate : kRates) {
        for (const std::string_view name : SynthesisedClipNames()) {
            const SynthClip clip = Render(name, rate);
            EXPECT_LT(Peak(clip.samples, 0, clip.samples.size()), kFullScale) << name << " at " << rate;
        }
        std::vector<int> band(static_cast<size_t>(4 * rate), 0);
        for (const std::string_view name : kBand) {
            const SynthClip clip = Render(name, rate);
            for (size_t i = 0; i < band.size(); ++i) band[i] += clip.samples[i];
        }
        const int peak = *std::max_element(band.begin(), band.end(),
                                           [](int a, int b) { return std::abs(a) < std::abs(b); });
        EXPECT_LT(std::abs(peak), kFullScale * 9 / 10) << "the band together at " << rate;
    }
}

// Energy at each of the twelve notes of the octave, over five octaves.
std::array<double, 12> PitchClasses(const SynthClip& clip)
{
    std::array<double, 12> energy{};
    for (int midi = 40; midi < 100; ++midi) {
        const double frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        // Goertzel: one frequency's power over the whole loop.
        const double coefficient = 2 * std::cos(2 * 3.14159265358979 * frequency / clip.rate);
        double previous = 0, before = 0;
        for (const int16_t sample : clip.samples) {
            const double now = sample + coefficient * previous - before;
            before = previous;
            previous = now;
        }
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
        for (size_t note = 0; note < 12; ++note) (kInKey[note] ? inKey : outOfKey) += energy[note];
        EXPECT_GT(inKey, 20 * outOfKey) << name;
    }
}

TEST(Synth, ShortSoundsStartAndEndInSilence)
{
    for (const std::string_view name : kOneShots) {
        const SynthClip clip = Render(name, 44100);
        const size_t millisecond = static_cast<size_t>(clip.rate / 1000);
        ASSERT_GT(clip.samples.size(), 10 * millisecond) << name;
        EXPECT_LT(std::abs(static_cast<int>(clip.samples.front())), kFullScale / 200) << name;
        EXPECT_LT(Peak(clip.samples, clip.samples.size() - millisecond, clip.samples.size()),
                  kFullScale / 100)
            << name;
        EXPECT_GT(Peak(clip.samples, 0, clip.samples.size()), kFullScale / 10) << name << " is heard";
    }
}

TEST(Synth, EveryRenderIsTheSame)
{
    for (const std::string_view name : SynthesisedClipNames())
        EXPECT_EQ(WavFile(Render(name, 44100)), WavFile(Render(name, 44100))) << name;
}

TEST(Synth, KnowsItsOwnSoundsByNameOnly)
{
    for (const std::string_view name : SynthesisedClipNames()) EXPECT_TRUE(IsSynthesised(name)) << name;
    for (const std::string_view name : {"band_vocals.wav", "Click", "", "drums"}) {
        EXPECT_FALSE(IsSynthesised(name)) << name;
        EXPECT_FALSE(Synthesise(name, 44100).has_value()) << name;
    }
}

}  // namespace
}  // namespace encore

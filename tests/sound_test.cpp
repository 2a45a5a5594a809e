// Sound on the desktop through SDL2_mixer: sources play, pause and resume
// their clips, loop, and fall back to silent play state when a clip or the
// audio device is missing; the band's looping parts keep in time with each
// other. SDL's dummy audio driver stands in for a sound card.

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "platform/sdl/SdlAudio.h"
#include "support/SdlTestKit.h"
#include "support/TempFolder.h"

namespace encore {
namespace {

// A 16-bit PCM WAV file of interleaved samples.
void WriteWav(const std::filesystem::path& file, uint32_t rate, uint16_t channels,
              const std::vector<int16_t>& pcm)
{
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), dataBytes);
}

// A mono WAV tone of `seconds`.
void WriteTone(const std::filesystem::path& file, double seconds)
{
    constexpr uint32_t kRate = 22050;
    const auto samples = static_cast<uint32_t>(seconds * kRate);
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
    WriteWav(file, kRate, 1, pcm);
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::StartSdlForTests();
        std::filesystem::create_directories(folder.path() / "audio");
        WriteTone(folder.path() / "audio" / "long.wav", 5);
        WriteTone(folder.path() / "audio" / "blip.wav", 0.05);
    }
    std::filesystem::path audio() const { return folder.path() / "audio"; }

    static AudioSource Source(std::string clip, bool loop = false)
    {
        AudioSource source;
        source.clip = std::move(clip);
        source.loop = loop;
        source.length = 0.5f;
        return source;
    }

    testing::TempFolder folder;
};

TEST_F(SoundTest, SourcesPlayPauseAndResume)
{
    SdlAudio sound(audio());
    ASSERT_TRUE(sound.heard());
    AudioSource music = Source("long.wav", true);
    AudioSource click = Source("long.wav");
    EXPECT_FALSE(sound.IsPlaying(music));

    sound.Play(music);
    sound.Play(click);
    EXPECT_TRUE(sound.IsPlaying(music));
    EXPECT_TRUE(sound.IsPlaying(click)) << "each source has a channel of its own";
    sound.Pause(music);
    EXPECT_FALSE(sound.IsPlaying(music));
    EXPECT_TRUE(sound.IsPlaying(click));
    sound.Play(music);
    EXPECT_TRUE(sound.IsPlaying(music));

    sound.Forget(click);
    EXPECT_FALSE(sound.IsPlaying(click));
}

TEST_F(SoundTest, OneShotsEndAndLoopsGoOn)
{
    SdlAudio sound(audio());
    ASSERT_TRUE(sound.heard());
    AudioSource once = Source("blip.wav");
    AudioSource looped = Source("blip.wav", true);
    sound.Play(once);
    sound.Play(looped);

    // The dummy driver plays in real time: a 50 ms clip is over well within two seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sound.IsPlaying(once) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sound.IsPlaying(once));
    EXPECT_TRUE(sound.IsPlaying(looped));
}

// Hears the mixed output: for each phase of a test, how many blocks were
// mixed and how many of them were not silent. Blocks are mixed in the audio
// thread; one counted in a phase was mixed after the phase began.
class Ear {
public:
    Ear() { Mix_SetPostMix(&Ear::Listen, this); }
    ~Ear() { Mix_SetPostMix(nullptr, nullptr); }
    Ear(const Ear&) = delete;
    Ear& operator=(const Ear&) = delete;

    // Starts the next phase and waits until `blocks` blocks are heard in it;
    // false if the mixer stalls.
    bool Hear(int blocks)
    {
        const int phase = phase_.fetch_add(1) + 1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocks_[phase].load() < blocks) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    int loud() const { return loud_[phase_.load()].load(); }

private:
    static void SDLCALL Listen(void* ear, Uint8* stream, int len)
    {
        Ear& self = *static_cast<Ear*>(ear);
        const int phase = self.phase_.load();
        if (phase >= kPhases) return;
        bool loud = false;
        for (int i = 0; i < len && !loud; ++i) loud = stream[i] != 0;
        if (loud) ++self.loud_[phase];
        ++self.blocks_[phase];
    }
    static constexpr int kPhases = 16;
    std::atomic<int> phase_{0};
    std::array<std::atomic<int>, kPhases> blocks_{};
    std::array<std::atomic<int>, kPhases> loud_{};
};

TEST_F(SoundTest, BandPartsJoiningLateOrResumingPlayInTimeToTheSample)
{
    SdlAudio sound(audio());
    ASSERT_TRUE(sound.heard());
    int rate = 0;
    Uint16 format = 0;
    int outputs = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0);
    if (format != AUDIO_S16SYS) GTEST_SKIP() << "the mixer does not mix 16-bit samples";

    // Two parts of a tenth of a second, in the mixer's own format so that they
    // are loaded as written: noise, and the same noise upside down. Mixed in
    // time they cancel out to silence; a single sample out of step is heard.
    const auto frames = static_cast<size_t>(rate / 10);
    std::vector<int16_t> noise(frames * static_cast<size_t>(outputs));
    uint32_t seed = 12345;
    for (int16_t& sample : noise) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(static_cast<int>(seed >> 20) % 8000 - 4000);
    }
    std::vector<int16_t> inverted(noise.size());
    for (size_t i = 0; i < noise.size(); ++i) inverted[i] = static_cast<int16_t>(-noise[i]);
    WriteWav(audio() / "vocals.wav", static_cast<uint32_t>(rate), static_cast<uint16_t>(outputs), noise);
    WriteWav(audio() / "guitar.wav", static_cast<uint32_t>(rate), static_cast<uint16_t>(outputs), inverted);
    AudioSource vocals = Source("vocals.wav", true);
    AudioSource guitar = Source("guitar.wav", true);
    // A mixer block is 1024 frames; a part is 4410 of them at 44.1 kHz, so a
    // dozen blocks see each part loop round more than twice.
    constexpr int kLoops = 12;
    Ear ear;

    sound.Play(vocals);
    ASSERT_TRUE(ear.Hear(kLoops));
    EXPECT_GT(ear.loud(), 0) << "the vocals alone are heard";

    sound.Play(guitar);  // a member joins mid-song
    ASSERT_TRUE(ear.Hear(kLoops));
    EXPECT_EQ(ear.loud(), 0) << "the guitar joined out of time";
    EXPECT_TRUE(sound.IsPlaying(vocals));
    EXPECT_TRUE(sound.IsPlaying(guitar));

    // Music off and on: the parts pause and resume one after another, blocks apart.
    sound.Pause(vocals);
    ASSERT_TRUE(ear.Hear(2));
    EXPECT_GT(ear.loud(), 0) << "the guitar alone";
    sound.Pause(guitar);
    ASSERT_TRUE(ear.Hear(2));
    EXPECT_EQ(ear.loud(), 0) << "all paused";
    sound.Play(vocals);
    ASSERT_TRUE(ear.Hear(3));
    sound.Play(guitar);
    ASSERT_TRUE(ear.Hear(kLoops));
    EXPECT_EQ(ear.loud(), 0) << "the guitar came back out of time";

    // The vocals played again over a guitar that started part-way into its clip.
    sound.Play(vocals);
    ASSERT_TRUE(ear.Hear(kLoops));
    EXPECT_EQ(ear.loud(), 0) << "the vocals restarted out of time";
}

TEST_F(SoundTest, ManySourcesGetChannels)
{
    SdlAudio sound(audio());
    ASSERT_TRUE(sound.heard());
    std::vector<AudioSource> band(80, Source("long.wav", true));
    for (AudioSource& member : band) sound.Play(member);
    for (const AudioSource& member : band) EXPECT_TRUE(sound.IsPlaying(member));
}

TEST_F(SoundTest, AMissingClipKeepsSilentPlayState)
{
    SdlAudio sound(audio());
    AudioSource missing = Source("no-such-clip.ogg");
    AudioSource outside = Source("../audio/long.wav");
    sound.Play(missing);
    sound.Play(outside);
    EXPECT_TRUE(sound.IsPlaying(missing));
    sound.Update(0.4);
    EXPECT_TRUE(sound.IsPlaying(missing));
    sound.Update(0.2);
    EXPECT_FALSE(sound.IsPlaying(missing)) << "a one-shot counts as playing for its length";
    EXPECT_FALSE(sound.IsPlaying(outside));
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheGameStaysSilent)
{
    const char* const before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudio sound(audio());
        EXPECT_FALSE(sound.heard());
        AudioSource music = Source("long.wav", true);
        sound.Play(music);
        sound.Update(10);
        EXPECT_TRUE(sound.IsPlaying(music));
        sound.Pause(music);
        EXPECT_FALSE(sound.IsPlaying(music));
    }
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
}  // namespace encore

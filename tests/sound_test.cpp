// Sound on the desktop through SDL2_mixer: sources play, pause and resume
// their clips, loop, and fall back to silent play state when a clip or the
// audio device is missing. SDL's dummy audio driver stands in for a sound card.

#include <gtest/gtest.h>
#include <stdlib.h>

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

// A mono 16-bit WAV tone of `seconds`.
void WriteTone(const std::filesystem::path& file, double seconds)
{
    constexpr uint32_t kRate = 22050;
    const auto samples = static_cast<uint32_t>(seconds * kRate);
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), dataBytes);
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

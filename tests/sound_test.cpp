// Sound on the desktop through SDL2_mixer: sources play, pause and resume
// the game's synthesised clips or a scene author's files, loop, and fall back
// to silent play state when a clip or the audio device is missing, saying so
// once in the log; the band's looping parts keep in time with each other.
// SDL's dummy audio driver stands in for a sound card.

#include <SDL_mixer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Synth.h"
#include "platform/scene/Audio.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/services/Services.h"
#include "support/ScopedSetting.h"
#include "support/SdlTestKit.h"
#include "support/TempFolder.h"

namespace encore {
namespace {

using testing::ScopedSetting;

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

    ScopedSetting driver{"SDL_AUDIODRIVER", "dummy"};
    const Song song = LoadSong(std::filesystem::path(ENCORE_SOURCE_ASSETS) / "song.json");
    testing::TempFolder folder;
    EventLog events;
    Log log{events};
};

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
    // The first block heard in the current phase, once `Hear` has returned true.
    const std::vector<uint8_t>& first() const { return first_[phase_.load()]; }
    // The last blocks heard, whatever their phase, one after another.
    std::vector<uint8_t> recent() const
    {
        const std::lock_guard<std::mutex> lock(recentMutex_);
        std::vector<uint8_t> heard;
        for (const std::vector<uint8_t>& block : recent_)
            heard.insert(heard.end(), block.begin(), block.end());
        return heard;
    }

private:
    static void SDLCALL Listen(void* ear, Uint8* stream, int len)
    {
        Ear& self = *static_cast<Ear*>(ear);
        const int phase = self.phase_.load();
        if (phase >= kPhases) return;
        bool loud = false;
        for (int i = 0; i < len && !loud; ++i) loud = stream[i] != 0;
        if (loud) ++self.loud_[phase];
        if (self.blocks_[phase].load() == 0) self.first_[phase].assign(stream, stream + len);
        {
            const std::lock_guard<std::mutex> lock(self.recentMutex_);
            self.recent_.emplace_back(stream, stream + len);
            if (self.recent_.size() > kRecent) self.recent_.pop_front();
        }
        ++self.blocks_[phase];
    }
    static constexpr int kPhases = 16;
    static constexpr size_t kRecent = 12;
    std::atomic<int> phase_{0};
    std::array<std::atomic<int>, kPhases> blocks_{};
    std::array<std::atomic<int>, kPhases> loud_{};
    std::array<std::vector<uint8_t>, kPhases> first_;
    mutable std::mutex recentMutex_;
    std::deque<std::vector<uint8_t>> recent_;
};

TEST_F(SoundTest, SynthesisedClipsPlayPauseAndResumeWithoutAnyFile)
{
    SdlAudio sound(folder.path() / "no-audio-here", song, log);
    ASSERT_TRUE(sound.heard());
    AudioSource music = Source("band_vocals", true);
    AudioSource jingle = Source("jingle_member");
    EXPECT_FALSE(sound.IsPlaying(music));
    Ear ear;

    sound.Play(music);
    sound.Play(jingle);
    EXPECT_TRUE(sound.IsPlaying(music));
    EXPECT_TRUE(sound.IsPlaying(jingle)) << "each source has a channel of its own";
    ASSERT_TRUE(ear.Hear(4));
    EXPECT_GT(ear.loud(), 0);
    sound.Pause(music);
    EXPECT_FALSE(sound.IsPlaying(music));
    EXPECT_TRUE(sound.IsPlaying(jingle));
    sound.Play(music);
    EXPECT_TRUE(sound.IsPlaying(music));

    sound.Forget(jingle);
    EXPECT_FALSE(sound.IsPlaying(jingle));
    EXPECT_THAT(log.lines(), ::testing::IsEmpty()) << "nothing was looked for on disk";
}

TEST_F(SoundTest, OneShotsEndAndLoopsGoOn)
{
    SdlAudio sound(audio(), song, log);
    ASSERT_TRUE(sound.heard());
    AudioSource once = Source("click");
    AudioSource looped = Source("coins_counter", true);
    sound.Play(once);
    sound.Play(looped);

    // The dummy driver plays in real time: a 60 ms click is over well within two seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sound.IsPlaying(once) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sound.IsPlaying(once));
    EXPECT_TRUE(sound.IsPlaying(looped));
}

// The synthesised parts as the mixer holds them: converted the way the
// backend converts them, so that the test can say what a block must hold.
std::vector<int16_t> MixerSamples(const Song& song, const std::string_view name, const int rate)
{
    const std::vector<uint8_t> wav = WavFile(*Synthesise(song, name, rate));
    Mix_Chunk* const chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (chunk == nullptr) return {};
    std::vector<int16_t> samples(chunk->alen / sizeof(int16_t));
    std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));
    Mix_FreeChunk(chunk);
    return samples;
}

int Peak(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& block)
{
    std::vector<int16_t> samples(block.size() / sizeof(int16_t));
    std::memcpy(samples.data(), block.data(), samples.size() * sizeof(int16_t));
    return samples;
}

// Where in the parts the mixed block starts, if from its sample `from` on it
// is all of them played together; nothing if no such place exists.
std::optional<size_t> InTimeAt(const std::vector<int16_t>& mixed,
                               const std::vector<std::vector<int16_t>>& parts, const size_t frameSamples,
                               const size_t from = 0)
{
    const size_t length = parts.front().size();
    for (size_t start = 0; start < length; start += frameSamples) {
        bool same = true;
        for (size_t i = from; i < mixed.size() && same; ++i) {
            int sum = 0;
            for (const auto& part : parts) sum += part[(start + i) % length];
            same = mixed[i] == std::clamp(sum, -32768, 32767);
        }
        if (same) return start;
    }
    return std::nullopt;
}

TEST_F(SoundTest, TheSynthesisedBandPlaysInTimeWhenAMemberJoins)
{
    SdlAudio sound(audio(), song, log);
    ASSERT_TRUE(sound.heard());
    int rate = 0;
    Uint16 format = 0;
    int outputs = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0);
    if (format != AUDIO_S16SYS) GTEST_SKIP() << "the mixer does not mix 16-bit samples";
    const std::vector<int16_t> vocals = MixerSamples(song, "band_vocals", rate);
    const std::vector<int16_t> drums = MixerSamples(song, "band_drums", rate);
    ASSERT_FALSE(vocals.empty());
    ASSERT_EQ(vocals.size(), drums.size());

    // At full volume the mixer adds the parts as they are, so a block of the
    // two in time is their sum from one sample on.
    AudioSource singer = Source("band_vocals", true);
    AudioSource drummer = Source("band_drums", true);
    singer.volume = 1;
    drummer.volume = 1;
    Ear ear;
    sound.Play(singer);
    ASSERT_TRUE(ear.Hear(3));  // the song is well under way
    sound.Play(drummer);
    ASSERT_TRUE(ear.Hear(2));
    const std::vector<int16_t> joining = Samples(ear.first());
    ASSERT_TRUE(ear.Hear(2));
    const std::vector<int16_t> later = Samples(ear.first());

    const auto frame = static_cast<size_t>(outputs);
    EXPECT_TRUE(InTimeAt(later, {vocals, drums}, frame).has_value()) << "the drums joined out of time";
    EXPECT_FALSE(InTimeAt(later, {vocals}, frame).has_value()) << "the drums are heard";

    // Joining mid-note, the drums rise from silence over a few milliseconds
    // instead of clicking in: the block starts as the vocals alone.
    const size_t faded = frame * static_cast<size_t>(rate) / 100;  // 10 ms in
    const std::optional<size_t> at = InTimeAt(joining, {vocals, drums}, frame, faded);
    ASSERT_TRUE(at.has_value()) << "the drums joined out of time";
    for (size_t i = 0; i < frame; ++i) EXPECT_EQ(joining[i], vocals[*at + i]) << "the drums came in at once";
}

TEST_F(SoundTest, BandPartsJoiningLateOrResumingPlayInTimeToTheSample)
{
    SdlAudio sound(audio(), song, log);
    ASSERT_TRUE(sound.heard());
    int rate = 0;
    Uint16 format = 0;
    int outputs = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0);
    if (format != AUDIO_S16SYS) GTEST_SKIP() << "the mixer does not mix 16-bit samples";

    // A scene author's files: two parts of a tenth of a second, in the mixer's own format so that they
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

    sound.Play(guitar);        // a member joins mid-song
    ASSERT_TRUE(ear.Hear(1));  // as it fades in
    ASSERT_TRUE(ear.Hear(kLoops));
    EXPECT_EQ(ear.loud(), 0) << "the guitar joined out of time";
    EXPECT_TRUE(sound.IsPlaying(vocals));
    EXPECT_TRUE(sound.IsPlaying(guitar));

    // Music off and on: the parts pause and resume one after another, blocks apart.
    sound.Pause(vocals);
    ASSERT_TRUE(ear.Hear(2));
    EXPECT_GT(ear.loud(), 0) << "the guitar alone";
    sound.Pause(guitar);
    ASSERT_TRUE(ear.Hear(1));  // as it fades out
    ASSERT_TRUE(ear.Hear(2));
    EXPECT_EQ(ear.loud(), 0) << "all paused";
    sound.Play(vocals);
    ASSERT_TRUE(ear.Hear(3));
    sound.Play(guitar);
    ASSERT_TRUE(ear.Hear(1));
    ASSERT_TRUE(ear.Hear(kLoops));
    EXPECT_EQ(ear.loud(), 0) << "the guitar came back out of time";

    // The vocals played again over a guitar that started part-way into its clip.
    sound.Play(vocals);
    ASSERT_TRUE(ear.Hear(1));
    ASSERT_TRUE(ear.Hear(kLoops));
    EXPECT_EQ(ear.loud(), 0) << "the vocals restarted out of time";
}

// Music switched off: the source is paused at once, and its sound tails off
// over a few milliseconds instead of being cut mid-wave; switched on again
// while it tails off, it comes back.
TEST_F(SoundTest, APausedLoopFadesOutInsteadOfClicking)
{
    SdlAudio sound(audio(), song, log);
    ASSERT_TRUE(sound.heard());
    int rate = 0;
    Uint16 format = 0;
    int outputs = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &outputs), 0);
    if (format != AUDIO_S16SYS) GTEST_SKIP() << "the mixer does not mix 16-bit samples";
    AudioSource music = Source("long.wav", true);  // a 440 Hz tone at a quarter of full scale
    Ear ear;
    sound.Play(music);
    ASSERT_TRUE(ear.Hear(3));
    ASSERT_GT(ear.loud(), 0);

    sound.Pause(music);
    EXPECT_FALSE(sound.IsPlaying(music)) << "paused at once";
    ASSERT_TRUE(ear.Hear(6));
    // The last of the tone, the fade and the silence after it.
    const std::vector<int16_t> heard = Samples(ear.recent());
    const auto frame = static_cast<size_t>(outputs);
    const size_t block = ear.first().size() / sizeof(int16_t);
    ASSERT_GT(Peak(heard, 0, heard.size() - 6 * block), 4000) << "the tone is heard before the pause";
    // Between two samples a 440 Hz tone of 8000 moves by about 500 at most;
    // a cut moves by up to 8000.
    int steepest = 0;
    for (size_t i = frame; i < heard.size(); ++i)
        steepest = std::max(steepest, std::abs(heard[i] - heard[i - frame]));
    EXPECT_LT(steepest, 1500) << "the tone was cut";
    for (size_t i = heard.size() - 2 * block; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << "still heard " << (heard.size() - i) / frame << " frames before the end";
    sound.Update(0.02);  // the game's next frame pauses the channel, its tail being over
    EXPECT_FALSE(sound.IsPlaying(music));

    sound.Play(music);
    EXPECT_TRUE(sound.IsPlaying(music));
    ASSERT_TRUE(ear.Hear(1));  // as it fades in
    ASSERT_TRUE(ear.Hear(2));
    EXPECT_EQ(ear.loud(), 2) << "on again";

    // Switched off and on within one frame: it plays on.
    sound.Pause(music);
    sound.Play(music);
    EXPECT_TRUE(sound.IsPlaying(music));
    ASSERT_TRUE(ear.Hear(1));
    ASSERT_TRUE(ear.Hear(2));
    EXPECT_EQ(ear.loud(), 2) << "on again";
}

TEST_F(SoundTest, ManySourcesGetChannels)
{
    SdlAudio sound(audio(), song, log);
    ASSERT_TRUE(sound.heard());
    std::vector<AudioSource> band(80, Source("band_bass", true));
    for (AudioSource& member : band) sound.Play(member);
    for (const AudioSource& member : band) EXPECT_TRUE(sound.IsPlaying(member));
}

TEST_F(SoundTest, AMissingClipKeepsSilentPlayStateAndIsReportedOnce)
{
    SdlAudio sound(audio(), song, log);
    AudioSource missing = Source("no-such-clip.ogg");
    AudioSource outside = Source("../audio/long.wav");
    AudioSource authored = Source("long.wav");
    sound.Play(missing);
    sound.Play(outside);
    sound.Play(authored);
    EXPECT_TRUE(sound.IsPlaying(missing));
    sound.Update(0.4);
    EXPECT_TRUE(sound.IsPlaying(missing));
    sound.Update(0.2);
    EXPECT_FALSE(sound.IsPlaying(missing)) << "a one-shot counts as playing for its length";
    EXPECT_FALSE(sound.IsPlaying(outside));
    EXPECT_TRUE(sound.IsPlaying(authored)) << "a file in the audio folder is heard (five seconds long)";
    sound.Play(missing);

    EXPECT_THAT(log.lines(),
                ::testing::ElementsAre(::testing::StartsWith("no sound clip \"no-such-clip.ogg\" in "),
                                       ::testing::StartsWith("no sound clip \"../audio/long.wav\" in ")));
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheGamePlaysOnSilentlyAndSaysSoOnce)
{
    const ScopedSetting noDevice{"SDL_AUDIODRIVER", "no-such-driver"};
    SdlAudio sound(audio(), song, log);
    EXPECT_FALSE(sound.heard());
    AudioSource music = Source("band_vocals", true);
    AudioSource click = Source("click");
    AudioSource file = Source("long.wav", true);
    for (int round = 0; round < 2; ++round) {
        sound.Play(music);
        sound.Play(click);
        sound.Play(file);
        sound.Update(10);
        EXPECT_TRUE(sound.IsPlaying(music));
        EXPECT_FALSE(sound.IsPlaying(click));
        sound.Pause(music);
        EXPECT_FALSE(sound.IsPlaying(music));
    }

    ASSERT_THAT(log.lines(), ::testing::SizeIs(1));
    EXPECT_THAT(log.lines().front(), ::testing::StartsWith("no sound: "));
    EXPECT_THAT(log.lines().front(), ::testing::EndsWith("; the game plays on silently"));
}

}  // namespace
}  // namespace encore

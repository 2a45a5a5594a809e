#pragma once

// Audio sources heard through SDL2_mixer. Each source has a mixer channel of
// its own. The sounds the game makes itself (platform/audio/Synth.h, from the
// song's description) are rendered at start, at the mixer's own rate, each on a thread of its own so that the
// game does not wait for them (a source played before its sound is ready
// waits for that one); any other clip name is a file under the assets' audio
// folder, loaded on first use. With no audio device, or for a clip that
// cannot be had, the source keeps the play state of silent audio, so the game
// runs the same without sound; the reason goes to the diagnostic log once.
//
// Looping clips of one length are the band's parts of one song: a loop that
// starts or resumes while another such loop plays joins it at the very
// sample that one has reached, so the parts stay in time however late a
// member joins. A loop fades in over a few milliseconds wherever it starts,
// and out when it is paused, so that joining mid-note or switching the music
// off does not click. The source is paused at once (it no longer counts as
// playing); only its sound tails off, and the mixer stops it once it has.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/Synth.h"
#include "platform/scene/Audio.h"

struct Mix_Chunk;

namespace encore {

class Log;

class SdlAudio final : public AudioBackend {
public:
    // Opens the default audio device (needs SDL; initialises its audio part)
    // and renders the song's clips. `log` outlives this backend.
    SdlAudio(std::filesystem::path audioFolder, Song song, Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Play(AudioSource& source) override;
    void Pause(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;
    void Update(double deltaTime) override;
    void Forget(const AudioSource& source) override;

    // False when no audio device could be opened: everything is silent.
    bool heard() const { return open_; }

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    // A copy of a clip that begins part-way through it and wraps around, so
    // that looping it forever keeps the offset.
    struct RotatedClip {
        std::vector<uint8_t> bytes;
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;  // declared last: freed before its bytes
    };
    // What the audio thread keeps of a looping voice; it holds this address.
    struct Meter {
        static constexpr uint64_t kNever = UINT64_MAX;      // no fade-out
        static constexpr uint64_t kAsked = UINT64_MAX - 1;  // one from the next block mixed
        std::atomic<uint64_t> mixed{0};                     // bytes of the chunk mixed since it started
        std::atomic<uint64_t> fadeFrom{0};                  // the count at which the last fade-in began
        std::atomic<uint64_t> fadeOutFrom{kNever};          // the count at which a pause's fade-out began
        uint32_t fadeBytes = 0;                             // 0: the output format is not faded
        uint32_t frameBytes = 4;
    };
    struct Voice {
        int channel = -1;
        Mix_Chunk* clip = nullptr;   // as loaded; null: not heard
        Mix_Chunk* chunk = nullptr;  // what the channel plays: the clip or `rotated`
        uint32_t startsAt = 0;       // where in the clip `chunk` begins, in bytes
        bool counted = false;        // `meter` is being kept: a looping start
        bool pausing = false;        // paused, fading out; the channel is paused once it is silent
        std::unique_ptr<Meter> meter = std::make_unique<Meter>();
        RotatedClip rotated;
    };
    static void Metered(int channel, void* stream, int len, void* meter);
    void StartSynthesising(Song song, int rate);
    Mix_Chunk* Clip(const std::string& name);
    int FreeChannel();
    const Voice* Heard(const AudioSource& source) const;
    // Another looping voice of the same length, playing now; null when none.
    const Voice* InTimeWith(const Voice& voice) const;
    // Where `voice` is in its clip, in bytes, once `mixed` bytes of it are mixed.
    uint32_t Position(const Voice& voice, uint64_t mixed) const;
    static RotatedClip Rotated(const Mix_Chunk& clip, uint32_t offset);
    // Pauses the channel of a voice whose fade-out is over.
    void FinishPause(Voice& voice);
    // Starts the channel on its clip, or when `reference` is given, at the
    // sample the reference plays next. False when the mixer refuses.
    bool Start(Voice& voice, bool loop, const Voice* reference);

    std::filesystem::path folder_;
    Log& log_;
    bool open_ = false;
    bool ownsSubsystem_ = false;
    uint32_t frameBytes_ = 4;                            // one sample of every output channel
    uint32_t fadeBytes_ = 0;                             // a loop's fade-in; 0 unless the output is 16-bit
    std::unordered_map<std::string, Mix_Chunk*> clips_;  // null: missing, said once
    std::unordered_map<std::string, std::future<SynthClip>> rendering_;  // synthesised, not yet in `clips_`
    std::unordered_map<const AudioSource*, Voice> voices_;
    std::vector<const AudioSource*> channels_;  // the source on each channel, or null
    SilentAudio silent_;                        // for sources that cannot be heard
};

}  // namespace encore

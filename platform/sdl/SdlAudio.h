#pragma once

// Audio sources heard through SDL2_mixer. Each source has a mixer channel of
// its own; clips are files under the assets' audio folder, loaded once. With
// no audio device, or for a clip that cannot be read, the source keeps the
// play state of silent audio, so the game runs the same without sound.
//
// Looping clips of one length are the band's parts of one song: a loop that
// starts or resumes while another such loop plays joins it at the very
// sample that one has reached, so the parts stay in time however late a
// member joins.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Audio.h"

struct Mix_Chunk;

namespace encore {

class SdlAudio final : public AudioBackend {
public:
    // Opens the default audio device (needs SDL; initialises its audio part).
    explicit SdlAudio(std::filesystem::path audioFolder);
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
    struct Voice {
        int channel = -1;
        Mix_Chunk* clip = nullptr;   // as loaded; null: not heard
        Mix_Chunk* chunk = nullptr;  // what the channel plays: the clip or `rotated`
        uint32_t startsAt = 0;       // where in the clip `chunk` begins, in bytes
        bool counted = false;        // `mixed` is being counted: a looping start
        // Bytes of `chunk` mixed since it started, counted in the audio thread,
        // which holds this address.
        std::unique_ptr<std::atomic<uint64_t>> mixed = std::make_unique<std::atomic<uint64_t>>(0);
        RotatedClip rotated;
    };
    Mix_Chunk* Clip(const std::string& name);
    int FreeChannel();
    const Voice* Heard(const AudioSource& source) const;
    // Another looping voice of the same length, playing now; null when none.
    const Voice* InTimeWith(const Voice& voice) const;
    // Where `voice` is in its clip, in bytes, once `mixed` bytes of it are mixed.
    uint32_t Position(const Voice& voice, uint64_t mixed) const;
    static RotatedClip Rotated(const Mix_Chunk& clip, uint32_t offset);
    // Starts the channel on its clip, or when `reference` is given, at the
    // sample the reference plays next. False when the mixer refuses.
    bool Start(Voice& voice, bool loop, const Voice* reference);

    std::filesystem::path folder_;
    bool open_ = false;
    bool ownsSubsystem_ = false;
    uint32_t frameBytes_ = 4;                            // one sample of every output channel
    std::unordered_map<std::string, Mix_Chunk*> clips_;  // null: missing, said once
    std::unordered_map<const AudioSource*, Voice> voices_;
    std::vector<const AudioSource*> channels_;  // the source on each channel, or null
    SilentAudio silent_;                        // for sources that cannot be heard
};

}  // namespace encore

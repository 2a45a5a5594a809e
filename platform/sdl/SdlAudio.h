#pragma once

// Audio sources heard through SDL2_mixer. Each source has a mixer channel of
// its own; clips are files under the assets' audio folder, loaded once. With
// no audio device, or for a clip that cannot be read, the source keeps the
// play state of silent audio, so the game runs the same without sound.

#include <filesystem>
#include <string>
#include <unordered_map>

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
    struct Voice {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* Clip(const std::string& name);
    int FreeChannel();
    const Voice* Heard(const AudioSource& source) const;

    std::filesystem::path folder_;
    bool open_ = false;
    bool ownsSubsystem_ = false;
    std::unordered_map<std::string, Mix_Chunk*> clips_;  // null: missing, said once
    std::unordered_map<const AudioSource*, Voice> voices_;
    std::vector<const AudioSource*> channels_;  // the source on each channel, or null
    SilentAudio silent_;                        // for sources that cannot be heard
};

}  // namespace encore

#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace encore {

namespace {

constexpr int kFirstChannels = 32;

int MixerVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Clip names come from the scene; one that climbs out of the audio folder is no clip.
bool SafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

}  // namespace

SdlAudio::SdlAudio(std::filesystem::path audioFolder) : folder_(std::move(audioFolder))
{
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            fmt::print(stderr, "encore: no sound: {}\n", SDL_GetError());
            return;
        }
        ownsSubsystem_ = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        fmt::print(stderr, "encore: no sound: {}\n", Mix_GetError());
        Mix_Quit();
        return;
    }
    open_ = true;
    channels_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), nullptr);
}

SdlAudio::~SdlAudio()
{
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : clips_)
            if (chunk != nullptr) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Clip(const std::string& name)
{
    const auto found = clips_.find(name);
    if (found != clips_.end()) return found->second;

    Mix_Chunk* chunk = nullptr;
    std::filesystem::path file;
    if (SafeName(name)) {
        std::vector<std::filesystem::path> candidates{folder_ / name};
        if (std::filesystem::path(name).extension().empty()) {
            candidates.push_back(folder_ / (name + ".ogg"));
            candidates.push_back(folder_ / (name + ".wav"));
        }
        for (const auto& candidate : candidates) {
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) {
                file = candidate;
                break;
            }
        }
    }
    if (file.empty()) {
        fmt::print(stderr, "encore: no sound clip \"{}\" in {}\n", name, folder_.string());
    } else {
        chunk = Mix_LoadWAV(file.c_str());
        if (chunk == nullptr)
            fmt::print(stderr, "encore: cannot read sound clip {}: {}\n", file.string(), Mix_GetError());
    }
    clips_.emplace(name, chunk);
    return chunk;
}

int SdlAudio::FreeChannel()
{
    const auto free = std::find(channels_.begin(), channels_.end(), nullptr);
    if (free != channels_.end()) return static_cast<int>(free - channels_.begin());
    const int first = static_cast<int>(channels_.size());
    const int allocated = Mix_AllocateChannels(first * 2);
    if (allocated <= first) return -1;
    channels_.resize(static_cast<size_t>(allocated), nullptr);
    return first;
}

const SdlAudio::Voice* SdlAudio::Heard(const AudioSource& source) const
{
    const auto found = voices_.find(&source);
    if (found == voices_.end() || found->second.chunk == nullptr) return nullptr;
    return &found->second;
}

void SdlAudio::Play(AudioSource& source)
{
    Mix_Chunk* const chunk = open_ ? Clip(source.clip) : nullptr;
    if (chunk == nullptr) {
        if (const auto found = voices_.find(&source);
            found != voices_.end() && found->second.chunk != nullptr) {
            Mix_HaltChannel(found->second.channel);
            found->second.chunk = nullptr;
        }
        silent_.Play(source);
        return;
    }
    Voice& voice = voices_[&source];
    if (voice.channel < 0) {
        voice.channel = FreeChannel();
        if (voice.channel < 0) {
            voices_.erase(&source);
            silent_.Play(source);
            return;
        }
        channels_[static_cast<size_t>(voice.channel)] = &source;
    }
    Mix_Volume(voice.channel, MixerVolume(source.volume));
    if (voice.chunk == chunk && Mix_Playing(voice.channel) != 0 && Mix_Paused(voice.channel) != 0) {
        Mix_Resume(voice.channel);
        return;
    }
    // Playing a source that is playing starts it again from the beginning.
    voice.chunk = chunk;
    if (Mix_PlayChannel(voice.channel, chunk, source.loop ? -1 : 0) < 0) {
        voice.chunk = nullptr;
        silent_.Play(source);
    }
}

void SdlAudio::Pause(AudioSource& source)
{
    if (const Voice* const voice = Heard(source)) {
        Mix_Pause(voice->channel);
        return;
    }
    silent_.Pause(source);
}

bool SdlAudio::IsPlaying(const AudioSource& source) const
{
    if (const Voice* const voice = Heard(source)) {
        return Mix_Playing(voice->channel) != 0 && Mix_Paused(voice->channel) == 0 &&
               Mix_GetChunk(voice->channel) == voice->chunk;
    }
    return silent_.IsPlaying(source);
}

void SdlAudio::Update(double deltaTime)
{
    silent_.Update(deltaTime);
    for (const auto& [source, voice] : voices_)
        if (voice.channel >= 0) Mix_Volume(voice.channel, MixerVolume(source->volume));
}

void SdlAudio::Forget(const AudioSource& source)
{
    silent_.Forget(source);
    const auto found = voices_.find(&source);
    if (found == voices_.end()) return;
    if (found->second.channel >= 0) {
        Mix_HaltChannel(found->second.channel);
        channels_[static_cast<size_t>(found->second.channel)] = nullptr;
    }
    voices_.erase(found);
}

}  // namespace encore

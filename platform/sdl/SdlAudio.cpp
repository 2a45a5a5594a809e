#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/Synth.h"
#include "platform/sdl/LibraryMessages.h"
#include "platform/services/Services.h"

namespace encore {

namespace {

constexpr int kFirstChannels = 32;
constexpr double kFadeInSeconds = 0.005;

int MixerVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// A channel effect that counts what the channel mixes, fades in the first
// bytes after a start or a resume and fades out those after a pause, leaving
// silence behind it until the channel is paused. It works on the mixer's copy
// of the chunk.
void SdlAudio::Metered(int, void* stream, const int len, void* data)
{
    Meter& meter = *static_cast<Meter*>(data);
    const uint64_t before = meter.mixed.fetch_add(static_cast<uint64_t>(len), std::memory_order_relaxed);
    if (meter.fadeBytes == 0) return;
    const uint64_t inFrom = meter.fadeFrom.load(std::memory_order_relaxed);
    const uint64_t inUntil = inFrom + meter.fadeBytes;
    // A fade-out asked for starts with this block, wherever the game's frame was.
    uint64_t outFrom = meter.fadeOutFrom.load();
    if (outFrom == Meter::kAsked && meter.fadeOutFrom.compare_exchange_strong(outFrom, before))
        outFrom = before;
    const uint64_t after = before + static_cast<uint64_t>(len);
    if (before >= inUntil && after <= outFrom) return;
    auto* const samples = static_cast<int16_t*>(stream);
    const auto count = static_cast<size_t>(len) / sizeof(int16_t);
    for (size_t i = 0; i < count; ++i) {
        uint64_t at = before + i * sizeof(int16_t);
        at -= at % meter.frameBytes;  // every output channel of a frame alike
        double gain = 1;
        if (at < inUntil) gain = at <= inFrom ? 0.0 : static_cast<double>(at - inFrom) / meter.fadeBytes;
        if (at >= outFrom)
            gain *= at - outFrom >= meter.fadeBytes
                        ? 0.0
                        : 1.0 - static_cast<double>(at - outFrom) / meter.fadeBytes;
        if (gain != 1) samples[i] = static_cast<int16_t>(std::lround(samples[i] * gain));
    }
}

namespace {

// Clip names come from the scene; one that climbs out of the audio folder is no clip.
bool SafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

}  // namespace

SdlAudio::SdlAudio(std::filesystem::path audioFolder, Song song, Log& log)
    : folder_(std::move(audioFolder)), log_(log)
{
    std::string failure;  // why nothing is heard
    {
        const LibraryMessages held(log_, "sound library");
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
                ownsSubsystem_ = true;
            else
                failure = SDL_GetError();
        }
        if (failure.empty()) {
            Mix_Init(MIX_INIT_OGG);
            if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
                failure = Mix_GetError();
                Mix_Quit();
            }
        }
    }
    if (!failure.empty()) {
        log_.Write(fmt::format("no sound: {}; the game plays on silently", failure));
        return;
    }
    open_ = true;
    int frequency = MIX_DEFAULT_FREQUENCY;
    Uint16 format = 0;
    int outputs = 0;
    if (Mix_QuerySpec(&frequency, &format, &outputs) != 0) {
        frameBytes_ =
            static_cast<uint32_t>(std::max(1, outputs * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8));
        if (format == AUDIO_S16SYS)
            fadeBytes_ = static_cast<uint32_t>(std::lround(kFadeInSeconds * frequency)) * frameBytes_;
    }
    channels_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), nullptr);
    StartSynthesising(std::move(song), frequency);
}

SdlAudio::~SdlAudio()
{
    if (open_) {
        Mix_HaltChannel(-1);
        voices_.clear();  // their copies of clips go while the mixer is still open
        for (auto& [name, chunk] : clips_)
            if (chunk != nullptr) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::ChunkDeleter::operator()(Mix_Chunk* chunk) const
{
    Mix_FreeChunk(chunk);
}

void SdlAudio::StartSynthesising(Song song, const int rate)
{
    // Where no thread can be had, a sound is rendered when it is first played.
    constexpr auto kPolicy = std::launch::async | std::launch::deferred;
    const auto shared = std::make_shared<const Song>(std::move(song));
    for (const std::string& name : SynthesisedClipNames(*shared))
        rendering_.emplace(
            name, std::async(kPolicy, [shared, name, rate] { return *Synthesise(*shared, name, rate); }));
}

Mix_Chunk* SdlAudio::Clip(const std::string& name)
{
    const auto found = clips_.find(name);
    if (found != clips_.end()) return found->second;

    if (const auto pending = rendering_.find(name); pending != rendering_.end()) {
        const std::vector<uint8_t> wav = WavFile(pending->second.get());
        rendering_.erase(pending);
        // The loader converts the clip to the mixer's format and keeps its own copy.
        Mix_Chunk* const chunk =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (chunk == nullptr)
            log_.Write(fmt::format("cannot make the sound \"{}\": {}", name, Mix_GetError()));
        clips_.emplace(name, chunk);
        return chunk;
    }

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
        log_.Write(fmt::format("no sound clip \"{}\" in {}", name, folder_.string()));
    } else {
        chunk = Mix_LoadWAV(file.c_str());
        if (chunk == nullptr)
            log_.Write(fmt::format("cannot read sound clip {}: {}", file.string(), Mix_GetError()));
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

const SdlAudio::Voice* SdlAudio::InTimeWith(const Voice& voice) const
{
    if (voice.clip->alen == 0) return nullptr;
    // Channel order, so that the same scene picks the same part every run.
    for (const AudioSource* const source : channels_) {
        if (source == nullptr) continue;
        const Voice& other = voices_.at(source);
        if (&other == &voice || !other.counted || other.chunk == nullptr) continue;
        if (other.clip->alen != voice.clip->alen) continue;
        if (Mix_Playing(other.channel) != 0 && Mix_Paused(other.channel) == 0 &&
            Mix_GetChunk(other.channel) == other.chunk)
            return &other;
    }
    return nullptr;
}

uint32_t SdlAudio::Position(const Voice& voice, const uint64_t mixed) const
{
    const uint64_t length = voice.clip->alen;
    const auto position = static_cast<uint32_t>((voice.startsAt + mixed % length) % length);
    return position - position % frameBytes_;
}

SdlAudio::RotatedClip SdlAudio::Rotated(const Mix_Chunk& clip, const uint32_t offset)
{
    RotatedClip copy;
    copy.bytes.resize(clip.alen);
    std::memcpy(copy.bytes.data(), clip.abuf + offset, clip.alen - offset);
    std::memcpy(copy.bytes.data() + (clip.alen - offset), clip.abuf, offset);
    copy.chunk.reset(Mix_QuickLoad_RAW(copy.bytes.data(), clip.alen));
    return copy;
}

bool SdlAudio::Start(Voice& voice, const bool loop, const Voice* const reference)
{
    // The reference is mixed on while this start is made ready. Should a
    // block of it be mixed in between, the start is off by that block (or that
    // block went uncounted here), so it is made again from the new position.
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        const uint64_t before = reference != nullptr ? reference->meter->mixed.load() : 0;
        const uint32_t offset = reference != nullptr ? Position(*reference, before) : 0;
        RotatedClip copy = offset != 0 ? Rotated(*voice.clip, offset) : RotatedClip{};
        Mix_Chunk* const chunk = copy.chunk != nullptr ? copy.chunk.get() : voice.clip;

        // Counting starts before playing, so that the first block is counted.
        Mix_HaltChannel(voice.channel);
        Mix_UnregisterAllEffects(voice.channel);
        Meter& meter = *voice.meter;
        meter.mixed.store(0);
        meter.fadeFrom.store(0);
        meter.fadeOutFrom.store(Meter::kNever);
        voice.pausing = false;
        meter.fadeBytes = fadeBytes_;
        meter.frameBytes = frameBytes_;
        voice.counted = loop && Mix_RegisterEffect(voice.channel, Metered, nullptr, &meter) != 0;
        if (Mix_PlayChannel(voice.channel, chunk, loop ? -1 : 0) < 0) {
            Mix_UnregisterAllEffects(voice.channel);
            voice.counted = false;
            return false;
        }
        voice.chunk = chunk;
        voice.startsAt = copy.chunk != nullptr ? offset : 0;
        std::swap(voice.rotated, copy);  // the copy played before goes now that the channel has left it
        if (reference == nullptr || reference->meter->mixed.load() == before || attempt == kAttempts)
            return true;
    }
}

void SdlAudio::Play(AudioSource& source)
{
    Mix_Chunk* const clip = open_ ? Clip(source.clip) : nullptr;
    if (clip == nullptr) {
        if (const auto found = voices_.find(&source);
            found != voices_.end() && found->second.chunk != nullptr) {
            Mix_HaltChannel(found->second.channel);
            found->second.chunk = nullptr;
            found->second.counted = false;
            found->second.pausing = false;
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
    // Played again while it fades out, a part has kept its place: it fades
    // back in from there.
    if (voice.pausing && voice.clip == clip && Mix_Playing(voice.channel) != 0 &&
        Mix_Paused(voice.channel) == 0) {
        voice.pausing = false;
        voice.meter->fadeOutFrom.store(Meter::kNever);
        voice.meter->fadeFrom.store(voice.meter->mixed.load());
        return;
    }
    const bool resumable = voice.clip == clip && voice.chunk != nullptr && Mix_Playing(voice.channel) != 0 &&
                           Mix_Paused(voice.channel) != 0;
    voice.clip = clip;
    const Voice* const reference = source.loop ? InTimeWith(voice) : nullptr;
    // A part paused with the others comes back where the band is now, not
    // where it stopped: the pauses reach the channels one after another.
    if (resumable && reference == nullptr) {
        if (voice.counted) {
            voice.meter->fadeOutFrom.store(Meter::kNever);
            voice.meter->fadeFrom.store(voice.meter->mixed.load());
        }
        Mix_Resume(voice.channel);
        return;
    }
    // Playing a source that is playing starts it again from the beginning, or
    // from where the band is.
    if (!Start(voice, source.loop, reference)) {
        voice.chunk = nullptr;
        silent_.Play(source);
    }
}

void SdlAudio::Pause(AudioSource& source)
{
    const Voice* const heard = Heard(source);
    if (heard == nullptr) {
        silent_.Pause(source);
        return;
    }
    Voice& voice = voices_.at(&source);
    if (voice.pausing) return;
    // A loop tails off from the next sample the mixer mixes; the channel is
    // paused when the tail is over (Update sees to it).
    if (voice.counted && voice.meter->fadeBytes != 0 && Mix_Playing(voice.channel) != 0 &&
        Mix_Paused(voice.channel) == 0) {
        voice.meter->fadeOutFrom.store(Meter::kAsked);
        voice.pausing = true;
        return;
    }
    Mix_Pause(voice.channel);
}

void SdlAudio::FinishPause(Voice& voice)
{
    const Meter& meter = *voice.meter;
    const uint64_t from = meter.fadeOutFrom.load();
    if (from >= Meter::kAsked || meter.mixed.load() < from + meter.fadeBytes) return;
    Mix_Pause(voice.channel);
    voice.pausing = false;
}

bool SdlAudio::IsPlaying(const AudioSource& source) const
{
    if (const Voice* const voice = Heard(source)) {
        return !voice->pausing && Mix_Playing(voice->channel) != 0 && Mix_Paused(voice->channel) == 0 &&
               Mix_GetChunk(voice->channel) == voice->chunk;
    }
    return silent_.IsPlaying(source);
}

void SdlAudio::Update(double deltaTime)
{
    silent_.Update(deltaTime);
    for (auto& [source, voice] : voices_) {
        if (voice.channel < 0) continue;
        Mix_Volume(voice.channel, MixerVolume(source->volume));
        if (voice.pausing) FinishPause(voice);
    }
}

void SdlAudio::Forget(const AudioSource& source)
{
    silent_.Forget(source);
    const auto found = voices_.find(&source);
    if (found == voices_.end()) return;
    if (found->second.channel >= 0) {
        Mix_HaltChannel(found->second.channel);
        Mix_UnregisterAllEffects(found->second.channel);  // they count into this voice
        channels_[static_cast<size_t>(found->second.channel)] = nullptr;
    }
    voices_.erase(found);
}

}  // namespace encore

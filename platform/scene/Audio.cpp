/*
 * Lets audio sources play without sound. A source reports play and pause as events and passes them
 * to the engine's audio; SilentAudio keeps a voice per source and counts down its remaining time.
 * Update drops a voice that has run out, while QuietFrames and SkipFrames let a stretch of frames
 * in which no clip ends be passed in one go. Voices hold plain pointers, so Forget must be called
 * before a source is destroyed.
 */
#include "platform/scene/Audio.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace encore {

// --- AudioSource ----------------------------------------------------------------

namespace {

// Testers read which source played by its controller field, or by where it
// sits in the scene when no controller names it.
std::string SourceName(const AudioSource& source)
{
    return source.boundName.empty() ? source.gameObject().Path() : source.boundName;
}

}  // namespace

void AudioSource::Play()
{
    // A source outside an engine ignores the call; engine() is used only after this test.
    if (gameObject().engine() == nullptr) return;
    engine().events().Audio(SourceName(*this), "play");
    engine().audio().Play(*this);
}

void AudioSource::Pause()
{
    if (gameObject().engine() == nullptr) return;
    engine().events().Audio(SourceName(*this), "pause");
    engine().audio().Pause(*this);
}

bool AudioSource::IsPlaying() const
{
    return gameObject().engine() != nullptr && engine().audio().IsPlaying(*this);
}

void AudioSource::Reflect(FieldVisitor& v)
{
    Visit(v, "clip", clip);
    Visit(v, "loop", loop);
    Visit(v, "volume", volume);
    Visit(v, "length", length);
}

// --- SilentAudio ----------------------------------------------------------------

void SilentAudio::Play(AudioSource& source)
{
    const auto it = std::find_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& voice) { return voice.source == &source; });
    // A paused voice goes on with the time it had left; only one that is not paused starts over.
    if (it != voices_.end() && it->paused) {
        it->paused = false;
        return;
    }
    // A negative time marks a loop, which the countdowns leave alone.
    const double remaining = source.loop ? -1.0 : static_cast<double>(source.length);
    if (it != voices_.end()) {
        it->remaining = remaining;  // playing again starts the clip over
        return;
    }
    voices_.push_back({&source, remaining});
}

void SilentAudio::Pause(AudioSource& source)
{
    for (Voice& voice : voices_)
        if (voice.source == &source) voice.paused = true;
}

bool SilentAudio::IsPlaying(const AudioSource& source) const
{
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& voice) { return voice.source == &source && !voice.paused; });
}

void SilentAudio::Update(double deltaTime)
{
    for (Voice& voice : voices_)
        if (!voice.paused && voice.remaining >= 0)
            voice.remaining = std::max(0.0, voice.remaining - deltaTime);
    // The comparison with 0 is exact because max pins the end there. Paused voices stay, so they
    // can resume.
    std::erase_if(voices_, [](const Voice& voice) { return !voice.paused && voice.remaining == 0; });
}

int64_t SilentAudio::QuietFrames(double deltaTime, int64_t limit) const
{
    // Counted down as Update does, to the frame in which a clip ends.
    int64_t quiet = limit;
    // With 1.0 left, steps of 0.25 and a limit of 10, the clip ends in the fourth frame, so 3 are
    // quiet. Lowering `quiet` also ends the inner loop, and later voices are searched only that
    // far.
    for (const Voice& voice : voices_) {
        if (voice.paused || voice.remaining < 0) continue;
        double remaining = voice.remaining;
        for (int64_t frame = 0; frame < quiet; ++frame) {
            remaining = std::max(0.0, remaining - deltaTime);
            if (remaining == 0) quiet = frame;
        }
    }
    return quiet;
}

void SilentAudio::SkipFrames(int64_t count, double deltaTime)
{
    // Subtracts frame by frame, not count times deltaTime, so rounding matches that of Update.
    // Nothing is erased here: a voice brought to 0 still counts as playing until the next Update.
    for (Voice& voice : voices_)
        if (!voice.paused && voice.remaining >= 0)
            for (int64_t frame = 0; frame < count; ++frame)
                voice.remaining = std::max(0.0, voice.remaining - deltaTime);
}

void SilentAudio::Forget(const AudioSource& source)
{
    std::erase_if(voices_, [&](const Voice& voice) { return voice.source == &source; });
}

}  // namespace encore

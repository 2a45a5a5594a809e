/*
 * Keeps two records of each sound: state_ holds the play state the game reads back, and the page
 * makes it heard. Play and Pause update state_ first, then tell the page, which knows a source by
 * a number that lasts until Forget or StopAll. Clip is separate from both: it renders a sound by
 * name and rate and caches it.
 */
#include "platform/web/WebAudio.h"

#include <emscripten.h>
#include <fmt/format.h>

#include "platform/services/Services.h"

namespace encore {

namespace {

// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(void, AudioPlay, (int id, const char* clip, int loop, float volume),
      { encoreHost.audio.play(id, UTF8ToString(clip), loop !== 0, volume); });
EM_JS(void, AudioStop, (int id), { encoreHost.audio.stop(id); });
EM_JS(void, AudioStopAll, (), { encoreHost.audio.stopAll(); });
// clang-format on

}  // namespace

int WebAudio::IdOf(const AudioSource& source)
{
    // The key is the source's address, so a source must be forgotten before it is destroyed; a new
    // one at the same address would inherit its number.
    const auto found = ids_.find(&source);
    if (found != ids_.end()) return found->second;
    return ids_.emplace(&source, nextId_++).first->second;
}

void WebAudio::Play(AudioSource& source)
{
    state_.Play(source);
    AudioPlay(IdOf(source), source.clip.c_str(), source.loop ? 1 : 0, source.volume);
}

void WebAudio::Pause(AudioSource& source)
{
    state_.Pause(source);
    AudioStop(IdOf(source));
}

bool WebAudio::IsPlaying(const AudioSource& source) const
{
    return state_.IsPlaying(source);
}

void WebAudio::Update(double deltaTime)
{
    state_.Update(deltaTime);
}

void WebAudio::Forget(const AudioSource& source)
{
    state_.Forget(source);
    const auto found = ids_.find(&source);
    if (found == ids_.end()) return;
    AudioStop(found->second);
    ids_.erase(found);
}

void WebAudio::StopAll()
{
    AudioStopAll();
    // nextId_ keeps counting, so a source of the next game gets a number the page has not seen.
    ids_.clear();
    state_ = SilentAudio{};
}

const SynthClip* WebAudio::Clip(const std::string& name, int rate)
{
    const auto key = std::pair{name, rate};
    if (const auto found = clips_.find(key); found != clips_.end()) return &found->second;
    std::optional<SynthClip> made = Synthesise(song_, name, rate);
    if (!made) {
        if (!missing_[name]) log_.Write(fmt::format("no such sound: {}", name));
        missing_[name] = true;
        return nullptr;
    }
    // Map entries do not move, so pointers handed out earlier stay valid as clips are added.
    return &clips_.emplace(key, std::move(*made)).first->second;
}

}  // namespace encore

// The song's description on any text: a SongError of one line, or a song
// whose every sound renders, in stereo, to a clip of samples.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/audio/Synth.h"

using namespace encore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<Song> song;
    try {
        song = ReadSong(text, "fuzz");
    } catch (const SongError& error) {
        fuzz::ExpectOneLine("SongError", error.what(), text);
        return 0;
    } catch (const std::exception& error) {
        fuzz::Fail("not a SongError", error.what());
    }
    // The lowest rate: the same code, the fewest samples.
    for (const std::string& name : SynthesisedClipNames(*song)) {
        const std::optional<SynthClip> clip = Synthesise(*song, name, 8000);
        if (!clip || clip->channels != 2 || clip->samples.size() % 2 != 0) fuzz::Fail("no clip", name);
    }
    return 0;
}

// The scene loader on any text: a SceneError of one line, or a scene that
// loads and then plays through without a stop: a few seconds with taps,
// every operation its controls are bound to, every toggle both ways, more
// seconds, and the quit step.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "app/GameComponents.h"
#include "fuzz/FuzzCheck.h"
#include "platform/load/SceneLoader.h"
#include "tests/support/PlayThrough.h"

using namespace encore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Scene scene = LoadSceneText(text, "fuzz", GameFactory());
    } catch (const SceneError& error) {
        fuzz::ExpectOneLine("SceneError", error.what(), text);
        return 0;
    } catch (const std::exception& error) {
        fuzz::Fail("not a SceneError", error.what());
    }
    try {
        testing::GameFixture game;
        game.LoadText(text);
        testing::PlayThrough(game);
    } catch (const std::exception& error) {
        fuzz::Fail("a loaded scene failed to run", error.what());
    }
    return 0;
}

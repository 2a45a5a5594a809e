// The scene loader on any text: a SceneError of one line, or a scene that
// loads, begins, plays a few hundred frames and quits.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/SceneLoader.h"
#include "tests/support/GameFixture.h"

using namespace encore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    testing::GameFixture game;
    std::optional<Scene> scene;
    try {
        scene = LoadSceneText(text, "fuzz", GameFactory());
    } catch (const SceneError& error) {
        fuzz::ExpectOneLine("SceneError", error.what());
        return 0;
    } catch (const std::exception& error) {
        fuzz::Fail("not a SceneError", error.what());
    }
    scene.reset();
    try {
        game.LoadText(text);
        game.Begin();
        for (int second = 0; second < 5; ++second) {
            game.Tap();
            game.Frames(60);
        }
        game.Quit();
    } catch (const std::exception& error) {
        fuzz::Fail("a loaded scene failed to run", error.what());
    }
    return 0;
}

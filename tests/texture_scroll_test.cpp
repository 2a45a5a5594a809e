// Stage textures that slide with the game clock.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/draw/Visuals.h"
#include "tests/support/GameFixture.h"

namespace encore {
namespace {

using testing::GameFixture;

// Two objects drawing the same texture; only the first one scrolls.
std::string Scene(const std::string& speeds)
{
    // The speeds text is pasted straight after "UvScroll" inside the same JSON object, so it has
    // to be empty or begin with a comma. Empty text leaves both speeds at the component's
    // defaults.
    return R"({"objects": [
        {"name": "Floor", "components": [{"type": "Renderer", "texture": "lights"},
                                         {"type": "UvScroll")" +
           speeds + R"(}]},
        {"name": "Wall", "components": [{"type": "Renderer", "texture": "lights"}]}]})";
}

std::pair<float, float> Offset(const GameFixture& game, std::string_view path)
{
    return game.Widget<Renderer>(path).material().TextureOffset("_MainTex");
}

TEST(TextureScroll, TheOffsetFollowsTheGameClock)
{
    struct Case {
        const char* speeds;
        double seconds;
        std::pair<float, float> offset;
    };
    // The expected offset is minus the speed times the seconds: 1.5 for 2 s gives -3, and -0.25
    // for 2 s gives 0.5. A speed of 0 holds its axis still.
    const Case cases[] = {
        {"", 0, {0, 0}},
        {"", 2, {-1, -1}},   // the default half a texture per second, both ways
        {"", 10, {-5, -5}},  // never wrapped
        {R"(, "scrollSpeed_u": 0, "scrollSpeed_v": 1.5)", 2, {0, -3}},
        {R"(, "scrollSpeed_u": -0.25, "scrollSpeed_v": 0)", 2, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speeds {" << c.speeds << "} at " << c.seconds << " s");
        // A new game for each case, so no scrolling carries over from the case before.
        GameFixture game;
        game.LoadText(Scene(c.speeds));
        game.Begin();
        game.Run(c.seconds);
        const auto [u, v] = Offset(game, "/Floor");
        EXPECT_NEAR(u, c.offset.first, 1e-4);
        EXPECT_NEAR(v, c.offset.second, 1e-4);
        // The wall names the same texture but has no scroll component, so it must stay at zero
        // while the floor slides.
        EXPECT_EQ(Offset(game, "/Wall"), (std::pair<float, float>{0, 0}))
            << "each renderer has its own material";
    }
}

}  // namespace
}  // namespace encore

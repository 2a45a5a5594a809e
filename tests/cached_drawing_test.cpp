// A frame drawn in pieces, where it differs from the last one and only
// where it shows (not under an opaque window), shows the very pixels of the
// same frame drawn whole: the game's own scene played through its busy
// moments (coins counting up, fans arriving, a shop opening, standing open
// over the sliding lights and closing with its tweens, a quiz, the
// save's notice coming and going), compared pixel for pixel.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sdl/SdlRenderer.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SdlTestKit.h"

namespace encore {
namespace {

using testing::GameFixture;
using testing::SurfaceCanvas;

const std::filesystem::path kAssets = ENCORE_SOURCE_ASSETS;

// The first pixel where the two surfaces differ, or "" when none does.
std::string FirstDifference(const SDL_Surface& a, const SDL_Surface& b)
{
    for (int y = 0; y < a.h; ++y) {
        const auto* rowA = static_cast<const uint8_t*>(a.pixels) + y * a.pitch;
        const auto* rowB = static_cast<const uint8_t*>(b.pixels) + y * b.pitch;
        if (std::memcmp(rowA, rowB, static_cast<size_t>(a.w) * 4) == 0) continue;
        for (int x = 0; x < a.w; ++x)
            if (std::memcmp(rowA + x * 4, rowB + x * 4, 3) != 0)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    return "";
}

struct Pair {
    SurfaceCanvas cachedSurface, wholeSurface;
    SdlRenderer cached, whole;

    Pair(int w, int h)
        : cachedSurface(w, h),
          wholeSurface(w, h),
          cached(cachedSurface.renderer(), kAssets, DefaultFontFiles({}), SurfaceCanvas::kFormat),
          whole(wholeSurface.renderer(), kAssets, DefaultFontFiles({}), SurfaceCanvas::kFormat)
    {
        whole.SetCaching(false);
    }

    // Draws the frame both ways; how much of it the cached one drew again.
    double Draw(const GameObject& root, const std::string& when)
    {
        const SdlRenderer::Drawn pieces = cached.Draw(root);
        const SdlRenderer::Drawn all = whole.Draw(root);
        EXPECT_TRUE(all.changed);
        SDL_RenderFlush(&cachedSurface.renderer());
        SDL_RenderFlush(&wholeSurface.renderer());
        EXPECT_EQ(FirstDifference(cachedSurface.surface(), wholeSurface.surface()), "") << when;
        long area = 0;
        for (const SDL_Rect& rect : pieces.rects) area += static_cast<long>(rect.w) * rect.h;
        return pieces.changed
                   ? static_cast<double>(area) / (cachedSurface.surface().w * cachedSurface.surface().h)
                   : 0;
    }
};

TEST(CachedDrawing, FramesDrawnInPiecesMatchFramesDrawnWhole)
{
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{400, 300}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GameFixture game;
        game.Launch(kAssets / "scene.json");
        Pair pair(w, h);
        EXPECT_TRUE(pair.cached.caching());
        double redrawn = 0;
        int frames = 0;
        const auto play = [&](int count, const std::string& when) {
            for (int i = 0; i < count; ++i) {
                game.Frames(1);
                redrawn += pair.Draw(game.engine().root(), when + " frame " + std::to_string(i));
                ++frames;
            }
        };
        play(60, "start");
        game.Press("/Canvas/BandNamePanel/Panel/Confirm");
        play(90, "name given");
        for (int tap = 0; tap < 5; ++tap) {
            game.Tap();
            play(20, "tapping");
        }
        game.Press("/Canvas/BandButton");
        play(40, "shop opening");
        // Left open, the list stands still over the sliding lights: only
        // the slivers of them beside the panel are drawn again (at the
        // window's size, where the backdrop is not stretched).
        play(30, "shop open");
        const double redrawnBefore = redrawn;
        const int framesBefore = frames;
        play(120, "shop open, the lights sliding under it");
        if (w == 540) {
            EXPECT_LT((redrawn - redrawnBefore) / (frames - framesBefore), 0.02);
        }
        game.Press("/Canvas/BandShop/Panel/Close");
        play(40, "shop closing");
        game.Run(25);  // fans arrive, the first offer comes
        play(120, "later");
        for (int second = 0; second < 60 && !game.Shown("/Canvas/QuizWindow"); ++second) game.Run(1);
        EXPECT_TRUE(game.Shown("/Canvas/QuizWindow"));
        play(120, "a quiz open");
        // The save's notice comes and goes over the top of the frame.
        pair.cached.SetNotice("Progress cannot be saved");
        pair.whole.SetNotice("Progress cannot be saved");
        play(10, "notice shown");
        pair.cached.SetNotice("");
        pair.whole.SetNotice("");
        play(10, "notice gone");
        // The main screen scrolls its lights and counts its coins, but most
        // of it stands still.
        EXPECT_LT(redrawn / frames, 0.5);
    }
}

// An output that lost its pixels (a window uncovered) gets the kept canvas
// copied whole: the frame as it was, sent whole, though nothing changed.
TEST(CachedDrawing, AnOutputThatLostItsPixelsGetsTheKeptFrameWhole)
{
    GameFixture game;
    game.Launch(kAssets / "scene.json");
    game.Frames(30);
    SurfaceCanvas restSurface(540, 960);
    SurfaceCanvas lostSurface(540, 960);
    SdlRenderer rest(restSurface.renderer(), kAssets, DefaultFontFiles({}), SurfaceCanvas::kFormat);
    SdlRenderer lost(lostSurface.renderer(), kAssets, DefaultFontFiles({}), SurfaceCanvas::kFormat);
    // A few frames, so that every picture has its rasterisation at its size.
    for (int frame = 0; frame < 3; ++frame) {
        rest.Draw(game.engine().root());
        lost.Draw(game.engine().root());
    }
    SDL_RenderFlush(&restSurface.renderer());
    SDL_RenderFlush(&lostSurface.renderer());
    SDL_FillRect(&lostSurface.surface(), nullptr, SDL_MapRGB(lostSurface.surface().format, 255, 0, 255));

    lost.Invalidate();
    const SdlRenderer::Drawn drawn = lost.Draw(game.engine().root());
    SDL_RenderFlush(&lostSurface.renderer());
    ASSERT_EQ(drawn.rects.size(), 1u);
    EXPECT_EQ(drawn.rects[0].w, 540);
    EXPECT_EQ(drawn.rects[0].h, 960);
    EXPECT_EQ(FirstDifference(lostSurface.surface(), restSurface.surface()), "");
    EXPECT_FALSE(lost.Draw(game.engine().root()).changed) << "and nothing again after that";
}

// An output that forgets its pixels, or a caller who asks, gets every frame whole.
TEST(CachedDrawing, WithoutCachingEveryFrameIsDrawnWhole)
{
    GameFixture game;
    game.Launch(kAssets / "scene.json");
    SurfaceCanvas surface(180, 320);
    SdlRenderer renderer(surface.renderer(), kAssets, DefaultFontFiles({}));
    renderer.SetCaching(false);
    for (int i = 0; i < 3; ++i) {
        const SdlRenderer::Drawn drawn = renderer.Draw(game.engine().root());
        EXPECT_TRUE(drawn.changed);
        ASSERT_EQ(drawn.rects.size(), 1u);
        EXPECT_EQ(drawn.rects[0].w, 180);
        EXPECT_EQ(drawn.rects[0].h, 320);
    }
    renderer.SetCaching(true);
    renderer.Draw(game.engine().root());
    EXPECT_FALSE(renderer.Draw(game.engine().root()).changed) << "nothing moved between the two frames";
    renderer.Invalidate();
    EXPECT_TRUE(renderer.Draw(game.engine().root()).changed) << "a lost output is drawn again";
}

}  // namespace
}  // namespace encore

// Pictures are rasterised at the size they are drawn at, so that they are
// copied pixel for pixel: at once for a picture's first size, after two
// frames for a size it moves to, and stretched from the nearest in between.

#include <gtest/gtest.h>

#include <utility>

#include "platform/sdl/SdlArt.h"
#include "support/SdlTestKit.h"

namespace encore {
namespace {

std::pair<int, int> SizeOf(SDL_Texture* texture)
{
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return {w, h};
}

TEST(PictureSizes, ASteadySizeGetsARasterisationOfItsOwn)
{
    testing::SurfaceCanvas surface(16, 16);
    PictureCache pictures(surface.renderer(), std::filesystem::path(ENCORE_TEST_DATA) / "art");
    // figure.svg is 60 x 120.
    EXPECT_EQ(SizeOf(pictures.Get("figure", 30, 60)), std::pair(30, 60)) << "the first size, at once";
    pictures.EndFrame();

    EXPECT_EQ(SizeOf(pictures.Get("figure", 45, 90)), std::pair(30, 60)) << "a new size waits a frame";
    pictures.EndFrame();
    EXPECT_EQ(SizeOf(pictures.Get("figure", 45, 90)), std::pair(45, 90)) << "held for two frames";
    EXPECT_EQ(SizeOf(pictures.Get("figure", 30, 60)), std::pair(30, 60)) << "both are kept while drawn";
    EXPECT_EQ(pictures.textures(), 2u);
    pictures.EndFrame();

    // Rounding to whole pixels leaves the shape a pixel off: still exact.
    SDL_Texture* const rounded = pictures.Get("figure", 31, 61);
    pictures.EndFrame();
    EXPECT_NE(pictures.Get("figure", 31, 61), rounded);
    EXPECT_EQ(SizeOf(pictures.Get("figure", 31, 61)), std::pair(31, 61));
    pictures.EndFrame();

    // Another shape keeps the picture's own, fitted inside.
    pictures.Get("figure", 100, 60);
    pictures.EndFrame();
    EXPECT_EQ(SizeOf(pictures.Get("figure", 100, 60)), std::pair(30, 60));

    // Sizes not drawn for a while go; the last one drawn stays.
    for (int frame = 0; frame < 200; ++frame) {
        pictures.Get("figure", 45, 90);
        pictures.EndFrame();
    }
    EXPECT_EQ(pictures.textures(), 1u);
}

}  // namespace
}  // namespace encore

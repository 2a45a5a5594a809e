// The parts of the output a frame draws again: rectangles cut to the
// output, merged where they overlap or lie side by side, cut apart where the
// box around them would waste, grown to hold a stretched picture whole.

#include <gtest/gtest.h>

#include <vector>

#include "platform/draw/DirtyRegion.h"

namespace encore {
namespace {

TEST(DirtyRegion, RectanglesAreCutToTheOutputAndMergedWhereTheyOverlap)
{
    struct Case {
        const char* what;
        std::vector<PixelRect> added;
        std::vector<PixelRect> expected;
    };
    const std::vector<Case> cases = {
        {"apart", {{0, 0, 10, 10}, {50, 50, 10, 10}}, {{0, 0, 10, 10}, {50, 50, 10, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"side by side along an edge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
        {"touching at a corner stay apart",
         {{0, 0, 10, 10}, {10, 10, 10, 10}},
         {{0, 0, 10, 10}, {10, 10, 10, 10}}},
        // Two spots that just touch: the box around both would double the pixels drawn.
        {"a corner's overlap is cut out",
         {{0, 0, 40, 40}, {38, 38, 40, 40}},
         {{0, 0, 40, 40}, {38, 40, 40, 38}, {40, 38, 38, 2}}},
        {"a chain merges whole", {{0, 0, 10, 10}, {20, 0, 10, 10}, {8, 0, 14, 5}}, {{0, 0, 30, 10}}},
        {"cut to the output", {{-5, 90, 20, 20}}, {{0, 90, 15, 10}}},
        {"outside or empty", {{200, 0, 5, 5}, {3, 3, 0, 4}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirtyRegion region(PixelRect{0, 0, 100, 100});
        for (const PixelRect& rect : c.added) region.Add(rect);
        EXPECT_EQ(region.rects(), c.expected);
    }
}

// Past the most pieces, the two that waste the fewest pixels when joined
// become one; every pixel added is still in the region.
TEST(DirtyRegion, ManyPiecesAreJoinedWhereTheyLieClosest)
{
    DirtyRegion region(PixelRect{0, 0, 1000, 100});
    std::vector<PixelRect> added;
    for (int i = 0; i < static_cast<int>(DirtyRegion::kMostRects); ++i)
        added.push_back({i * 60, i * 5, 10, 10});
    added.push_back({11, 0, 10, 10});  // beside the first, a pixel apart
    for (const PixelRect& rect : added) region.Add(rect);
    ASSERT_EQ(region.rects().size(), DirtyRegion::kMostRects);
    EXPECT_EQ(region.rects()[0], (PixelRect{0, 0, 21, 10}));
    for (const PixelRect& rect : added) {
        bool held = false;
        for (const PixelRect& piece : region.rects()) held = held || piece.Contains(rect);
        EXPECT_TRUE(held) << rect.x << "," << rect.y;
    }
}

// A stretched picture is drawn whole or not at all: every piece it touches
// grows to hold it, and pieces that then overlap merge.
TEST(DirtyRegion, SwallowGrowsEveryPieceThatTouchesTheRectangle)
{
    DirtyRegion region(PixelRect{0, 0, 100, 100});
    region.Add({0, 0, 10, 10});
    region.Add({60, 0, 10, 10});
    EXPECT_FALSE(region.Swallow({30, 30, 10, 10})) << "touches nothing";
    EXPECT_FALSE(region.Swallow({2, 2, 5, 5})) << "already inside";
    EXPECT_TRUE(region.Swallow({5, 5, 60, 10}));
    EXPECT_EQ(region.rects(), (std::vector<PixelRect>{{0, 0, 70, 15}}));
}

}  // namespace
}  // namespace encore

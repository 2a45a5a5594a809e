// A frame's draw list against the last one: what lies under an opaque call
// shows nowhere, so a change there is no change, and a piece of the output
// under a cover is drawn from the cover on, uncleared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/DrawList.h"

namespace encore {
namespace {

// A call's bytes are its name.
void Add(DrawList& list, const std::string& name, PixelRect bounds, PixelRect covers = {})
{
    list.Add(nullptr, name.data(), name.size(), bounds, true, covers);
}

// What the drawing did, in order: "clear", "clip", then the calls' names.
class Recorder final : public DrawListOutput {
public:
    std::vector<std::string> done;

    void ClearTo(const PixelRect&) override { done.push_back("clear"); }
    void ClipTo(const PixelRect&) override { done.push_back("clip"); }
    void Replay(const DrawList& list, const DrawList::Call& call) override
    {
        done.emplace_back(reinterpret_cast<const char*>(list.data(call)), call.bytes);
    }
    void Unclip() override {}
};

constexpr PixelRect kOutput{0, 0, 200, 200};
constexpr PixelRect kPanel{50, 50, 100, 100};  // an opaque window's panel

// The lights at `x`, then a window's veil and panel over part of the output.
DrawList Frame(PixelRect lights)
{
    DrawList list;
    Add(list, "backdrop", kOutput, kOutput);
    Add(list, "lights@" + std::to_string(lights.x) + "," + std::to_string(lights.y), lights);
    Add(list, "veil", kOutput);
    Add(list, "panel", kPanel, kPanel);
    list.Hide();
    return list;
}

TEST(DrawList, AChangeUnderAnOpaqueCallIsNoChange)
{
    struct Case {
        const char* what;
        PixelRect before, after;
        std::vector<PixelRect> redrawn;
    };
    const std::vector<Case> cases = {
        {"wholly under the panel", {60, 60, 20, 20}, {62, 60, 20, 20}, {}},
        {"out from under its top", {60, 40, 20, 20}, {62, 40, 20, 20}, {{60, 40, 22, 10}}},
        {"beside it", {0, 0, 20, 20}, {2, 0, 20, 20}, {{0, 0, 22, 20}}},
        // Across the panel: what shows is a band each side of it.
        {"across it", {0, 60, 200, 20}, {0, 62, 200, 20}, {{0, 60, 50, 22}, {150, 60, 50, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirtyRegion region(kOutput);
        DrawList::Differences(Frame(c.before), Frame(c.after), region);
        EXPECT_EQ(region.rects(), c.redrawn);
    }
}

// Hide only narrows where a call shows; without it every call shows over
// its bounds, and the same change is drawn again.
TEST(DrawList, WithoutHidingEveryCallShowsOverItsBounds)
{
    DrawList before;
    DrawList after;
    Add(before, "lights", {60, 60, 20, 20});
    Add(before, "panel", kPanel, kPanel);
    Add(after, "lights moved", {62, 60, 20, 20});
    Add(after, "panel", kPanel, kPanel);
    DirtyRegion region(kOutput);
    DrawList::Differences(before, after, region);
    EXPECT_EQ(region.rects(), (std::vector<PixelRect>{{60, 60, 22, 20}}));
}

TEST(DrawList, APieceIsDrawnFromTheLastCallThatCoversIt)
{
    const DrawList list = Frame({0, 60, 200, 20});
    struct Case {
        const char* what;
        PixelRect piece;
        std::vector<std::string> done;
    };
    const std::vector<Case> cases = {
        {"inside the panel", {60, 60, 10, 10}, {"clip", "panel"}},
        {"beside it, over the lights", {10, 62, 10, 10}, {"clip", "backdrop", "lights@0,60", "veil"}},
        {"above the lights", {10, 10, 10, 10}, {"clip", "backdrop", "veil"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirtyRegion region(kOutput);
        region.Add(c.piece);
        Recorder out;
        DrawPieces(list, region, kOutput, out);
        EXPECT_EQ(out.done, c.done);
    }

    // With nothing that covers it, a piece is cleared first.
    DrawList bare;
    Add(bare, "lights", {0, 0, 50, 50});
    bare.Hide();
    DirtyRegion region(kOutput);
    region.Add({10, 10, 10, 10});
    Recorder out;
    DrawPieces(bare, region, kOutput, out);
    EXPECT_EQ(out.done, (std::vector<std::string>{"clear", "clip", "lights"}));
}

}  // namespace
}  // namespace encore

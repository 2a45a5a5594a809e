#pragma once

// One frame's drawing as the list of calls it makes, kept until the next
// frame so that the two can be compared: what differs is drawn again, the
// rest of the output is left as it is. Each front-end records its own calls
// (SDL's geometry, a canvas's pictures) as plain bytes; how two frames are
// compared and how the parts that differ are drawn again is the same for all.

#include <cstddef>
#include <vector>

#include "platform/draw/DirtyRegion.h"
#include "platform/draw/SceneDrawing.h"

namespace encore {

class DrawList {
public:
    struct Call {
        const void* picture = nullptr;  // what it draws from, as the painter knows it; null for a plain fill
        size_t firstByte = 0, bytes = 0;
        PixelRect bounds;  // the output pixels it may touch
        // Drawn through a clip, it gives the pixels it gives drawn whole.
        bool clipsExactly = true;
        // The output pixels it paints whatever lay under them (an opaque
        // picture or fill); empty for none.
        PixelRect covers;
        size_t hash = 0;
        // Where it may show: its bounds less what later calls cover, in
        // up to kMostShown rectangles (Hide).
        size_t firstShown = 0, shownCount = 0;
    };
    static constexpr size_t kMostShown = 4;

    void Clear();
    // Records a call: `data` is all that it draws, as the front-end replays
    // it; two calls with the same picture and bytes draw the same pixels.
    void Add(const void* picture, const void* data, size_t bytes, const PixelRect& bounds, bool clipsExactly,
             const PixelRect& covers = {});

    const std::vector<Call>& calls() const { return calls_; }
    // The call's bytes, as they were recorded.
    const unsigned char* data(const Call& call) const { return bytes_.data() + call.firstByte; }

    // Takes out of every call's place what the calls after it cover, so
    // that what lies under an opaque window changes nothing and is not
    // drawn. Until then (and without it) a call shows over all its bounds.
    void Hide();
    // Where the call may show on the output.
    const PixelRect* shownBegin(const Call& call) const { return shown_.data() + call.firstShown; }
    const PixelRect* shownEnd(const Call& call) const { return shownBegin(call) + call.shownCount; }
    bool Shows(const Call& call) const { return call.shownCount > 0; }
    bool ShowsIn(const Call& call, const PixelRect& rect) const;

    // Where `next` differs from `previous`: the places where the calls that
    // are not in both show, in the same order. Calls that do not clip
    // exactly are then taken whole wherever the region touches them.
    static void Differences(const DrawList& previous, const DrawList& next, DirtyRegion& region);

private:
    bool Same(const Call& mine, const DrawList& other, const Call& theirs) const;
    void AddShownTo(const Call& call, DirtyRegion& region) const;

    std::vector<unsigned char> bytes_;
    std::vector<Call> calls_;
    std::vector<PixelRect> shown_;
};

// The output pixels a shape from (left, top) to (right, bottom) may touch,
// with a pixel of margin all round: each rasteriser's edge rules are its own.
PixelRect CoveringPixels(float left, float top, float right, float bottom);

// What a frame puts on the output.
enum class Redraw {
    Nothing,  // the output still shows it
    Pieces,   // the region, in pieces
    Whole,
};

// How the frame `next` is drawn after `previous`. `compare`: the output
// still shows `previous`; `pieces`: it keeps its pixels, so parts of it may
// be drawn again. `region` (bounded by the output) gets what differs.
Redraw PlanRedraw(const DrawList& previous, const DrawList& next, bool compare, bool pieces,
                  DirtyRegion& region);

// What a front-end that keeps its output's pixels holds between frames: the
// calls of the frame the output shows, and of the frame being made.
class FrameLists {
public:
    // A frame begins, drawn inside `canvas` (output pixels).
    void Begin(const PixelRect& canvas);
    DrawList& next() { return next_; }
    const PixelRect& canvas() const { return canvasNow_; }

    // How the frame being made goes on an output of this size. It is
    // compared with the one shown only when `compare` and the output still
    // shows it, at the same size and with the same canvas; `pieces` as
    // PlanRedraw.
    Redraw Plan(const PixelRect& output, bool compare, bool pieces, DirtyRegion& region) const;
    // The frame being made is on the output now.
    void Shown(const PixelRect& output);
    // The output lost its pixels: the next frame is drawn whole.
    void Invalidate() { showing_ = false; }

    // The frame the output shows, its output and its canvas; for drawing it
    // again. Nothing before the first frame.
    bool showing() const { return showing_; }
    const DrawList& shown() const { return shown_; }
    const PixelRect& shownOutput() const { return output_; }
    const PixelRect& shownCanvas() const { return canvas_; }

private:
    bool showing_ = false;
    PixelRect output_, canvas_;  // the shown frame's
    PixelRect canvasNow_;        // the frame being made
    DrawList shown_, next_;
};

// The output pixels that a quad over `target` (on whole pixels), showing
// the part u0..u1, v0..v1 of a picture of texW x texH texels, surely
// paints opaque when the picture's texels `opaque` let nothing show
// through: where they land, a texel and a pixel in from each edge that
// may be scaled, unless `whole` (opaque all over: all of the quad).
PixelRect OpaqueCover(const PixelRect& opaque, bool whole, int texW, int texH, const OutputRect& target,
                      float u0, float v0, float u1, float v1);

// What a front-end does to put a draw list on its output.
class DrawListOutput {
public:
    virtual ~DrawListOutput() = default;
    // Fills `rect` with the background, whatever clip was set.
    virtual void ClearTo(const PixelRect& rect) = 0;
    // Nothing is drawn outside `rect` until the next clip.
    virtual void ClipTo(const PixelRect& rect) = 0;
    virtual void Replay(const DrawList& list, const DrawList::Call& call) = 0;
    // No clip any more.
    virtual void Unclip() = 0;
};

// The whole output cleared, then every call that shows (every call, unless
// `onlyShown`), inside `canvas`.
void DrawWhole(const DrawList& list, const PixelRect& output, const PixelRect& canvas, DrawListOutput& out,
               bool onlyShown = true);
// Each piece of the region drawn again by the calls that show in it,
// through a clip, from the last one that covers it whole (else cleared
// first); the calls that would not clip exactly lie wholly inside a piece.
void DrawPieces(const DrawList& list, const DirtyRegion& region, const PixelRect& canvas,
                DrawListOutput& out);

}  // namespace encore

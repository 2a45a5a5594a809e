#include "platform/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace encore {

namespace {

// How far ahead in the last frame's list a call is looked for: far enough
// for the objects a frame adds or removes, short enough to stay cheap.
constexpr size_t kLookAhead = 64;

size_t Mix(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

size_t HashBytes(const void* data, size_t size)
{
    // FNV-1a: a call is a few dozen bytes.
    size_t hash = static_cast<size_t>(1469598103934665603ull);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * static_cast<size_t>(1099511628211ull);
    return hash;
}

}  // namespace

void DrawList::Clear()
{
    bytes_.clear();
    calls_.clear();
}

void DrawList::Add(const void* picture, const void* data, size_t bytes, const PixelRect& bounds,
                   bool clipsExactly)
{
    Call call;
    call.picture = picture;
    call.firstByte = bytes_.size();
    call.bytes = bytes;
    call.bounds = bounds;
    call.clipsExactly = clipsExactly;
    call.hash = Mix(std::hash<const void*>{}(picture), HashBytes(data, bytes));
    const auto* const first = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), first, first + bytes);
    calls_.push_back(call);
}

bool DrawList::Same(const Call& mine, const DrawList& other, const Call& theirs) const
{
    return mine.hash == theirs.hash && mine.picture == theirs.picture && mine.bytes == theirs.bytes &&
           std::memcmp(data(mine), other.data(theirs), mine.bytes) == 0;
}

// The calls found in both lists in the same order draw the same pixels
// wherever no other call reaches: a pixel outside every unmatched call sees
// the same calls, in the same order, in both frames.
void DrawList::Differences(const DrawList& previous, const DrawList& next, DirtyRegion& region)
{
    size_t from = 0;  // the first call of the previous list not yet passed
    for (const Call& call : next.calls_) {
        const size_t end = std::min(previous.calls_.size(), from + kLookAhead);
        size_t match = end;
        for (size_t i = from; i < end; ++i) {
            if (next.Same(call, previous, previous.calls_[i])) {
                match = i;
                break;
            }
        }
        if (match == end) {
            region.Add(call.bounds);
            continue;
        }
        for (size_t i = from; i < match; ++i) region.Add(previous.calls_[i].bounds);
        from = match + 1;
    }
    for (size_t i = from; i < previous.calls_.size(); ++i) region.Add(previous.calls_[i].bounds);

    // A call that does not clip exactly is drawn whole or not at all.
    if (region.empty()) return;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Call& call : next.calls_)
            if (!call.clipsExactly && region.Swallow(call.bounds)) grew = true;
    }
}

PixelRect CoveringPixels(float left, float top, float right, float bottom)
{
    const int x0 = static_cast<int>(std::floor(left)) - 1;
    const int y0 = static_cast<int>(std::floor(top)) - 1;
    return {x0, y0, static_cast<int>(std::ceil(right)) + 1 - x0,
            static_cast<int>(std::ceil(bottom)) + 1 - y0};
}

Redraw PlanRedraw(const DrawList& previous, const DrawList& next, bool compare, bool pieces,
                  DirtyRegion& region)
{
    if (!compare) return Redraw::Whole;
    DrawList::Differences(previous, next, region);
    if (region.empty()) return Redraw::Nothing;
    // Past half the output, one pass over everything is cheaper than pieces.
    if (pieces && region.area() * 2 <= region.bounds().area()) return Redraw::Pieces;
    return Redraw::Whole;
}

void FrameLists::Begin(const PixelRect& canvas)
{
    canvasNow_ = canvas;
    next_.Clear();
}

Redraw FrameLists::Plan(const PixelRect& output, bool compare, bool pieces, DirtyRegion& region) const
{
    const bool stillShown = showing_ && output == output_ && canvasNow_ == canvas_;
    return PlanRedraw(shown_, next_, compare && stillShown, pieces, region);
}

void FrameLists::Shown(const PixelRect& output)
{
    showing_ = true;
    output_ = output;
    canvas_ = canvasNow_;
    std::swap(shown_, next_);
}

void DrawWhole(const DrawList& list, const PixelRect& output, const PixelRect& canvas, DrawListOutput& out)
{
    out.ClearTo(output);
    out.ClipTo(canvas);
    for (const DrawList::Call& call : list.calls()) out.Replay(list, call);
    out.Unclip();
}

void DrawPieces(const DrawList& list, const DirtyRegion& region, const PixelRect& canvas, DrawListOutput& out)
{
    for (const PixelRect& piece : region.rects()) {
        out.ClearTo(piece);
        const PixelRect inside = piece.Intersection(canvas);
        if (inside.empty()) continue;
        out.ClipTo(inside);
        for (const DrawList::Call& call : list.calls())
            if (call.bounds.Overlaps(inside)) out.Replay(list, call);
    }
    out.Unclip();
}

}  // namespace encore

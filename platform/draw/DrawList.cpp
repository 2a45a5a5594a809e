#include "platform/draw/DrawList.h"

#include <algorithm>
#include <array>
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
    shown_.clear();
}

void DrawList::Add(const void* picture, const void* data, size_t bytes, const PixelRect& bounds,
                   bool clipsExactly, const PixelRect& covers)
{
    Call call;
    call.picture = picture;
    call.firstByte = bytes_.size();
    call.bytes = bytes;
    call.bounds = bounds;
    call.clipsExactly = clipsExactly;
    call.covers = covers.Intersection(bounds);
    call.hash = Mix(std::hash<const void*>{}(picture), HashBytes(data, bytes));
    call.firstShown = shown_.size();
    call.shownCount = bounds.empty() ? 0 : 1;
    if (!bounds.empty()) shown_.push_back(bounds);
    const auto* const first = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), first, first + bytes);
    calls_.push_back(call);
}

// From the last call back, each call's bounds less the covers of the calls
// after it. A cover that would cut a call in more pieces than are kept is
// passed over for that call: it then shows a little more than it does.
void DrawList::Hide()
{
    shown_.clear();
    std::vector<PixelRect> covers;
    for (size_t i = calls_.size(); i-- > 0;) {
        Call& call = calls_[i];
        std::array<PixelRect, kMostShown> pieces{call.bounds};
        size_t count = call.bounds.empty() ? 0 : 1;
        for (const PixelRect& cover : covers) {
            if (count == 0) break;
            std::array<PixelRect, kMostShown * 4> cut;
            size_t cutCount = 0;
            for (size_t p = 0; p < count; ++p) cutCount += Subtract(pieces[p], cover, cut.data() + cutCount);
            if (cutCount > kMostShown) continue;
            std::copy(cut.begin(), cut.begin() + static_cast<long>(cutCount), pieces.begin());
            count = cutCount;
        }
        call.firstShown = shown_.size();
        call.shownCount = count;
        shown_.insert(shown_.end(), pieces.begin(), pieces.begin() + static_cast<long>(count));
        if (!call.covers.empty() && std::none_of(covers.begin(), covers.end(), [&](const PixelRect& cover) {
                return cover.Contains(call.covers);
            }))
            covers.push_back(call.covers);
    }
}

bool DrawList::ShowsIn(const Call& call, const PixelRect& rect) const
{
    return std::any_of(shownBegin(call), shownEnd(call),
                       [&](const PixelRect& shown) { return shown.Overlaps(rect); });
}

void DrawList::AddShownTo(const Call& call, DirtyRegion& region) const
{
    for (const PixelRect* shown = shownBegin(call); shown != shownEnd(call); ++shown) region.Add(*shown);
}

bool DrawList::Same(const Call& mine, const DrawList& other, const Call& theirs) const
{
    return mine.hash == theirs.hash && mine.picture == theirs.picture && mine.bytes == theirs.bytes &&
           mine.covers == theirs.covers && std::memcmp(data(mine), other.data(theirs), mine.bytes) == 0;
}

// The calls found in both lists in the same order draw the same pixels
// wherever no other call shows: a pixel outside every unmatched call's
// shown place sees the same calls, in the same order, in both frames, from
// the last one that covers it (which is in both, as it shows there).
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
            next.AddShownTo(call, region);
            continue;
        }
        for (size_t i = from; i < match; ++i) previous.AddShownTo(previous.calls_[i], region);
        from = match + 1;
    }
    for (size_t i = from; i < previous.calls_.size(); ++i) previous.AddShownTo(previous.calls_[i], region);

    // A call that does not clip exactly is drawn whole or not at all.
    if (region.empty()) return;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Call& call : next.calls_)
            if (!call.clipsExactly && next.Shows(call) && region.Swallow(call.bounds)) grew = true;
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

PixelRect OpaqueCover(const PixelRect& opaque, bool whole, int texW, int texH, const OutputRect& target,
                      float u0, float v0, float u1, float v1)
{
    if (opaque.empty() || texW <= 0 || texH <= 0 || u0 == u1 || v0 == v1) return {};
    const int inset = whole ? 0 : 1;
    // Along one side: the output span low..high where the texels from..to
    // (of `size`) land, when the picture's part t0..t1 spans p0..p1.
    const auto span = [](int from, int to, int size, float t0, float t1, float p0, float p1, int& low,
                         int& high) {
        const float a =
            p0 + (static_cast<float>(from) / static_cast<float>(size) - t0) / (t1 - t0) * (p1 - p0);
        const float b = p0 + (static_cast<float>(to) / static_cast<float>(size) - t0) / (t1 - t0) * (p1 - p0);
        low = static_cast<int>(std::ceil(std::max(std::min(a, b), p0)));
        high = static_cast<int>(std::floor(std::min(std::max(a, b), p1)));
    };
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    span(opaque.x + inset, opaque.x + opaque.w - inset, texW, u0, u1, target.x, target.x + target.w, left,
         right);
    span(opaque.y + inset, opaque.y + opaque.h - inset, texH, v0, v1, target.y, target.y + target.h, top,
         bottom);
    left += inset;
    top += inset;
    right -= inset;
    bottom -= inset;
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

void DrawWhole(const DrawList& list, const PixelRect& output, const PixelRect& canvas, DrawListOutput& out,
               bool onlyShown)
{
    out.ClearTo(output);
    out.ClipTo(canvas);
    for (const DrawList::Call& call : list.calls())
        if (!onlyShown || list.Shows(call)) out.Replay(list, call);
    out.Unclip();
}

// Under the last call that covers the piece nothing shows, so the piece
// is drawn from there, uncleared.
void DrawPieces(const DrawList& list, const DirtyRegion& region, const PixelRect& canvas, DrawListOutput& out)
{
    const std::vector<DrawList::Call>& calls = list.calls();
    for (const PixelRect& piece : region.rects()) {
        size_t first = calls.size();
        while (first > 0 && (calls[first - 1].covers.empty() ||
                             !calls[first - 1].covers.Intersection(canvas).Contains(piece)))
            --first;
        if (first == 0) {
            out.ClearTo(piece);
        } else {
            --first;
        }
        const PixelRect inside = piece.Intersection(canvas);
        if (inside.empty()) continue;
        out.ClipTo(inside);
        for (size_t i = first; i < calls.size(); ++i)
            if (list.ShowsIn(calls[i], inside)) out.Replay(list, calls[i]);
    }
    out.Unclip();
}

}  // namespace encore

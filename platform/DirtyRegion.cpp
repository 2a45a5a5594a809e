/*
 * Tracks which parts of the output need redrawing, as a short list of rectangles cut to the
 * bounds. Add and Swallow change the list and then leave it to Merge to restore two rules: no two
 * rectangles overlap, and there are at most kMostRects of them. Drawing piece by piece and summing
 * areas both rely on the first rule.
 */
#include "platform/DirtyRegion.h"

#include <algorithm>

namespace encore {

bool PixelRect::Overlaps(const PixelRect& other) const
{
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: x 0 to
    // 10 and x 10 to 20 stay apart.
    return !empty() && !other.empty() && x < other.x + other.w && other.x < x + w && y < other.y + other.h &&
           other.y < y + h;
}

bool PixelRect::Contains(const PixelRect& other) const
{
    return other.empty() ||
           (x <= other.x && y <= other.y && other.x + other.w <= x + w && other.y + other.h <= y + h);
}

PixelRect PixelRect::Union(const PixelRect& other) const
{
    // An empty rectangle must not count, or its position would stretch the result.
    if (empty()) return other;
    if (other.empty()) return *this;
    const int left = std::min(x, other.x);
    const int top = std::min(y, other.y);
    return {left, top, std::max(x + w, other.x + other.w) - left, std::max(y + h, other.y + other.h) - top};
}

PixelRect PixelRect::Intersection(const PixelRect& other) const
{
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + w, other.x + other.w);
    const int bottom = std::min(y + h, other.y + other.h);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

void DirtyRegion::Add(const PixelRect& rect)
{
    const PixelRect cut = rect.Intersection(bounds_);
    if (cut.empty()) return;
    rects_.push_back(cut);
    Merge();
}

bool DirtyRegion::Swallow(const PixelRect& rect)
{
    const PixelRect cut = rect.Intersection(bounds_);
    bool grew = false;
    for (PixelRect& mine : rects_) {
        // Only a partly covered call makes a rectangle grow; one that is untouched or already
        // inside changes nothing. This lets a caller repeat the pass until it returns false.
        if (mine.Overlaps(cut) && !mine.Contains(cut)) {
            mine = mine.Union(cut);
            grew = true;
        }
    }
    if (grew) Merge();
    return grew;
}

long DirtyRegion::area() const
{
    long total = 0;
    for (const PixelRect& rect : rects_) total += rect.area();
    return total;
}

// Overlapping rectangles become one, until none overlap. Past the most,
// the two whose union adds the fewest pixels become one (pieces side by
// side first), until few enough are left.
void DirtyRegion::Merge()
{
    for (;;) {
        // The scan starts over after each union, since the larger rectangle may now reach one that
        // was already passed.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects_.size() && !merged; ++i) {
                for (size_t j = i + 1; j < rects_.size(); ++j) {
                    if (!rects_[i].Overlaps(rects_[j])) continue;
                    rects_[i] = rects_[i].Union(rects_[j]);
                    rects_.erase(rects_.begin() + static_cast<long>(j));
                    merged = true;
                    break;
                }
            }
        }
        if (rects_.size() <= kMostRects) return;
        size_t bestI = 0;
        size_t bestJ = 1;
        long bestWaste = -1;
        for (size_t i = 0; i < rects_.size(); ++i) {
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                // Nothing overlaps by now, so waste is never negative and -1 can mean "no pair
                // yet". Two 10 by 10 squares side by side waste 200 - 100 - 100 = 0; with a gap of
                // 10 between them, 300 - 200 = 100.
                const long waste = rects_[i].Union(rects_[j]).area() - rects_[i].area() - rects_[j].area();
                if (bestWaste < 0 || waste < bestWaste) {
                    bestWaste = waste;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        rects_[bestI] = rects_[bestI].Union(rects_[bestJ]);
        // bestJ is above bestI, so the erase leaves the union in place. The outer loop then runs
        // again because the union may overlap others.
        rects_.erase(rects_.begin() + static_cast<long>(bestJ));
    }
}

}  // namespace encore

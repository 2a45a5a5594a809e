#include "platform/draw/DirtyRegion.h"

#include <algorithm>

namespace encore {

bool PixelRect::Overlaps(const PixelRect& other) const
{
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

size_t Subtract(const PixelRect& rect, const PixelRect& cut, PixelRect* out)
{
    if (!rect.Overlaps(cut)) {
        out[0] = rect;
        return 1;
    }
    size_t count = 0;
    const int right = rect.x + rect.w;
    const int bottom = rect.y + rect.h;
    const int top = std::max(rect.y, cut.y);
    const int low = std::min(bottom, cut.y + cut.h);
    if (cut.y > rect.y) out[count++] = {rect.x, rect.y, rect.w, cut.y - rect.y};
    if (cut.y + cut.h < bottom) out[count++] = {rect.x, cut.y + cut.h, rect.w, bottom - (cut.y + cut.h)};
    if (cut.x > rect.x) out[count++] = {rect.x, top, cut.x - rect.x, low - top};
    if (cut.x + cut.w < right) out[count++] = {cut.x + cut.w, top, right - (cut.x + cut.w), low - top};
    return count;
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

// Overlapping rectangles become one, until none overlap, where their
// bounding box wastes little; else the one is cut out of the other, so
// that two spots far apart that touch at a corner are not drawn as the box
// around both. Rectangles side by side along a whole edge become one. Past the most, the two whose union adds
// the fewest pixels become one (pieces side by side first), until few enough are left.
void DirtyRegion::Merge()
{
    // Cutting and joining could take turns without end on a tangle of
    // pieces; past this many steps overlapping ones are simply joined.
    constexpr int kMostCuts = 64;
    int cuts = 0;
    for (;;) {
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects_.size() && !merged; ++i) {
                for (size_t j = i + 1; j < rects_.size(); ++j) {
                    const PixelRect box = rects_[i].Union(rects_[j]);
                    const long held =
                        rects_[i].area() + rects_[j].area() - rects_[i].Intersection(rects_[j]).area();
                    if (!rects_[i].Overlaps(rects_[j])) {
                        // Side by side along a whole edge: one piece, at no cost.
                        if (box.area() != held) continue;
                        rects_[i] = box;
                        rects_.erase(rects_.begin() + static_cast<long>(j));
                        merged = true;
                        break;
                    }
                    if (box.area() - held <= held / 2 || cuts >= kMostCuts) {
                        rects_[i] = box;
                        rects_.erase(rects_.begin() + static_cast<long>(j));
                    } else {
                        PixelRect rest[4];
                        const size_t count = Subtract(rects_[j], rects_[i], rest);
                        rects_.erase(rects_.begin() + static_cast<long>(j));
                        rects_.insert(rects_.end(), rest, rest + count);
                        ++cuts;
                    }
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
                const long waste = rects_[i].Union(rects_[j]).area() - rects_[i].area() - rects_[j].area();
                if (bestWaste < 0 || waste < bestWaste) {
                    bestWaste = waste;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        rects_[bestI] = rects_[bestI].Union(rects_[bestJ]);
        rects_.erase(rects_.begin() + static_cast<long>(bestJ));
    }
}

}  // namespace encore

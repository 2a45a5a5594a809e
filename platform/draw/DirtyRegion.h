#pragma once

// The parts of the output a frame has to draw again: a few rectangles in
// output pixels, merged where they overlap so that each pixel is drawn once.
// Kept free of any drawing library, for every front-end.

#include <cstddef>
#include <vector>

namespace encore {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    long area() const { return empty() ? 0 : static_cast<long>(w) * h; }
    bool Overlaps(const PixelRect& other) const;
    bool Contains(const PixelRect& other) const;
    PixelRect Union(const PixelRect& other) const;
    PixelRect Intersection(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// `rect` less `cut`, in at most four rectangles (above, below, left and
// right of it) written to `out`; how many.
size_t Subtract(const PixelRect& rect, const PixelRect& cut, PixelRect* out);

class DirtyRegion {
public:
    // No more rectangles than this, the nearest joined: past a few, the
    // drawing of the pieces costs more than the pixels it spares.
    static constexpr std::size_t kMostRects = 12;

    explicit DirtyRegion(PixelRect bounds) : bounds_(bounds) {}

    // Adds a rectangle, cut to the bounds.
    void Add(const PixelRect& rect);
    // Grows the region so that it holds `rect` whole wherever it touches it;
    // true when it grew.
    bool Swallow(const PixelRect& rect);

    bool empty() const { return rects_.empty(); }
    const std::vector<PixelRect>& rects() const { return rects_; }
    long area() const;
    const PixelRect& bounds() const { return bounds_; }

private:
    void Merge();

    PixelRect bounds_;
    std::vector<PixelRect> rects_;
};

}  // namespace encore

#include "platform/draw/PictureShape.h"

#include <algorithm>
#include <utility>

namespace encore {

namespace {

// Whether a pixel lets nothing, or something, show.
class Alpha {
public:
    Alpha(const uint8_t* alpha, int pitch, int step) : alpha_(alpha), pitch_(pitch), step_(step) {}
    uint8_t At(int x, int y) const
    {
        return alpha_[static_cast<long>(y) * pitch_ + static_cast<long>(x) * step_];
    }
    bool Opaque(int x, int y) const { return At(x, y) == 255; }
    bool Row(int y, int from, int to) const
    {
        for (int x = from; x < to; ++x)
            if (!Opaque(x, y)) return false;
        return true;
    }
    bool Column(int x, int from, int to) const
    {
        for (int y = from; y < to; ++y)
            if (!Opaque(x, y)) return false;
        return true;
    }

private:
    const uint8_t* alpha_;
    int pitch_, step_;
};

// The part of the picture that lets nothing show through: all of it (a
// backdrop, a wall), else the larger of the widest band across its middle
// row and the tallest down its middle column (a panel less its rounded
// corners); empty when its middle is not opaque.
void FindOpaquePart(const Alpha& alpha, int width, int height, PictureShape& shape)
{
    int firstClear = 0;  // the first row that is not opaque all along
    while (firstClear < height && alpha.Row(firstClear, 0, width)) ++firstClear;
    if (firstClear == height) {
        shape.opaque = {0, 0, width, height};
        shape.whole = true;
        return;
    }
    const int midX = width / 2;
    const int midY = height / 2;
    if (!alpha.Opaque(midX, midY)) return;

    int left = midX;
    int right = midX + 1;
    while (left > 0 && alpha.Opaque(left - 1, midY)) --left;
    while (right < width && alpha.Opaque(right, midY)) ++right;
    int top = midY;
    int bottom = midY + 1;
    while (top > 0 && alpha.Row(top - 1, left, right)) --top;
    while (bottom < height && alpha.Row(bottom, left, right)) ++bottom;
    const PixelRect across{left, top, right - left, bottom - top};

    top = midY;
    bottom = midY + 1;
    while (top > 0 && alpha.Opaque(midX, top - 1)) --top;
    while (bottom < height && alpha.Opaque(midX, bottom)) ++bottom;
    left = midX;
    right = midX + 1;
    while (left > 0 && alpha.Column(left - 1, top, bottom)) --left;
    while (right < width && alpha.Column(right, top, bottom)) ++right;
    const PixelRect down{left, top, right - left, bottom - top};
    shape.opaque = across.area() >= down.area() ? across : down;
}

// Rectangles that hold every pixel of the picture that is not transparent:
// the cells of a coarse grid that hold any, in groups of touching cells,
// each group's bounding box (those that overlap joined). None when that is
// most of the picture anyway, or too many pieces to be worth it.
void FindInkedParts(const Alpha& alpha, int width, int height, PictureShape& shape)
{
    constexpr int kCell = 8;
    constexpr size_t kMostParts = 8;
    const int columns = (width + kCell - 1) / kCell;
    const int rows = (height + kCell - 1) / kCell;
    std::vector<char> inked(static_cast<size_t>(columns * rows), 0);
    int left = width;
    int top = height;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (alpha.At(x, y) == 0) continue;
            inked[static_cast<size_t>((y / kCell) * columns + x / kCell)] = 1;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (right > left) shape.inkedBox = {left, top, right - left, bottom - top};

    std::vector<PixelRect> parts;
    std::vector<int> stack;
    for (int start = 0; start < columns * rows; ++start) {
        if (inked[static_cast<size_t>(start)] != 1) continue;
        PixelRect cells{start % columns, start / columns, 1, 1};
        stack.push_back(start);
        inked[static_cast<size_t>(start)] = 2;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % columns;
            const int cy = cell / columns;
            cells = cells.Union({cx, cy, 1, 1});
            for (int ny = std::max(0, cy - 1); ny <= std::min(rows - 1, cy + 1); ++ny) {
                for (int nx = std::max(0, cx - 1); nx <= std::min(columns - 1, cx + 1); ++nx) {
                    char& next = inked[static_cast<size_t>(ny * columns + nx)];
                    if (next != 1) continue;
                    next = 2;
                    stack.push_back(ny * columns + nx);
                }
            }
        }
        parts.push_back(
            PixelRect{cells.x * kCell, cells.y * kCell, cells.w * kCell, cells.h * kCell}.Intersection(
                {0, 0, width, height}));
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < parts.size() && !joined; ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                if (!parts[i].Overlaps(parts[j])) continue;
                parts[i] = parts[i].Union(parts[j]);
                parts.erase(parts.begin() + static_cast<long>(j));
                joined = true;
                break;
            }
        }
    }
    long area = 0;
    for (const PixelRect& part : parts) area += part.area();
    if (parts.size() > kMostParts || area * 4 > static_cast<long>(width) * height * 3) return;
    shape.inked = std::move(parts);
}

}  // namespace

PictureShape ShapeOfPicture(const uint8_t* alpha, int width, int height, int pitch, int step)
{
    PictureShape shape;
    if (alpha == nullptr || width <= 0 || height <= 0) return shape;
    const Alpha pixels(alpha, pitch, step);
    FindOpaquePart(pixels, width, height, shape);
    if (shape.whole) {
        shape.inkedBox = shape.opaque;
    } else {
        FindInkedParts(pixels, width, height, shape);
    }
    return shape;
}

}  // namespace encore

#include "platform/web/CanvasPainter.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace encore {

namespace {

// Pictures and texts are numbered by the page from 1; 0 is none.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(int, CanvasWidth, (), { return encoreHost.painter.width(); });
EM_JS(int, CanvasHeight, (), { return encoreHost.painter.height(); });
EM_JS(int, CanvasLost, (), { return encoreHost.painter.lost() ? 1 : 0; });
EM_JS(void, CanvasClear, (int x, int y, int w, int h), { encoreHost.painter.clear(x, y, w, h); });
EM_JS(void, CanvasClip, (int x, int y, int w, int h), { encoreHost.painter.clip(x, y, w, h); });
EM_JS(void, CanvasUnclip, (), { encoreHost.painter.unclip(); });
EM_JS(void, CanvasEndFrame, (), { encoreHost.painter.endFrame(); });
EM_JS(int, CanvasPicture, (const char* name, float pixels, int quiet),
      { return encoreHost.painter.picture(UTF8ToString(name), pixels, quiet !== 0); });
EM_JS(void, CanvasQuad,
      (int picture, float x, float y, float w, float h, float u0, float v0, float u1, float v1, int r, int g,
       int b, int a),
      { encoreHost.painter.quad(picture, x, y, w, h, u0, v0, u1, v1, r, g, b, a); });
EM_JS(void, CanvasPie,
      (int picture, float x, float y, float w, float h, const float* points, int count, int r, int g, int b,
       int a),
      {
          const outline = HEAPF32.subarray(points >> 2, (points >> 2) + count * 4);
          encoreHost.painter.pie(picture, x, y, w, h, outline, r, g, b, a);
      });
EM_JS(int, CanvasText, (const char* text, int pixels, int bold, int wrap, int align, int* size), {
    const made = encoreHost.painter.text(UTF8ToString(text), pixels, bold !== 0, wrap, align);
    HEAP32[size >> 2] = made.w;
    HEAP32[(size >> 2) + 1] = made.h;
    return made.id;
});
EM_JS(int, CanvasLineWidth, (const char* text, int pixels, int bold),
      { return encoreHost.painter.lastLineWidth(UTF8ToString(text), pixels, bold !== 0); });
EM_JS(int, CanvasPixels, (int picture, int w, int h, uint8_t* into), {
    const pixels = encoreHost.painter.pixels(picture, w, h);
    if (!pixels) return 0;
    HEAPU8.set(pixels, into);
    return 1;
});
// clang-format on

// One recorded call: all that the page is handed to draw it. A pie's
// outline follows it, four floats a point (PiePoint).
struct CanvasCall {
    enum Kind : int32_t { kQuad, kPie };
    int32_t kind = kQuad;
    int32_t picture = 0;
    float x = 0, y = 0, w = 0, h = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int32_t r = 0, g = 0, b = 0, a = 0;
    // Length of the outline that follows the struct; it stays 0 for a quad, which has nothing
    // after it.
    int32_t points = 0;
};
// Padding would hold leftover bytes, so two equal calls could compare as different. A new member
// must change the count here too.
static_assert(sizeof(CanvasCall) == 15 * 4, "no padding: calls are compared byte for byte");

// The page's number travels inside the pointer value itself. It points at no memory and must not
// be dereferenced; a null picture becomes 0.
int IdOf(Painter::Picture picture)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(picture));
}

Painter::Picture PictureOf(int id)
{
    return reinterpret_cast<Painter::Picture>(static_cast<intptr_t>(id));
}

// The page gets 0 for left, 1 for centre and 2 for right. Center leaves the switch for the shared
// return, so there is a result on every path without a default case.
int AlignCode(TextAlign align)
{
    switch (align) {
        case TextAlign::Left:
            return 0;
        case TextAlign::Right:
            return 2;
        case TextAlign::Center:
            break;
    }
    return 1;
}

// Fills what quads and pies have in common. Texture coordinates and the point count stay zero
// until the caller sets them.
CanvasCall CallOf(int kind, Painter::Picture picture, const OutputRect& target, Rgba color)
{
    CanvasCall call;
    call.kind = kind;
    call.picture = IdOf(picture);
    call.x = target.x;
    call.y = target.y;
    call.w = target.w;
    call.h = target.h;
    call.r = color.r;
    call.g = color.g;
    call.b = color.b;
    call.a = color.a;
    return call;
}

PixelRect BoundsOf(const OutputRect& target)
{
    // Corners are passed, not a size: x 10 with w 5 covers from 10 to 15.
    return CoveringPixels(target.x, target.y, target.x + target.w, target.y + target.h);
}

// Pictures smaller than this on the output hide too little to be worth
// reading their shape.
constexpr int kSmallestCover = 96;

}  // namespace

void CanvasPainter::OutputSize(int& width, int& height) const
{
    width = CanvasWidth();
    height = CanvasHeight();
}

// Every call is recorded, drawn or not, so that pictures and texts are
// looked up and kept alike either way.
void CanvasPainter::Begin(const OutputRect& canvas)
{
    // Position and size are rounded apart, halves away from zero, so 2.5 becomes 3.
    frames_.Begin(PixelRect{static_cast<int>(std::lround(canvas.x)), static_cast<int>(std::lround(canvas.y)),
                            static_cast<int>(std::lround(canvas.w)),
                            static_cast<int>(std::lround(canvas.h))});
}

// The frame's calls against the last frame's: only what differs is painted.
void CanvasPainter::End()
{
    int outputW = 0;
    int outputH = 0;
    OutputSize(outputW, outputH);
    // A picture that came in since, or a tinted copy made again larger,
    // changes pixels that no call's bytes tell of.
    const bool lost = CanvasLost() != 0;
    if (caching_) frames_.next().Hide();
    const PixelRect output{0, 0, outputW, outputH};
    DirtyRegion region(output);
    switch (frames_.Plan(output, caching_ && !lost, true, region)) {
        case Redraw::Nothing:
            ++counts_.nothing;
            break;
        case Redraw::Pieces:
            DrawPieces(frames_.next(), region, frames_.canvas(), *this);
            ++counts_.pieces;
            ++counts_.piecesSinceWhole;
            counts_.piecePixels += region.area();
            break;
        case Redraw::Whole:
            DrawWhole(frames_.next(), output, frames_.canvas(), *this);
            ++counts_.whole;
            counts_.piecesSinceWhole = 0;
            break;
    }
    frames_.Shown(output);
    CanvasEndFrame();
    // Shapes of sizes not drawn for a while (two seconds at 60 fps) are let go.
    constexpr long kKeepFrames = 120;
    std::erase_if(shapes_, [&](const auto& entry) { return frame_ - entry.second.lastUsed > kKeepFrames; });
    askedLastFrame_ = std::move(askedThisFrame_);
    askedThisFrame_.clear();
    ++frame_;
}

void CanvasPainter::RedrawWhole()
{
    if (!frames_.showing()) return;
    DrawWhole(frames_.shown(), frames_.shownOutput(), frames_.shownCanvas(), *this, false);
}

void CanvasPainter::ClearTo(const PixelRect& rect)
{
    CanvasClear(rect.x, rect.y, rect.w, rect.h);
}

void CanvasPainter::ClipTo(const PixelRect& rect)
{
    CanvasClip(rect.x, rect.y, rect.w, rect.h);
}

void CanvasPainter::Unclip()
{
    CanvasUnclip();
}

void CanvasPainter::Replay(const DrawList& list, const DrawList::Call& recorded)
{
    const unsigned char* const bytes = list.data(recorded);
    CanvasCall call;
    // Copied out because the list's bytes need not be aligned for a CanvasCall.
    std::memcpy(&call, bytes, sizeof call);
    if (call.kind == CanvasCall::kQuad) {
        CanvasQuad(call.picture, call.x, call.y, call.w, call.h, call.u0, call.v0, call.u1, call.v1, call.r,
                   call.g, call.b, call.a);
        return;
    }
    // Static so that its memory is reused from one pie to the next; it is refilled before each
    // use.
    static std::vector<float> outline;
    outline.resize(static_cast<size_t>(call.points) * 4);
    std::memcpy(outline.data(), bytes + sizeof call, sizeof(float) * outline.size());
    CanvasPie(call.picture, call.x, call.y, call.w, call.h, outline.data(), call.points, call.r, call.g,
              call.b, call.a);
}

// The page numbers a picture once and for good, so that a frame asks it
// for none it asked for before.
Painter::Picture CanvasPainter::FindPicture(const std::string& name, const OutputRect& target, bool quiet)
{
    auto found = pictureIds_.find({name, quiet});
    if (found == pictureIds_.end())
        found = pictureIds_
                    .emplace(std::make_pair(name, quiet),
                             CanvasPicture(name.c_str(), std::max(target.w, target.h), quiet ? 1 : 0))
                    .first;
    return PictureOf(found->second);
}

void CanvasPainter::Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
                         Rgba color)
{
    if (target.w <= 0 || target.h <= 0 || color.a == 0) return;
    CanvasCall call = CallOf(CanvasCall::kQuad, picture, target, color);
    call.u0 = u0;
    call.v0 = v0;
    call.u1 = u1;
    call.v1 = v1;
    // The page puts a quad on whole pixels.
    const int x0 = static_cast<int>(std::lround(target.x));
    const int y0 = static_cast<int>(std::lround(target.y));
    const int x1 = static_cast<int>(std::lround(target.x + target.w));
    const int y1 = static_cast<int>(std::lround(target.y + target.h));
    const PixelRect covers = color.a == 255 ? Covered(picture, x0, y0, x1, y1, u0, v0, u1, v1) : PixelRect{};
    frames_.next().Add(picture, &call, sizeof call, BoundsOf(target), true, covers);
}

// A fill covers its pixels; a picture, where its opaque part lands, a pixel
// further in than on the desktop: a picture drawn at ever new sizes is
// scaled, and smoothed, from a larger one.
PixelRect CanvasPainter::Covered(Picture picture, int x0, int y0, int x1, int y1, float u0, float v0,
                                 float u1, float v1)
{
    if (x1 <= x0 || y1 <= y0) return {};
    if (picture == nullptr) return {x0, y0, x1 - x0, y1 - y0};
    if (x1 - x0 < kSmallestCover || y1 - y0 < kSmallestCover) return {};
    // The size of the whole picture on the output, as the page rasterises it.
    const int w = static_cast<int>(std::lround(static_cast<float>(x1 - x0) / std::abs(u1 - u0)));
    const int h = static_cast<int>(std::lround(static_cast<float>(y1 - y0) / std::abs(v1 - v0)));
    const PictureShape* const shape = ShapeAt(picture, w, h);
    if (shape == nullptr) return {};
    const PixelRect cover = OpaqueCover(shape->opaque, false, w, h,
                                        OutputRect{static_cast<float>(x0), static_cast<float>(y0),
                                                   static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)},
                                        u0, v0, u1, v1);
    if (cover.w <= 2 || cover.h <= 2) return {};
    return {cover.x + 1, cover.y + 1, cover.w - 2, cover.h - 2};
}

const PictureShape* CanvasPainter::ShapeAt(Picture picture, int w, int h)
{
    if (picture == nullptr || w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    const SizedPicture key{IdOf(picture), w, h};
    const auto found = shapes_.find(key);
    if (found != shapes_.end()) {
        found->second.lastUsed = frame_;
        return &found->second.shape;
    }
    askedThisFrame_.insert(key);
    if (askedLastFrame_.count(key) == 0) return nullptr;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (CanvasPixels(IdOf(picture), w, h, pixels.data()) == 0) return nullptr;
    KeptShape& kept = shapes_[key];
    kept.shape = ShapeOfPicture(pixels.data() + 3, w, h, w * 4, 4);
    kept.lastUsed = frame_;
    return &kept.shape;
}

void CanvasPainter::Pie(Picture picture, const OutputRect& target, float fraction, Rgba color)
{
    if (color.a == 0) return;
    const std::vector<PiePoint> outline = PieOutline(target, fraction);
    // Fewer than three points enclose no area.
    if (outline.size() < 3) return;
    CanvasCall call = CallOf(CanvasCall::kPie, picture, target, color);
    call.points = static_cast<int32_t>(outline.size());
    static std::vector<unsigned char> bytes;
    // One block holds the struct and then the points, so a changed outline shows in the byte
    // comparison too. Five points take 60 + 5 * 16 = 140 bytes.
    bytes.resize(sizeof call + outline.size() * 4 * sizeof(float));
    std::memcpy(bytes.data(), &call, sizeof call);
    unsigned char* at = bytes.data() + sizeof call;
    for (const PiePoint& p : outline) {
        // Sets the order Replay passes on, x, y, u, v, whatever the layout of PiePoint.
        const float point[4] = {p.x, p.y, p.u, p.v};
        std::memcpy(at, point, sizeof point);
        at += sizeof point;
    }
    frames_.next().Add(picture, bytes.data(), bytes.size(), BoundsOf(target), true);
}

// The page rasterises a picture at the size it covers, so its texels are
// output pixels: sliding it by whole texels copies pieces none of which is
// stretched, as the window does.
bool CanvasPainter::Tile(Picture picture, const OutputRect& target, float shiftX, float shiftY, Rgba color)
{
    if (picture == nullptr) return false;
    const long x0 = std::lround(target.x);
    const long y0 = std::lround(target.y);
    const int w = static_cast<int>(std::lround(target.x + target.w) - x0);
    const int h = static_cast<int>(std::lround(target.y + target.h) - y0);
    if (w <= 0 || h <= 0) return false;
    const auto part = [](int texel, int size) {
        return static_cast<float>(texel) / static_cast<float>(size);
    };
    // Only the parts of the picture that hold anything are painted (spots
    // of light on a clear sheet), so that only they change as it slides.
    const PictureShape* const shape = ShapeAt(picture, w, h);
    for (const TilePiece& piece :
         TilePieces(shiftX, shiftY, w, h, shape != nullptr ? shape->inked : std::vector<PixelRect>{})) {
        const PixelRect& t = piece.texels;
        const OutputRect where{static_cast<float>(x0 + piece.x), static_cast<float>(y0 + piece.y),
                               static_cast<float>(t.w), static_cast<float>(t.h)};
        Quad(picture, where, part(t.x, w), part(t.y, h), part(t.x + t.w, w), part(t.y + t.h, h), color);
    }
    return true;
}

Painter::Text CanvasPainter::RenderText(const std::string& text, int pixels, bool bold, int wrap,
                                        TextAlign align)
{
    if (text.empty()) return {};
    int size[2] = {0, 0};
    const int id = CanvasText(text.c_str(), pixels, bold ? 1 : 0, wrap, AlignCode(align), size);
    // The page made no text, so the caller gets the same empty result as for an empty string.
    if (id == 0) return {};
    return {PictureOf(id), size[0], size[1]};
}

int CanvasPainter::LastLineWidth(const std::string& text, int pixels, bool bold)
{
    return CanvasLineWidth(text.c_str(), pixels, bold ? 1 : 0);
}

}  // namespace encore

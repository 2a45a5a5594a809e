#include "platform/web/CanvasPainter.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace encore {

namespace {

// Pictures and texts are numbered by the page from 1; 0 is none.
// The page's JavaScript: clang-format would split its !== in two.
// clang-format off
EM_JS(int, CanvasWidth, (), { return encoreHost.painter.width(); });
EM_JS(int, CanvasHeight, (), { return encoreHost.painter.height(); });
EM_JS(void, CanvasBegin, (float x, float y, float w, float h), { encoreHost.painter.begin(x, y, w, h); });
EM_JS(void, CanvasEnd, (), { encoreHost.painter.end(); });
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
// clang-format on

int IdOf(Painter::Picture picture)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(picture));
}

Painter::Picture PictureOf(int id)
{
    return reinterpret_cast<Painter::Picture>(static_cast<intptr_t>(id));
}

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

}  // namespace

void CanvasPainter::OutputSize(int& width, int& height) const
{
    width = CanvasWidth();
    height = CanvasHeight();
}

void CanvasPainter::Begin(const OutputRect& canvas)
{
    CanvasBegin(canvas.x, canvas.y, canvas.w, canvas.h);
}

void CanvasPainter::End()
{
    CanvasEnd();
}

Painter::Picture CanvasPainter::FindPicture(const std::string& name, const OutputRect& target, bool quiet)
{
    return PictureOf(CanvasPicture(name.c_str(), std::max(target.w, target.h), quiet ? 1 : 0));
}

void CanvasPainter::Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
                         Rgba color)
{
    if (target.w <= 0 || target.h <= 0 || color.a == 0) return;
    CanvasQuad(IdOf(picture), target.x, target.y, target.w, target.h, u0, v0, u1, v1, color.r, color.g,
               color.b, color.a);
}

void CanvasPainter::Pie(Picture picture, const OutputRect& target, float fraction, Rgba color)
{
    if (color.a == 0) return;
    const std::vector<PiePoint> outline = PieOutline(target, fraction);
    if (outline.size() < 3) return;
    std::vector<float> points;
    for (const PiePoint& p : outline) points.insert(points.end(), {p.x, p.y, p.u, p.v});
    CanvasPie(IdOf(picture), target.x, target.y, target.w, target.h, points.data(),
              static_cast<int>(outline.size()), color.r, color.g, color.b, color.a);
}

Painter::Text CanvasPainter::RenderText(const std::string& text, int pixels, bool bold, int wrap,
                                        TextAlign align)
{
    if (text.empty()) return {};
    int size[2] = {0, 0};
    const int id = CanvasText(text.c_str(), pixels, bold ? 1 : 0, wrap, AlignCode(align), size);
    if (id == 0) return {};
    return {PictureOf(id), size[0], size[1]};
}

int CanvasPainter::LastLineWidth(const std::string& text, int pixels, bool bold)
{
    return CanvasLineWidth(text.c_str(), pixels, bold ? 1 : 0);
}

}  // namespace encore

#pragma once

// The scene's painter on the page's canvas (Canvas 2D, in web/host.js):
// pictures are the SVG art the browser loaded, texts are drawn with the
// DejaVu web font; both are tinted by the colour they are drawn with. The
// canvas keeps its pixels, so each frame's calls are recorded and compared
// with the last frame's, and only the rectangles that differ are painted
// again, and only where they show (not under an opaque window); a frame
// that changes nothing paints nothing.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "platform/draw/DrawList.h"
#include "platform/draw/PictureShape.h"
#include "platform/draw/SceneDrawing.h"

namespace encore {

class CanvasPainter final : public Painter, private DrawListOutput {
public:
    void OutputSize(int& width, int& height) const override;
    void Begin(const OutputRect& canvas) override;
    void End() override;
    Picture FindPicture(const std::string& name, const OutputRect& target, bool quiet) override;
    void Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
              Rgba color) override;
    void Pie(Picture picture, const OutputRect& target, float fraction, Rgba color) override;
    bool Tile(Picture picture, const OutputRect& target, float shiftX, float shiftY, Rgba color) override;
    Text RenderText(const std::string& text, int pixels, bool bold, int wrap, TextAlign align) override;
    int LastLineWidth(const std::string& text, int pixels, bool bold) override;

    // How the frames so far were put on the canvas.
    struct Counts {
        long nothing = 0;  // skipped: nothing had changed
        long pieces = 0;
        long whole = 0;
        long long piecePixels = 0;  // painted by the frames drawn in pieces
        long piecesSinceWhole = 0;
    };
    const Counts& counts() const { return counts_; }

    // With caching off every frame is drawn whole.
    void SetCaching(bool on) { caching_ = on; }
    // The canvas may have lost its pixels (the page was hidden): the next
    // frame is drawn whole.
    void Invalidate() { frames_.Invalidate(); }
    // Paints the last frame again, whole, over what the canvas shows; the
    // same pixels, when the frames drawn in pieces were right.
    void RedrawWhole();

private:
    // The picture's shape at that size, as the page rasterises it; null
    // while it has not come in, and for a size not drawn in the last frame
    // too (a window growing in is drawn at a new size each frame).
    const PictureShape* ShapeAt(Picture picture, int w, int h);
    PixelRect Covered(Picture picture, int x0, int y0, int x1, int y1, float u0, float v0, float u1,
                      float v1);

    void ClearTo(const PixelRect& rect) override;
    void ClipTo(const PixelRect& rect) override;
    void Replay(const DrawList& list, const DrawList::Call& call) override;
    void Unclip() override;

    bool caching_ = true;
    using SizedPicture = std::tuple<int, int, int>;  // picture, width, height
    struct KeptShape {
        PictureShape shape;
        long lastUsed = 0;
    };
    std::map<SizedPicture, KeptShape> shapes_;
    std::set<SizedPicture> askedLastFrame_, askedThisFrame_;
    long frame_ = 0;
    // The page's number for each picture asked for (0 for none), by name
    // and whether its absence may be said: asked of the page once.
    std::map<std::pair<std::string, bool>, int> pictureIds_;
    FrameLists frames_;
    Counts counts_;
};

}  // namespace encore

#pragma once

// How the live scene is drawn, whatever draws it: the world through the
// camera, then the UI on top, letterboxed into the output; buttons shaded
// while held or switched off, fills, pies, tiled textures and particles.
// A front-end supplies a Painter that puts pictures, texts and plain
// rectangles on its output (SDL's renderer, a browser's canvas).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/DirtyRegion.h"
#include "platform/draw/SceneLayout.h"
#include "platform/scene/GameObject.h"

namespace encore {

class Image;
class Label;
class ParticleEffect;
class Renderer;
class SpriteRenderer;

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
// "#rrggbb" or "#rrggbbaa"; anything else is white.
Rgba ParseColor(std::string_view text);

enum class TextAlign { Left, Center, Right };
TextAlign ParseAlign(std::string_view align);

// Labels at or above this size (canvas pixels) use the bold face.
constexpr int kBoldFontSize = 36;

// A rectangle on the output, in output pixels.
struct OutputRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A point of a pie's outline, on the output and in the picture (0..1).
struct PiePoint {
    float x = 0, y = 0, u = 0, v = 0;
};
// A pie sweep from twelve o'clock, clockwise, over `fraction` of a turn, cut
// out of the rectangle (corners included): the centre, then the outline in
// order. Empty for nothing to draw.
std::vector<PiePoint> PieOutline(const OutputRect& target, float fraction);

// A tiled picture as big as its rectangle, slid by whole texels, is copied
// in pieces none of which is stretched: the spans along one side of `size`
// pixels (and texels) for a slide of `shift` (0..1 of the side), at most two.
struct TileSpan {
    int from = 0, to = 0;        // across the rectangle, pixels
    int texFrom = 0, texTo = 0;  // in the picture, texels
};
std::vector<TileSpan> WholeTexelSpans(float shift, int size);

// The pieces such a picture of w x h texels, slid by shiftX, shiftY, is
// copied in: where each lands from the rectangle's corner, in pixels, and
// the texels it shows. Only texels inside `inked` are copied (all of them
// when it is empty), so that a sheet of a few spots of light changes only
// around its spots as it slides.
struct TilePiece {
    int x = 0, y = 0;
    PixelRect texels;
};
std::vector<TilePiece> TilePieces(float shiftX, float shiftY, int w, int h,
                                  const std::vector<PixelRect>& inked);

class Painter {
public:
    // A picture or a rendered text, as the painter knows it; null for none.
    using Picture = const void*;
    struct Text {
        Picture picture = nullptr;  // white; tinted when drawn
        int w = 0, h = 0;
    };

    virtual ~Painter() = default;
    virtual void OutputSize(int& width, int& height) const = 0;
    // The output is cleared to black; nothing is drawn outside `canvas` until End.
    virtual void Begin(const OutputRect& canvas) = 0;
    virtual void End() = 0;
    // The picture, sharp enough to cover `target`; null when there is none
    // (said once unless `quiet`).
    virtual Picture FindPicture(const std::string& name, const OutputRect& target, bool quiet) = 0;
    // The part u0..u1, v0..v1 of the picture (u0 > u1 mirrors it) over
    // `target`, multiplied by `color`; a null picture is a plain rectangle.
    virtual void Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
                      Rgba color) = 0;
    // The picture cut to a pie (PieOutline), multiplied by `color`.
    virtual void Pie(Picture picture, const OutputRect& target, float fraction, Rgba color) = 0;
    // The picture over `target`, slid by `shiftX`, `shiftY` (0..1 of its
    // size) and wrapped around, multiplied by `color`; false leaves it to
    // the scene, which draws it as up to four quads.
    virtual bool Tile(Picture /*picture*/, const OutputRect& /*target*/, float /*shiftX*/, float /*shiftY*/,
                      Rgba /*color*/)
    {
        return false;
    }
    // `pixels` is the font size on the output; lines wrap at `wrap` output
    // pixels (0: only at line breaks). A null picture for an empty text.
    virtual Text RenderText(const std::string& text, int pixels, bool bold, int wrap, TextAlign align) = 0;
    // The width of the text's last line, for the editing caret.
    virtual int LastLineWidth(const std::string& text, int pixels, bool bold) = 0;
};

class SceneDrawing {
public:
    explicit SceneDrawing(Painter& painter) : painter_(painter) {}

    // Draws one frame of the scene under `root`. `editing` is the label the
    // player is typing into, which gets a blinking caret; `time` is seconds
    // of real time, for the blink.
    void Draw(const GameObject& root, const Label* editing = nullptr, double time = 0);

    // The control the pointer holds down (compared only, never followed),
    // drawn pressed; null for none.
    void SetPressed(const GameObject* control) { pressed_ = control; }

    // The keyboard's focus, drawn as a ring around this rectangle (canvas
    // pixels) over everything; null for none.
    void SetFocusRing(const ScreenRect* rect)
    {
        ring_ = rect != nullptr ? *rect : ScreenRect{};
        hasRing_ = rect != nullptr;
    }
    // The text being typed into is selected whole (the next key replaces it).
    void SetSelected(bool selected) { selected_ = selected; }

    // What the last Draw showed, for the pointer.
    const SceneLayout& layout() const { return layout_; }
    const Viewport& viewport() const { return viewport_; }
    // Lays the scene out again at the current output size, without drawing.
    void Relayout(const GameObject& root);

    // Where a label's text is drawn at the current output size (the last
    // Draw or Relayout), in canvas pixels; empty for no text.
    ScreenRect TextArea(const Label& label, const Placement& placement);
    // Whether the label's text, as drawn at the current output size, stays
    // inside its box: no word wider than the box, no more lines than its
    // height holds.
    bool TextFits(const Label& label, const Placement& placement);

private:
    // A label's text rendered for the output, and where it goes there.
    struct LaidText {
        Painter::Text text;
        OutputRect target;
        int pixels = 0;  // font size on the output; below 2 nothing is drawn
        bool bold = false;
        TextAlign align = TextAlign::Center;
    };
    LaidText LayText(const Label& label, const Placement& placement);
    int WidestLine(const std::string& text, int pixels, bool bold);
    int ShrunkToFit(const std::string& text, int pixels, bool bold, const OutputRect& box);

    void DrawObject(const Placement& placement);
    float ControlShade(const GameObject& object) const;
    Rgba Tinted(Rgba color, float alpha) const;
    void DrawImage(const Image& image, const Placement& placement);
    void DrawLabel(const Label& label, const Placement& placement);
    void DrawSprite(const SpriteRenderer& sprite, const Placement& placement);
    void DrawTiled(const Renderer& renderer, const Placement& placement);
    void DrawParticles(const ParticleEffect& effect, const Placement& placement);
    void DrawFocusRing();

    OutputRect Output(const ScreenRect& rect) const;
    // A picture by name: null for no name; `missing` set when named but absent.
    Painter::Picture Picture(const std::string& name, const OutputRect& target, bool& missing);

    Painter& painter_;
    SceneLayout layout_;
    Viewport viewport_;
    const Label* editing_ = nullptr;
    double time_ = 0;
    const GameObject* pressed_ = nullptr;
    ScreenRect ring_;
    bool hasRing_ = false;
    bool selected_ = false;
    float shade_ = 1;  // brightness of the object being drawn, for button looks
};

}  // namespace encore

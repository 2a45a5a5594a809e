/*
 * Draws a laid-out scene through a Painter. Draw lays the scene out and fits its canvas to the
 * output, then visits the world's placements and the UI's after them, turning their enabled visual
 * components into quads, pies, tiles and text, with the focus ring last. Rectangles stay in canvas
 * units until Output maps them to output pixels through viewport_, so Relayout must run before
 * anything is measured or drawn. shade_ carries the darkening of the object being drawn to Tinted.
 * Labels are drawn and measured through the same LayText, so that both agree on size and place.
 */
#include "platform/draw/SceneDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"

namespace encore {

namespace {

constexpr Rgba kMissingPicture{255, 0, 255, 255};
constexpr float kDefaultParticleSize = 24;  // canvas pixels, for effects with no size of their own

Rgba Faded(Rgba color, float alpha)
{
    // The fade multiplies the colour's own alpha: 128 at a fade of 0.5 gives 64. The clamp keeps
    // the product within a byte.
    color.a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * color.a));
    return color;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounding down rather than towards zero keeps negative values in range too: -0.25 gives 0.75.
float Fraction(float value)
{
    return value - std::floor(value);
}

// Scatter that looks random but is the same every frame for the same particle.
float Jitter(int index)
{
    // The unsigned product may wrap, which is well defined. Folding its high bits into the low
    // ones separates neighbouring indices, and the result runs from 0 to 0.999.
    uint32_t h = static_cast<uint32_t>(index) * 2654435761u;
    h ^= h >> 15;
    return static_cast<float>(h % 1000) / 1000.0f;
}

}  // namespace

// Reads #RRGGBB or #RRGGBBAA, in either case of letters; any other length or a bad digit gives a
// default Rgba. "#FF8000" becomes 255, 128, 0, and its alpha keeps the 255 that the channels start
// with.
Rgba ParseColor(std::string_view text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return {};
    std::array<uint8_t, 4> channels{255, 255, 255, 255};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int high = HexDigit(text[1 + i * 2]);
        const int low = HexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) return {};
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

TextAlign ParseAlign(std::string_view align)
{
    if (align == "left") return TextAlign::Left;
    if (align == "right") return TextAlign::Right;
    return TextAlign::Center;
}

// Splits a wrapped axis of `size` texels into at most two runs on whole texels, for a shift of 0
// or more. With size 8 and shift 0.25, k is 2: places 0..6 show texels 2..8, and places 6..8 show
// texels 0..2. A shift of 0.99 rounds to 8, which the remainder turns into 0, so a single run is
// left.
std::vector<TileSpan> WholeTexelSpans(float shift, int size)
{
    if (size <= 0) return {};
    const int k = static_cast<int>(std::lround(shift * static_cast<float>(size))) % size;
    if (k == 0) return {{0, size, 0, size}};
    return {{0, size - k, k, size}, {size - k, size, 0, k}};
}

std::vector<TilePiece> TilePieces(float shiftX, float shiftY, int w, int h,
                                  const std::vector<PixelRect>& inked)
{
    // An empty list means the whole picture, so one huge rectangle takes its place; the
    // intersection with each span cuts it down to the texture's size.
    static const std::vector<PixelRect> kAll{{0, 0, 1 << 30, 1 << 30}};
    const std::vector<PixelRect>& parts = inked.empty() ? kAll : inked;
    std::vector<TilePiece> pieces;
    for (const TileSpan& across : WholeTexelSpans(shiftX, w)) {
        for (const TileSpan& down : WholeTexelSpans(shiftY, h)) {
            const PixelRect span{across.texFrom, down.texFrom, across.texTo - across.texFrom,
                                 down.texTo - down.texFrom};
            for (const PixelRect& part : parts) {
                // A part that crosses the wrapping seam meets more than one span and comes out as
                // several pieces.
                const PixelRect texels = span.Intersection(part);
                if (texels.empty()) continue;
                // The piece lies as far into the span's place as its texels lie into the span's
                // texels. For a span at 0 showing texels 2..8, a part over texels 4..6 lands at 0
                // + 4 - 2 = 2.
                pieces.push_back(
                    {across.from + texels.x - across.texFrom, down.from + texels.y - down.texFrom, texels});
            }
        }
    }
    return pieces;
}

// Gives the centre, then points on the edge clockwise from the top, to be drawn as a fan. A
// quarter of a square gives four points: the centre, the middle of the top, the top right corner
// and the middle of the right side. Nothing to fill gives no points.
std::vector<PiePoint> PieOutline(const OutputRect& target, float fraction)
{
    std::vector<PiePoint> points;
    if (target.w <= 0 || target.h <= 0 || fraction <= 0) return points;
    const float halfW = target.w / 2;
    const float halfH = target.h / 2;
    const float sweep = std::min(fraction, 1.0f) * 2 * std::numbers::pi_v<float>;

    // The edge point in the direction `angle` (clockwise from up).
    const auto edge = [&](float angle) {
        const float dx = std::sin(angle);
        const float dy = -std::cos(angle);
        // The distance to the edge is the shorter of those to the vertical and the horizontal
        // side. A direction that runs along one pair of sides would divide by about zero, so that
        // distance becomes huge and the other one wins.
        const float reach = std::min(std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : 1e30f,
                                     std::abs(dy) > 1e-6f ? halfH / std::abs(dy) : 1e30f);
        // Texture coordinates a rounding step outside 0..1 make SDL refuse the
        // whole fan, so they are clamped and the point follows them.
        const float u = std::clamp(0.5f + dx * reach / target.w, 0.0f, 1.0f);
        const float v = std::clamp(0.5f + dy * reach / target.h, 0.0f, 1.0f);
        return PiePoint{target.x + u * target.w, target.y + v * target.h, u, v};
    };

    points.push_back({target.x + halfW, target.y + halfH, 0.5f, 0.5f});
    points.push_back(edge(0));
    // Between corners the edge is straight, so the corners are the only points needed.
    const float corner = std::atan2(halfW, halfH);
    const float pi = std::numbers::pi_v<float>;
    // `corner` is the angle from straight up to the top right corner, and the others mirror it.
    // They are listed clockwise to keep the outline in order, and a corner exactly at the sweep is
    // left to the closing point below.
    for (const float angle : {corner, pi - corner, pi + corner, 2 * pi - corner})
        if (angle < sweep) points.push_back(edge(angle));
    points.push_back(edge(sweep));
    return points;
}

// Draw calls this itself, but TextFits and TextArea do not: they measure with the viewport_ that
// the last call left.
void SceneDrawing::Relayout(const GameObject& root)
{
    layout_ = LayOut(root);
    int w = 0;
    int h = 0;
    painter_.OutputSize(w, h);
    viewport_ = FitCanvas(w, h, layout_.canvasWidth, layout_.canvasHeight);
}

void SceneDrawing::Draw(const GameObject& root, const Label* editing, double time)
{
    Relayout(root);
    // Only compared by address: the label that matches gets the caret in DrawLabel, and the
    // selection when selected_ is set.
    editing_ = editing;
    time_ = time;

    // The letterbox bars stay empty: nothing is drawn outside the canvas.
    const OutputRect canvas{std::round(viewport_.x), std::round(viewport_.y),
                            std::round(layout_.canvasWidth * viewport_.scale),
                            std::round(layout_.canvasHeight * viewport_.scale)};
    painter_.Begin(canvas);

    // World objects are drawn unshaded. For the UI the shade is worked out anew for each object,
    // since shade_ would otherwise carry over from the one before.
    shade_ = 1;
    for (const Placement& placement : layout_.world) DrawObject(placement);
    for (const Placement& placement : layout_.ui) {
        shade_ = ControlShade(*placement.object);
        DrawObject(placement);
    }
    shade_ = 1;
    if (hasRing_) DrawFocusRing();

    painter_.End();
}

// Dark inside light, so that it shows on any colour; a little outside the
// control, so that it hides none of it.
void SceneDrawing::DrawFocusRing()
{
    constexpr float kGap = 3;
    constexpr float kLight = 5;
    constexpr float kDark = 2;
    // `out` is how far the frame's outer edge lies beyond the control, and `width` is measured
    // inwards from there. The upright sides are shortened by the width at both ends, so that the
    // corners are painted once.
    const auto frame = [&](float out, float width, Rgba color) {
        const ScreenRect r{ring_.x - out, ring_.y - out, ring_.w + 2 * out, ring_.h + 2 * out};
        for (const ScreenRect side :
             {ScreenRect{r.x, r.y, r.w, width}, ScreenRect{r.x, r.y + r.h - width, r.w, width},
              ScreenRect{r.x, r.y + width, width, r.h - 2 * width},
              ScreenRect{r.x + r.w - width, r.y + width, width, r.h - 2 * width}})
            painter_.Quad(nullptr, Output(side), 0, 0, 1, 1, color);
    };
    // The light band runs from 10 to 5 canvas units outside the control and the dark one from 5 to
    // 3, which leaves the gap of 3. The two meet without overlapping.
    frame(kGap + kLight + kDark, kLight, Rgba{255, 214, 0, 255});
    frame(kGap + kDark, kDark, Rgba{0, 0, 0, 255});
}

// A held button and everything on it darken a little; a switched-off button
// or toggle greys out with its contents.
float SceneDrawing::ControlShade(const GameObject& object) const
{
    constexpr float kPressedShade = 0.8f;
    constexpr float kDisabledShade = 0.55f;
    bool pressed = false;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const auto* button = o->GetComponent<Button>();
        const auto* toggle = o->GetComponent<Toggle>();
        // Returns at once, so a disabled ancestor wins over a held one, whichever is nearer.
        if ((button != nullptr && !button->enabled) || (toggle != nullptr && !toggle->enabled))
            return kDisabledShade;
        // Only noted here, because a disabled control may still turn up further towards the root.
        if (o == pressed_) pressed = true;
    }
    return pressed ? kPressedShade : 1.0f;
}

Rgba SceneDrawing::Tinted(Rgba color, float alpha) const
{
    color = Faded(color, alpha);
    // Alpha is left out, so a held control gets darker but no more transparent. At a shade of 0.8
    // a channel of 200 becomes 160.
    if (shade_ != 1) {
        color.r = static_cast<uint8_t>(std::lround(color.r * shade_));
        color.g = static_cast<uint8_t>(std::lround(color.g * shade_));
        color.b = static_cast<uint8_t>(std::lround(color.b * shade_));
    }
    return color;
}

void SceneDrawing::DrawObject(const Placement& placement)
{
    for (const auto& component : placement.object->components()) {
        if (!component->enabled) continue;
        const Component* const c = component.get();
        // Each component is drawn by the first type that matches. They go in the order the object
        // holds them, so a later one is painted over an earlier one.
        if (const auto* image = dynamic_cast<const Image*>(c)) {
            DrawImage(*image, placement);
        } else if (const auto* label = dynamic_cast<const Label*>(c)) {
            DrawLabel(*label, placement);
        } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
            DrawSprite(*sprite, placement);
        } else if (const auto* tiled = dynamic_cast<const Renderer*>(c)) {
            DrawTiled(*tiled, placement);
        } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(c)) {
            DrawParticles(*effect, placement);
        }
    }
}

OutputRect SceneDrawing::Output(const ScreenRect& rect) const
{
    return {viewport_.x + rect.x * viewport_.scale, viewport_.y + rect.y * viewport_.scale,
            rect.w * viewport_.scale, rect.h * viewport_.scale};
}

// Tells two kinds of null apart. An empty name gives null without `missing`, which images and
// particles draw as a plain fill while sprites and tiled renderers draw nothing. A name that the
// painter has no picture for sets `missing`, and the callers then use kMissingPicture as the
// colour.
Painter::Picture SceneDrawing::Picture(const std::string& name, const OutputRect& target, bool& missing)
{
    missing = false;
    if (name.empty()) return nullptr;
    const Painter::Picture picture = painter_.FindPicture(name, target, false);
    missing = picture == nullptr;
    return picture;
}

void SceneDrawing::DrawImage(const Image& image, const Placement& placement)
{
    OutputRect target = Output(placement.rect);
    bool missing = false;
    const Painter::Picture picture = Picture(image.sprite.name, target, missing);
    const Rgba color = Tinted(missing ? kMissingPicture : ParseColor(image.color), placement.alpha);

    const bool filled = image.fillMethod != "none";
    // Any method but "none" reads the fill, yet only the three named below cut the picture; with
    // another one, a fill above 0 shows it whole.
    const float fill = filled ? std::clamp(image.fill, 0.0f, 1.0f) : 1.0f;
    if (fill <= 0) return;
    float u0 = 0;
    float u1 = 1;
    // Swapping the texture's edges mirrors the picture while its rectangle stays where it is.
    if (placement.mirrored) std::swap(u0, u1);

    if (filled && image.fillMethod == "radial") {
        painter_.Pie(missing ? nullptr : picture, target, fill, color);
    } else if (filled && image.fillMethod == "horizontal") {
        target.w *= fill;
        // Rectangle and texture are cut by the same fraction, so the picture is uncovered rather
        // than squeezed. Mirrored with a fill of 0.25, u runs from 1 to 0.75.
        painter_.Quad(picture, target, u0, 0, u0 + (u1 - u0) * fill, 1, color);
    } else if (filled && image.fillMethod == "vertical") {
        // Fills from the bottom up, like a level bar.
        target.y += target.h * (1 - fill);
        // The height shrinks only after the top has moved by the full height's share. At height
        // 100 and fill 0.3 the top moves down 70, 30 remain, and v runs from 0.7 to 1.
        target.h *= fill;
        painter_.Quad(picture, target, u0, 1 - fill, u1, 1, color);
    } else {
        painter_.Quad(picture, target, u0, 0, u1, 1, color);
    }
}

SceneDrawing::LaidText SceneDrawing::LayText(const Label& label, const Placement& placement)
{
    LaidText laid;
    laid.pixels =
        static_cast<int>(std::lround(static_cast<float>(label.fontSize) * placement.unit * viewport_.scale));
    // Text under 2 pixels is not rendered. The callers see this from `pixels` or from the null
    // picture, and must check before they use the rest.
    if (laid.pixels < 2) return laid;
    laid.bold = label.fontSize >= kBoldFontSize;
    laid.align = ParseAlign(label.align);
    const OutputRect box = Output(placement.rect);
    int wrap = box.w >= 1 ? static_cast<int>(box.w) : 0;
    if (label.shrinkToFit && wrap > 0) {
        laid.pixels = ShrunkToFit(label.text, laid.pixels, laid.bold, box);
        if (laid.pixels < 2) return laid;
        // The size was chosen so that the text's own lines fit, so no wrap width is passed on.
        wrap = 0;
    }

    laid.text = painter_.RenderText(label.text, laid.pixels, laid.bold, wrap, laid.align);
    const bool shown = laid.text.picture != nullptr;
    const float w = shown ? static_cast<float>(laid.text.w) : 0;
    // Without a picture, as for an empty field, the font size stands in for the height, so that
    // the caret still has a place.
    const float h = shown ? static_cast<float>(laid.text.h) : static_cast<float>(laid.pixels);
    float x = box.x + (box.w - w) / 2;
    // A box less than a pixel wide acts as a point, and the text is centred on it whatever its
    // alignment.
    if (laid.align == TextAlign::Left && box.w >= 1) x = box.x;
    if (laid.align == TextAlign::Right && box.w >= 1) x = box.x + box.w - w;
    const float y = box.y + (box.h - h) / 2;
    // Whole output pixels keep the glyphs crisp.
    laid.target = {std::round(x), std::round(y), w, h};
    return laid;
}

int SceneDrawing::WidestLine(const std::string& text, int pixels, bool bold)
{
    int widest = 0;
    size_t start = 0;
    // The test includes the end, so an empty text or the empty line after a last newline is
    // measured too. For "ab\nc" the starts are 0 and 3, then 5 ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, painter_.LastLineWidth(text.substr(start, end - start), pixels, bold));
        start = end + 1;
    }
    return widest;
}

// The largest font size, up to `pixels`, at which the text's lines fit the
// box across and down; measured, since glyphs do not scale exactly.
int SceneDrawing::ShrunkToFit(const std::string& text, int pixels, bool bold, const OutputRect& box)
{
    constexpr float kLineHeight = 1.17f;  // of the font size, DejaVu Sans's
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    // The height sets the first limit: two lines in a box 40 high allow 40 / (1.17 * 2), which is
    // 17 pixels.
    pixels = std::min(pixels, static_cast<int>(box.h / (kLineHeight * lines)));
    if (pixels < 2) return pixels;
    const int width = WidestLine(text, pixels, bold);
    // Scaling by the width gives a close guess without trying every size: 200 wide at 20 pixels in
    // a box of 150 gives 15. The loop after it steps down while the measured text is still too
    // wide.
    if (width > box.w)
        pixels = static_cast<int>(static_cast<float>(pixels) * box.w / static_cast<float>(width));
    while (pixels >= 2 && static_cast<float>(WidestLine(text, pixels, bold)) > box.w) --pixels;
    return pixels;
}

bool SceneDrawing::TextFits(const Label& label, const Placement& placement)
{
    if (label.text.empty()) return true;
    const LaidText laid = LayText(label, placement);
    // Text that is too small to render, or that gave no picture, counts as not fitting.
    if (laid.pixels < 2 || laid.text.picture == nullptr) return false;
    const OutputRect box = Output(placement.rect);
    constexpr float kSlack = 1;  // rounding to whole output pixels
    if (static_cast<float>(laid.text.h) > box.h + kSlack || static_cast<float>(laid.text.w) > box.w + kSlack)
        return false;
    // A word longer than the box is cut or spills, however the lines wrap.
    std::string word;
    // Runs one step past the end, so that the last word is measured like those followed by a space
    // or newline.
    for (size_t i = 0; i <= label.text.size(); ++i) {
        if (i < label.text.size() && label.text[i] != ' ' && label.text[i] != '\n') {
            word += label.text[i];
            continue;
        }
        if (static_cast<float>(painter_.LastLineWidth(word, laid.pixels, laid.bold)) > box.w + kSlack)
            return false;
        word.clear();
    }
    return true;
}

ScreenRect SceneDrawing::TextArea(const Label& label, const Placement& placement)
{
    if (label.text.empty()) return {};
    const LaidText laid = LayText(label, placement);
    if (laid.text.picture == nullptr) return {};
    // Mapped back from output pixels to canvas units, the units of placement.rect.
    ScreenRect area{viewport_.CanvasX(laid.target.x), viewport_.CanvasY(laid.target.y),
                    laid.target.w / viewport_.scale, laid.target.h / viewport_.scale};
    // A wrapped texture spans the whole box; a text that fits on one line
    // covers only its own width of it, where its alignment puts it.
    if (label.text.find('\n') == std::string::npos) {
        const float line =
            static_cast<float>(painter_.LastLineWidth(label.text, laid.pixels, laid.bold)) / viewport_.scale;
        // When the line is no narrower than the texture, as with wrapped text, the texture's area
        // stands. Otherwise a centred line of 80 in a box of 200 starts 60 in and is 80 wide.
        if (line < area.w) {
            const ScreenRect& box = placement.rect;
            area.x = box.x + (box.w - line) / 2;
            if (laid.align == TextAlign::Left) area.x = box.x;
            if (laid.align == TextAlign::Right) area.x = box.x + box.w - line;
            area.w = line;
        }
    }
    return area;
}

void SceneDrawing::DrawLabel(const Label& label, const Placement& placement)
{
    const bool caret = &label == editing_;
    // An empty label is still laid out while it is being typed into, so that its caret shows.
    if (label.text.empty() && !caret) return;
    const LaidText laid = LayText(label, placement);
    if (laid.pixels < 2) return;
    const OutputRect& target = laid.target;
    const Rgba color = Tinted(ParseColor(label.color), placement.alpha);
    if (caret && selected_ && laid.text.picture != nullptr)
        painter_.Quad(nullptr, target, 0, 0, 1, 1, Rgba{120, 170, 255, 150});
    if (laid.text.picture != nullptr) painter_.Quad(laid.text.picture, target, 0, 0, 1, 1, color);

    // The caret blinks: it shows during the first half of each second of time_.
    if (caret && std::fmod(time_, 1.0) < 0.5) {
        const float lineWidth =
            static_cast<float>(painter_.LastLineWidth(label.text, laid.pixels, laid.bold));
        // The caret follows the end of the last line. For a centred line of 40 in a target of 100,
        // that is (100 + 40) / 2 = 70 from the left.
        float caretX = target.x + lineWidth;
        if (laid.align == TextAlign::Center) caretX = target.x + (target.w + lineWidth) / 2;
        if (laid.align == TextAlign::Right) caretX = target.x + target.w;
        const float lineHeight = static_cast<float>(laid.pixels) * 1.2f;
        // Measured up from the target's bottom, so that the caret stands on the last line. It is a
        // twelfth of the font size wide, but at least one pixel.
        const OutputRect bar{caretX + 1, target.y + target.h - lineHeight,
                             std::max(1.0f, static_cast<float>(laid.pixels) / 12.0f), lineHeight};
        painter_.Quad(nullptr, bar, 0, 0, 1, 1, color);
    }
}

void SceneDrawing::DrawSprite(const SpriteRenderer& sprite, const Placement& placement)
{
    const OutputRect target = Output(placement.rect);
    bool missing = false;
    // A figure with an animation state shows "<sprite>-<state>" when there is such a picture.
    Painter::Picture picture = nullptr;
    const Animator* const animator = placement.object->GetComponent<Animator>();
    if (animator != nullptr && !animator->state().empty() && !sprite.sprite.name.empty())
        picture = painter_.FindPicture(sprite.sprite.name + "-" + animator->state(), target, true);
    // Only this lookup can set `missing`: a state without a picture of its own falls back to the
    // plain sprite.
    if (picture == nullptr) picture = Picture(sprite.sprite.name, target, missing);
    // A sprite with no name draws nothing, while a name that is not found goes on to be drawn in
    // the missing colour.
    if (picture == nullptr && !missing) return;
    const Rgba color = Tinted(missing ? kMissingPicture : ParseColor(sprite.color), placement.alpha);
    if (placement.mirrored) {
        painter_.Quad(picture, target, 1, 0, 0, 1, color);
    } else {
        painter_.Quad(picture, target, 0, 0, 1, 1, color);
    }
}

// The texture covers the rectangle once and wraps around: the offset, in
// texture sizes, slides it without bound.
void SceneDrawing::DrawTiled(const Renderer& renderer, const Placement& placement)
{
    const OutputRect target = Output(placement.rect);
    bool missing = false;
    const Painter::Picture picture = Picture(renderer.material().texture.name, target, missing);
    if (picture == nullptr && !missing) return;
    const Rgba color = Tinted(missing ? kMissingPicture : Rgba{}, placement.alpha);
    const auto [u, v] = renderer.material().TextureOffset("_MainTex");
    // The picture shown at x across the rectangle is the texture at x + u;
    // texture v runs upwards, the screen downwards.
    const float shiftX = Fraction(u);
    const float shiftY = Fraction(-v);
    // A painter that has tiled the rectangle itself returns true. Otherwise up to four quads below
    // do it, each staying within the texture's 0..1.
    if (painter_.Tile(picture, target, shiftX, shiftY, color)) return;

    struct Span {
        float from, to;    // across the rectangle, 0..1
        float tex0, tex1;  // in the texture, 0..1
    };
    // A shift of 0.25 shows texture 0.25..1 over the first three quarters and 0..0.25 over the
    // rest. Without a shift one span is enough, and no empty strip is made.
    const auto spans = [](float shift) {
        std::vector<Span> out;
        if (shift <= 0) {
            out.push_back({0, 1, 0, 1});
        } else {
            out.push_back({0, 1 - shift, shift, 1});
            out.push_back({1 - shift, 1, 0, shift});
        }
        return out;
    };
    for (const Span& across : spans(shiftX)) {
        for (const Span& down : spans(shiftY)) {
            const OutputRect piece{target.x + target.w * across.from, target.y + target.h * down.from,
                                   target.w * (across.to - across.from), target.h * (down.to - down.from)};
            painter_.Quad(picture, piece, across.tex0, down.tex0, across.tex1, down.tex1, color);
        }
    }
}

// Copies of the sprite fly out from the object's centre and fade over the
// effect's duration.
void SceneDrawing::DrawParticles(const ParticleEffect& effect, const Placement& placement)
{
    if (effect.duration <= 0 || effect.count <= 0) return;
    const float progress = static_cast<float>(effect.elapsed() / effect.duration);
    if (progress < 0 || progress >= 1) return;

    // Fast at first, then slowing: halfway through the duration the copies have gone 0.75 of their
    // way.
    const float eased = 1 - (1 - progress) * (1 - progress);
    const float w = placement.rect.w > 0 ? placement.rect.w : kDefaultParticleSize * placement.unit;
    const float h = placement.rect.h > 0 ? placement.rect.h : kDefaultParticleSize * placement.unit;
    bool missing = false;
    // All the copies share this one picture, looked up at the full size; each is then drawn at 0.7
    // to 1 times that.
    const Painter::Picture picture =
        Picture(effect.sprite.name, OutputRect{0, 0, w * viewport_.scale, h * viewport_.scale}, missing);
    const Rgba color = Tinted(missing ? kMissingPicture : Rgba{}, placement.alpha * (1 - progress));

    // About 137.5 degrees. Turning by it each time spreads the copies around the centre for any
    // count, without their lining up in spokes.
    constexpr float kGoldenAngle = 2.39996323f;
    for (int i = 0; i < effect.count; ++i) {
        const float angle = static_cast<float>(i) * kGoldenAngle;
        // Each copy's place follows from its index and the progress alone, so nothing is kept
        // between frames. The farthest travel differs from copy to copy, from 0.6 of the spread to
        // nearly all of it.
        const float reach = effect.spread * placement.unit * eased * (0.6f + 0.4f * Jitter(i));
        // Other indices than those used for the distance, so that a copy's size is not tied to how
        // far it flies.
        const float size = 0.7f + 0.3f * Jitter(i + effect.count);
        const ScreenRect piece{placement.rect.centerX() + std::cos(angle) * reach - w * size / 2,
                               placement.rect.centerY() + std::sin(angle) * reach - h * size / 2, w * size,
                               h * size};
        painter_.Quad(picture, Output(piece), 0, 0, 1, 1, color);
    }
}

}  // namespace encore

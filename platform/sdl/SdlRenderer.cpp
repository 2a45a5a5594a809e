#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/Visuals.h"
#include "platform/Widgets.h"

namespace encore {

namespace {

constexpr Rgba kMissingPicture{255, 0, 255, 255};
constexpr Rgba kBackground{0, 0, 0, 255};
constexpr float kDefaultParticleSize = 24;  // canvas pixels, for effects with no size of their own

Rgba Faded(Rgba color, float alpha)
{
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

float Fraction(float value)
{
    return value - std::floor(value);
}

// Scatter that looks random but is the same every frame for the same particle.
float Jitter(int index)
{
    uint32_t h = static_cast<uint32_t>(index) * 2654435761u;
    h ^= h >> 15;
    return static_cast<float>(h % 1000) / 1000.0f;
}

}  // namespace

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

namespace {

bool KeepsPixels(SDL_Renderer& renderer)
{
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(&renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer& renderer, const std::filesystem::path& assets, FontFiles fonts)
    : renderer_(renderer),
      keepsPixels_(KeepsPixels(renderer)),
      caching_(keepsPixels_),
      pictures_(renderer, assets / "art"),
      texts_(renderer, std::move(fonts))
{
}

void SdlRenderer::Relayout(const GameObject& root)
{
    layout_ = LayOut(root);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(&renderer_, &w, &h);
    viewport_ = FitCanvas(w, h, layout_.canvasWidth, layout_.canvasHeight);
}

SdlRenderer::Drawn SdlRenderer::Draw(const GameObject& root, const Label* editing, double time)
{
    Relayout(root);
    editing_ = editing;
    time_ = time;
    int outputW = 0;
    int outputH = 0;
    SDL_GetRendererOutputSize(&renderer_, &outputW, &outputH);
    // The letterbox bars stay empty: nothing is drawn outside the canvas.
    const SDL_Rect canvas{static_cast<int>(std::lround(viewport_.x + offsetX_ * viewport_.scale)),
                          static_cast<int>(std::lround(viewport_.y + offsetY_ * viewport_.scale)),
                          static_cast<int>(std::lround(layout_.canvasWidth * viewport_.scale)),
                          static_cast<int>(std::lround(layout_.canvasHeight * viewport_.scale))};

    // Every call is made, drawn or not, so that pictures and texts are
    // looked up and kept alike either way.
    next_.Clear();
    Record();

    Drawn drawn;
    const bool sameOutput = outputW == outputW_ && outputH == outputH_ && SameRect(canvas, canvas_);
    // An output that forgets its pixels still shows the last frame while
    // nothing changes: that frame is simply not drawn or shown again.
    const bool compare = shown_ && sameOutput && (caching_ || !keepsPixels_);
    DirtyRegion region(PixelRect{0, 0, outputW, outputH});
    if (compare) DrawList::Differences(drawn_, next_, region);
    const long outputArea = static_cast<long>(outputW) * outputH;
    if (compare && region.empty()) {
        // Nothing to draw.
    } else if (compare && caching_ && region.area() * 2 <= outputArea) {
        DrawPieces(region, canvas);
        drawn.changed = true;
        for (const PixelRect& rect : region.rects()) drawn.rects.push_back({rect.x, rect.y, rect.w, rect.h});
    } else {
        // Past half the output, one pass over everything is cheaper than pieces.
        DrawWhole(canvas);
        drawn.changed = true;
        drawn.rects.push_back({0, 0, outputW, outputH});
    }
    shown_ = true;
    outputW_ = outputW;
    outputH_ = outputH;
    canvas_ = canvas;
    std::swap(drawn_, next_);
    texts_.EndFrame();
    pictures_.EndFrame();
    return drawn;
}

void SdlRenderer::Record()
{
    shade_ = 1;
    for (const Placement& placement : layout_.world) DrawObject(placement);
    for (const Placement& placement : layout_.ui) {
        shade_ = ControlShade(*placement.object);
        DrawObject(placement);
    }
    shade_ = 1;
    RecordNotice();
}

void SdlRenderer::DrawWhole(const SDL_Rect& canvas)
{
    SDL_RenderSetClipRect(&renderer_, nullptr);
    SDL_SetRenderDrawColor(&renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(&renderer_);
    SDL_RenderSetClipRect(&renderer_, &canvas);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
    for (const DrawList::Call& call : next_.calls()) next_.Replay(renderer_, call);
    SDL_RenderSetClipRect(&renderer_, nullptr);
}

// Each piece is cleared and drawn again by the calls that reach it, through
// a clip; the calls that would not clip exactly lie wholly inside a piece.
void SdlRenderer::DrawPieces(const DirtyRegion& region, const SDL_Rect& canvas)
{
    const PixelRect canvasRect{canvas.x, canvas.y, canvas.w, canvas.h};
    for (const PixelRect& piece : region.rects()) {
        const SDL_Rect whole{piece.x, piece.y, piece.w, piece.h};
        SDL_RenderSetClipRect(&renderer_, &whole);
        SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(&renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
        SDL_RenderFillRect(&renderer_, &whole);
        const PixelRect inside = piece.Intersection(canvasRect);
        if (inside.empty()) continue;
        const SDL_Rect clip{inside.x, inside.y, inside.w, inside.h};
        SDL_RenderSetClipRect(&renderer_, &clip);
        SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
        for (const DrawList::Call& call : next_.calls())
            if (call.bounds.Overlaps(inside)) next_.Replay(renderer_, call);
    }
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(&renderer_, nullptr);
}

void SdlRenderer::RecordNotice()
{
    if (notice_.empty()) return;
    constexpr float kFontSize = 26;  // canvas pixels
    constexpr float kPadding = 12;
    constexpr Rgba kNoticeBand{150, 20, 20, 235};
    const int pixels = std::max(8, static_cast<int>(std::lround(kFontSize * viewport_.scale)));
    const float width = layout_.canvasWidth * viewport_.scale;
    const float padding = kPadding * viewport_.scale;
    const int wrap = std::max(1, static_cast<int>(width - 2 * padding));
    const TextCache::Text* const line = texts_.Get(notice_, pixels, false, wrap, TextAlign::Center);
    if (line == nullptr) return;
    const SDL_FRect band{viewport_.x, viewport_.y, width, static_cast<float>(line->h) + 2 * padding};
    Quad(nullptr, band, 0, 0, 1, 1, kNoticeBand);
    const SDL_FRect where{std::round(band.x + (band.w - static_cast<float>(line->w)) / 2),
                          std::round(band.y + padding), static_cast<float>(line->w),
                          static_cast<float>(line->h)};
    Quad(line->texture, where, 0, 0, 1, 1, Rgba{});
}

// A held button and everything on it darken a little; a switched-off button
// or toggle greys out with its contents.
float SdlRenderer::ControlShade(const GameObject& object) const
{
    constexpr float kPressedShade = 0.8f;
    constexpr float kDisabledShade = 0.55f;
    bool pressed = false;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const auto* button = o->GetComponent<Button>();
        const auto* toggle = o->GetComponent<Toggle>();
        if ((button != nullptr && !button->enabled) || (toggle != nullptr && !toggle->enabled))
            return kDisabledShade;
        if (o == pressed_) pressed = true;
    }
    return pressed ? kPressedShade : 1.0f;
}

Rgba SdlRenderer::Tinted(Rgba color, float alpha) const
{
    color = Faded(color, alpha);
    if (shade_ != 1) {
        color.r = static_cast<uint8_t>(std::lround(color.r * shade_));
        color.g = static_cast<uint8_t>(std::lround(color.g * shade_));
        color.b = static_cast<uint8_t>(std::lround(color.b * shade_));
    }
    return color;
}

void SdlRenderer::DrawObject(const Placement& placement)
{
    for (const auto& component : placement.object->components()) {
        if (!component->enabled) continue;
        const Component* const c = component.get();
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

SDL_FRect SdlRenderer::Output(const ScreenRect& rect) const
{
    return {viewport_.x + (rect.x + offsetX_) * viewport_.scale,
            viewport_.y + (rect.y + offsetY_) * viewport_.scale, rect.w * viewport_.scale,
            rect.h * viewport_.scale};
}

SDL_Texture* SdlRenderer::Picture(const std::string& name, const SDL_FRect& target, bool& missing)
{
    missing = false;
    if (name.empty()) return nullptr;
    // Sized as the quad covers it, on whole output pixels.
    const float w = std::round(target.x + target.w) - std::round(target.x);
    const float h = std::round(target.y + target.h) - std::round(target.y);
    SDL_Texture* const texture = pictures_.Get(name, w, h);
    missing = texture == nullptr;
    return texture;
}

void SdlRenderer::Quad(SDL_Texture* texture, const SDL_FRect& target, float u0, float v0, float u1, float v1,
                       Rgba color, bool pixelForPixel)
{
    if (target.w <= 0 || target.h <= 0 || color.a == 0) return;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    // Edges on whole pixels: the software renderer rounds a quad's width
    // down, which left a line of background between quads that meet (the
    // pieces of a tiled texture); rounded edges meet exactly.
    const float x0 = std::round(target.x);
    const float y0 = std::round(target.y);
    const float x1 = std::round(target.x + target.w);
    const float y1 = std::round(target.y + target.h);
    if (x1 <= x0 || y1 <= y0) return;
    const std::array<SDL_Vertex, 4> vertices{{
        {{x0, y0}, c, {u0, v0}},
        {{x1, y0}, c, {u1, v0}},
        {{x1, y1}, c, {u1, v1}},
        {{x0, y1}, c, {u0, v1}},
    }};
    static constexpr std::array<int, 6> kIndices{0, 1, 2, 0, 2, 3};
    next_.Add(texture, vertices.data(), static_cast<int>(vertices.size()), kIndices.data(),
              static_cast<int>(kIndices.size()), pixelForPixel);
}

// A pie sweep from twelve o'clock, clockwise, over `fraction` of a turn, cut
// out of the rectangle (corners included), as a fan of triangles.
void SdlRenderer::Pie(SDL_Texture* texture, const SDL_FRect& target, float fraction, Rgba color)
{
    if (target.w <= 0 || target.h <= 0 || color.a == 0 || fraction <= 0) return;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    const float halfW = target.w / 2;
    const float halfH = target.h / 2;
    const float cx = target.x + halfW;
    const float cy = target.y + halfH;
    const float sweep = std::min(fraction, 1.0f) * 2 * std::numbers::pi_v<float>;

    // The edge point in the direction `angle` (clockwise from up).
    const auto edge = [&](float angle) {
        const float dx = std::sin(angle);
        const float dy = -std::cos(angle);
        const float reach = std::min(std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : 1e30f,
                                     std::abs(dy) > 1e-6f ? halfH / std::abs(dy) : 1e30f);
        // Texture coordinates a rounding step outside 0..1 make SDL refuse the
        // whole fan, so they are clamped and the point follows them.
        const float u = std::clamp(0.5f + dx * reach / target.w, 0.0f, 1.0f);
        const float v = std::clamp(0.5f + dy * reach / target.h, 0.0f, 1.0f);
        return SDL_Vertex{{target.x + u * target.w, target.y + v * target.h}, c, {u, v}};
    };

    std::vector<SDL_Vertex> vertices;
    vertices.push_back({{cx, cy}, c, {0.5f, 0.5f}});
    vertices.push_back(edge(0));
    // Between corners the edge is straight, so the corners are the only points needed.
    const float corner = std::atan2(halfW, halfH);
    const float pi = std::numbers::pi_v<float>;
    for (const float angle : {corner, pi - corner, pi + corner, 2 * pi - corner})
        if (angle < sweep) vertices.push_back(edge(angle));
    vertices.push_back(edge(sweep));

    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    next_.Add(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
              static_cast<int>(indices.size()));
}

void SdlRenderer::DrawImage(const Image& image, const Placement& placement)
{
    SDL_FRect target = Output(placement.rect);
    bool missing = false;
    SDL_Texture* const texture = Picture(image.sprite.name, target, missing);
    const Rgba color = Tinted(missing ? kMissingPicture : ParseColor(image.color), placement.alpha);

    const bool filled = image.fillMethod != "none";
    const float fill = filled ? std::clamp(image.fill, 0.0f, 1.0f) : 1.0f;
    if (fill <= 0) return;
    float u0 = 0;
    float u1 = 1;
    if (placement.mirrored) std::swap(u0, u1);

    if (filled && image.fillMethod == "radial") {
        Pie(missing ? nullptr : texture, target, fill, color);
    } else if (filled && image.fillMethod == "horizontal") {
        target.w *= fill;
        Quad(texture, target, u0, 0, u0 + (u1 - u0) * fill, 1, color);
    } else if (filled && image.fillMethod == "vertical") {
        // Fills from the bottom up, like a level bar.
        target.y += target.h * (1 - fill);
        target.h *= fill;
        Quad(texture, target, u0, 1 - fill, u1, 1, color);
    } else {
        Quad(texture, target, u0, 0, u1, 1, color);
    }
}

SdlRenderer::LaidText SdlRenderer::LayText(const Label& label, const Placement& placement)
{
    LaidText laid;
    laid.pixels =
        static_cast<int>(std::lround(static_cast<float>(label.fontSize) * placement.unit * viewport_.scale));
    if (laid.pixels < 2) return laid;
    laid.bold = label.fontSize >= kBoldFontSize;
    laid.align = ParseAlign(label.align);
    const SDL_FRect box = Output(placement.rect);
    const int wrap = box.w >= 1 ? static_cast<int>(box.w) : 0;

    laid.text = texts_.Get(label.text, laid.pixels, laid.bold, wrap, laid.align);
    const float w = laid.text != nullptr ? static_cast<float>(laid.text->w) : 0;
    const float h = laid.text != nullptr ? static_cast<float>(laid.text->h) : static_cast<float>(laid.pixels);
    float x = box.x + (box.w - w) / 2;
    if (laid.align == TextAlign::Left && box.w >= 1) x = box.x;
    if (laid.align == TextAlign::Right && box.w >= 1) x = box.x + box.w - w;
    const float y = box.y + (box.h - h) / 2;
    // Whole output pixels keep the glyphs crisp.
    laid.target = {std::round(x), std::round(y), w, h};
    return laid;
}

ScreenRect SdlRenderer::TextArea(const Label& label, const Placement& placement)
{
    if (label.text.empty()) return {};
    const LaidText laid = LayText(label, placement);
    if (laid.text == nullptr) return {};
    ScreenRect area{viewport_.CanvasX(laid.target.x) - offsetX_, viewport_.CanvasY(laid.target.y) - offsetY_,
                    laid.target.w / viewport_.scale, laid.target.h / viewport_.scale};
    // A wrapped texture spans the whole box; a text that fits on one line
    // covers only its own width of it, where its alignment puts it.
    if (label.text.find('\n') == std::string::npos) {
        const float line =
            static_cast<float>(texts_.LastLineWidth(label.text, laid.pixels, laid.bold)) / viewport_.scale;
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

void SdlRenderer::DrawLabel(const Label& label, const Placement& placement)
{
    const bool caret = &label == editing_;
    if (label.text.empty() && !caret) return;
    const LaidText laid = LayText(label, placement);
    if (laid.pixels < 2) return;
    const SDL_FRect& target = laid.target;
    const Rgba color = Tinted(ParseColor(label.color), placement.alpha);
    if (laid.text != nullptr) Quad(laid.text->texture, target, 0, 0, 1, 1, color);

    if (caret && std::fmod(time_, 1.0) < 0.5) {
        const float lineWidth = static_cast<float>(texts_.LastLineWidth(label.text, laid.pixels, laid.bold));
        float caretX = target.x + lineWidth;
        if (laid.align == TextAlign::Center) caretX = target.x + (target.w + lineWidth) / 2;
        if (laid.align == TextAlign::Right) caretX = target.x + target.w;
        const float lineHeight = static_cast<float>(laid.pixels) * 1.2f;
        const SDL_FRect bar{caretX + 1, target.y + target.h - lineHeight,
                            std::max(1.0f, static_cast<float>(laid.pixels) / 12.0f), lineHeight};
        Quad(nullptr, bar, 0, 0, 1, 1, color);
    }
}

void SdlRenderer::DrawSprite(const SpriteRenderer& sprite, const Placement& placement)
{
    const SDL_FRect target = Output(placement.rect);
    bool missing = false;
    // A figure with an animation state shows "<sprite>-<state>" when there is such a picture.
    SDL_Texture* texture = nullptr;
    const Animator* const animator = placement.object->GetComponent<Animator>();
    if (animator != nullptr && !animator->state().empty() && !sprite.sprite.name.empty())
        texture = pictures_.Optional(sprite.sprite.name + "-" + animator->state(),
                                     std::round(target.x + target.w) - std::round(target.x),
                                     std::round(target.y + target.h) - std::round(target.y));
    if (texture == nullptr) texture = Picture(sprite.sprite.name, target, missing);
    if (texture == nullptr && !missing) return;
    const Rgba color = Tinted(missing ? kMissingPicture : ParseColor(sprite.color), placement.alpha);
    if (placement.mirrored) {
        Quad(texture, target, 1, 0, 0, 1, color);
    } else {
        Quad(texture, target, 0, 0, 1, 1, color);
    }
}

// The texture covers the rectangle once and wraps around: the offset, in
// texture sizes, slides it without bound.
void SdlRenderer::DrawTiled(const Renderer& renderer, const Placement& placement)
{
    const SDL_FRect target = Output(placement.rect);
    bool missing = false;
    SDL_Texture* const texture = Picture(renderer.material().texture.name, target, missing);
    if (texture == nullptr && !missing) return;
    const Rgba color = Tinted(missing ? kMissingPicture : Rgba{}, placement.alpha);
    const auto [u, v] = renderer.material().TextureOffset("_MainTex");
    // The picture shown at x across the rectangle is the texture at x + u;
    // texture v runs upwards, the screen downwards.
    const float shiftX = Fraction(u);
    const float shiftY = Fraction(-v);
    if (DrawTiledPixelForPixel(texture, target, shiftX, shiftY, color)) return;

    struct Span {
        float from, to;    // across the rectangle, 0..1
        float tex0, tex1;  // in the texture, 0..1
    };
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
            const SDL_FRect piece{target.x + target.w * across.from, target.y + target.h * down.from,
                                  target.w * (across.to - across.from), target.h * (down.to - down.from)};
            Quad(texture, piece, across.tex0, down.tex0, across.tex1, down.tex1, color);
        }
    }
}

// A texture as big as the rectangle slides by whole texels and is copied in
// up to four pieces, none stretched: cheap, and exact through any clip.
bool SdlRenderer::DrawTiledPixelForPixel(SDL_Texture* texture, const SDL_FRect& target, float shiftX,
                                         float shiftY, Rgba color)
{
    if (texture == nullptr) return false;
    int texW = 0;
    int texH = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) != 0) return false;
    const float x0 = std::round(target.x);
    const float y0 = std::round(target.y);
    if (std::round(target.x + target.w) - x0 != static_cast<float>(texW) ||
        std::round(target.y + target.h) - y0 != static_cast<float>(texH))
        return false;

    struct Span {
        int from, to;        // across the rectangle, pixels
        float tex0, tex1;    // in the texture, 0..1
    };
    // SDL cuts the texture at whole texels, rounding down: a quarter of a
    // texel past the edge keeps the cut where it is meant to be.
    const auto texel = [](int at, int size) {
        return at <= 0 ? 0.0f : at >= size ? 1.0f : (static_cast<float>(at) + 0.25f) / static_cast<float>(size);
    };
    const auto spans = [&](float shift, int size) {
        const int k = static_cast<int>(std::lround(shift * static_cast<float>(size))) % size;
        std::vector<Span> out;
        if (k == 0) {
            out.push_back({0, size, 0, 1});
        } else {
            out.push_back({0, size - k, texel(k, size), 1});
            out.push_back({size - k, size, 0, texel(k, size)});
        }
        return out;
    };
    for (const Span& across : spans(shiftX, texW)) {
        for (const Span& down : spans(shiftY, texH)) {
            const SDL_FRect piece{x0 + static_cast<float>(across.from), y0 + static_cast<float>(down.from),
                                  static_cast<float>(across.to - across.from),
                                  static_cast<float>(down.to - down.from)};
            Quad(texture, piece, across.tex0, down.tex0, across.tex1, down.tex1, color, true);
        }
    }
    return true;
}

// Copies of the sprite fly out from the object's centre and fade over the
// effect's duration.
void SdlRenderer::DrawParticles(const ParticleEffect& effect, const Placement& placement)
{
    if (effect.duration <= 0 || effect.count <= 0) return;
    const float progress = static_cast<float>(effect.elapsed() / effect.duration);
    if (progress < 0 || progress >= 1) return;

    const float eased = 1 - (1 - progress) * (1 - progress);
    const float w = placement.rect.w > 0 ? placement.rect.w : kDefaultParticleSize * placement.unit;
    const float h = placement.rect.h > 0 ? placement.rect.h : kDefaultParticleSize * placement.unit;
    bool missing = false;
    SDL_Texture* const texture =
        Picture(effect.sprite.name, SDL_FRect{0, 0, w * viewport_.scale, h * viewport_.scale}, missing);
    const Rgba color = Tinted(missing ? kMissingPicture : Rgba{}, placement.alpha * (1 - progress));

    constexpr float kGoldenAngle = 2.39996323f;
    for (int i = 0; i < effect.count; ++i) {
        const float angle = static_cast<float>(i) * kGoldenAngle;
        const float reach = effect.spread * placement.unit * eased * (0.6f + 0.4f * Jitter(i));
        const float size = 0.7f + 0.3f * Jitter(i + effect.count);
        const ScreenRect piece{placement.rect.centerX() + std::cos(angle) * reach - w * size / 2,
                               placement.rect.centerY() + std::sin(angle) * reach - h * size / 2, w * size,
                               h * size};
        Quad(texture, Output(piece), 0, 0, 1, 1, color);
    }
}

namespace {

// Where a picture is written: a temporary file beside the target, renamed
// over it once complete, so that a full disk never leaves a cut picture under
// the target's name. A target that is not a regular file (/dev/full, a FIFO)
// cannot be renamed over and is written directly.
class PictureFile {
public:
    explicit PictureFile(const std::filesystem::path& target) : target_(target.string())
    {
        struct stat status {};
        int fd = -1;
        if (::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        } else {
            static int counter = 0;
            for (int attempt = 0; attempt < 100; ++attempt) {
                temporary_ = fmt::format("{}.tmp-{}-{}", target_, ::getpid(), ++counter);
                fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
                if (fd >= 0 || errno != EEXIST) break;
            }
            if (fd < 0) temporary_.clear();
        }
        if (fd < 0) return;
        out_ = ::fdopen(fd, "wb");
        if (out_ == nullptr) ::close(fd);
    }
    ~PictureFile()
    {
        if (out_ != nullptr) std::fclose(out_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    std::FILE* out() const { return out_; }

    // Every byte written, the file closed and put in place; false with
    // errno set when any of that fails.
    bool Finish()
    {
        const bool written = std::fflush(out_) == 0 && std::ferror(out_) == 0;
        const int writeError = errno;
        const bool closed = std::fclose(std::exchange(out_, nullptr)) == 0;
        if (!written) errno = writeError != 0 ? writeError : EIO;
        if (!written || !closed) return false;
        if (temporary_.empty()) return true;
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
        temporary_.clear();
        return true;
    }

private:
    std::string target_;
    std::string temporary_;
    std::FILE* out_ = nullptr;
};

}  // namespace

bool SaveScreenshot(SDL_Renderer& renderer, const std::filesystem::path& file, std::string& error)
{
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(&renderer, &w, &h) != 0) {
        error = SDL_GetError();
        return false;
    }
    // No alpha channel: what the screen shows is opaque, and the file is smaller.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
    if (!surface || SDL_RenderReadPixels(&renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels,
                                         surface->pitch) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Opened here, so that a file that cannot be made says why.
    PictureFile picture(file);
    if (picture.out() == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    SDL_RWops* const stream = SDL_RWFromFP(picture.out(), SDL_FALSE);
    if (stream == nullptr) {
        error = SDL_GetError();
        return false;
    }
    errno = 0;
    if (IMG_SavePNG_RW(surface.get(), stream, 1) != 0) {
        error = errno != 0 ? std::strerror(errno) : IMG_GetError();
        return false;
    }
    if (!picture.Finish()) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace encore

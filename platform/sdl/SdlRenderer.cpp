#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace encore {

namespace {

constexpr Rgba kBackground{0, 0, 0, 255};

SDL_Texture* TextureOf(Painter::Picture picture)
{
    return static_cast<SDL_Texture*>(const_cast<void*>(picture));
}

bool KeepsPixels(SDL_Renderer& renderer)
{
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(&renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The canvas is kept in the output's own format, so that drawing on it
// gives the very pixels drawing on the output gives. Unknown: none is kept.
Uint32 CanvasFormat(SDL_Renderer& renderer, bool keepsPixels, Uint32 surfaceFormat)
{
    if (!keepsPixels || SDL_RenderTargetSupported(&renderer) != SDL_TRUE) return SDL_PIXELFORMAT_UNKNOWN;
    SDL_Window* const window = SDL_RenderGetWindow(&renderer);
    if (window == nullptr) return surfaceFormat;
    // A software renderer draws on the window's surface.
    const SDL_Surface* const surface = SDL_GetWindowSurface(window);
    return surface != nullptr ? surface->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// How many whole output pixels a rectangle covers once its edges are rounded.
float CoveredWidth(const OutputRect& target)
{
    return std::round(target.x + target.w) - std::round(target.x);
}
float CoveredHeight(const OutputRect& target)
{
    return std::round(target.y + target.h) - std::round(target.y);
}

// Where a cut at texel `at` of `size` lies in the picture (0..1). SDL cuts
// the texture at whole texels, rounding down: a quarter of a texel past the
// edge keeps the cut where it is meant to be.
float TexelEdge(int at, int size)
{
    return at <= 0 ? 0.0f : at >= size ? 1.0f : (static_cast<float>(at) + 0.25f) / static_cast<float>(size);
}

// The output pixels an unfaded quad from (x0, y0) to (x1, y1) surely
// paints opaque: all of a fill; of a picture, where its opaque part lands.
PixelRect Covered(SDL_Texture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                  float v1)
{
    if (texture == nullptr)
        return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0)};
    const PictureShape* const shape = ShapeOf(texture);
    int texW = 0;
    int texH = 0;
    if (shape == nullptr || SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) != 0) return {};
    return OpaqueCover(shape->opaque, shape->whole, texW, texH, OutputRect{x0, y0, x1 - x0, y1 - y0}, u0, v0,
                       u1, v1);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer& renderer, const std::filesystem::path& assets, FontFiles fonts,
                         Uint32 surfaceFormat)
    : renderer_(renderer),
      keepsPixels_(KeepsPixels(renderer)),
      canvasFormat_(CanvasFormat(renderer, keepsPixels_, surfaceFormat)),
      caching_(keepsPixels_),
      pictures_(renderer, assets / "art"),
      texts_(renderer, std::move(fonts))
{
}

void SdlRenderer::OutputSize(int& width, int& height) const
{
    SDL_GetRendererOutputSize(&renderer_, &width, &height);
}

// Every call is recorded, drawn or not, so that pictures and texts are
// looked up and kept alike either way.
void SdlRenderer::Begin(const OutputRect& canvas)
{
    canvasNow_ = SDL_Rect{static_cast<int>(std::lround(canvas.x)), static_cast<int>(std::lround(canvas.y)),
                          static_cast<int>(std::lround(canvas.w)), static_cast<int>(std::lround(canvas.h))};
    next_.Clear();
}

// The frame's calls against the last frame's: only what differs is drawn.
void SdlRenderer::End()
{
    RecordNotice();
    int outputW = 0;
    int outputH = 0;
    SDL_GetRendererOutputSize(&renderer_, &outputW, &outputH);
    const bool sameOutput = outputW == outputW_ && outputH == outputH_ && SameRect(canvasNow_, canvas_);

    Drawn drawn;
    // Drawn only where it shows: what lies under an opaque window neither
    // changes the frame nor is drawn. Drawn whole, every call is drawn.
    if (caching_) next_.Hide();
    // A frame drawn whole needs no canvas: the output is one.
    if (caching_ && CanvasFits(outputW, outputH)) {
        DrawThroughCanvas(outputW, outputH, sameOutput, drawn);
    } else {
        DrawDirect(outputW, outputH, sameOutput, drawn);
    }
    shown_ = true;
    outputW_ = outputW;
    outputH_ = outputH;
    canvas_ = canvasNow_;
    std::swap(drawn_, next_);
    drawnNow_ = std::move(drawn);
    texts_.EndFrame();
    pictures_.EndFrame();
}

// Straight on the output: where it differs from the last frame, or whole.
void SdlRenderer::DrawDirect(int outputW, int outputH, bool sameOutput, Drawn& drawn)
{
    // An output that forgets its pixels still shows the last frame while
    // nothing changes: that frame is simply not drawn or shown again.
    const bool compare = shown_ && sameOutput && (caching_ || !keepsPixels_);
    const PixelRect output{0, 0, outputW, outputH};
    DirtyRegion region(output);
    switch (PlanRedraw(drawn_, next_, compare, caching_, region)) {
        case Redraw::Nothing:
            break;
        case Redraw::Pieces:
            DrawPieces(next_, region, CanvasRect(), *this);
            drawn.changed = true;
            for (const PixelRect& rect : region.rects())
                drawn.rects.push_back({rect.x, rect.y, rect.w, rect.h});
            break;
        case Redraw::Whole:
            DrawWhole(next_, output, CanvasRect(), *this);
            drawn.changed = true;
            drawn.rects.push_back({0, 0, outputW, outputH});
            break;
    }
    canvasHeld_ = false;
}

// On the canvas where the frame differs from the last one, then those parts
// on the output; the whole canvas where the output lost its pixels.
void SdlRenderer::DrawThroughCanvas(int outputW, int outputH, bool sameOutput, Drawn& drawn)
{
    const bool compare = canvasHeld_ && sameOutput && caching_;
    const PixelRect output{0, 0, outputW, outputH};
    DirtyRegion region(output);
    const Redraw plan = PlanRedraw(drawn_, next_, compare, true, region);
    const bool inPieces = plan != Redraw::Whole;
    if (plan != Redraw::Nothing) {
        SDL_SetRenderTarget(&renderer_, canvasTexture_.get());
        if (plan == Redraw::Pieces) {
            DrawPieces(next_, region, CanvasRect(), *this);
        } else {
            DrawWhole(next_, output, CanvasRect(), *this);
        }
        SDL_SetRenderTarget(&renderer_, nullptr);
    }
    canvasHeld_ = true;

    if (inPieces && shown_) {
        for (const PixelRect& piece : region.rects()) {
            const SDL_Rect rect{piece.x, piece.y, piece.w, piece.h};
            SDL_RenderCopy(&renderer_, canvasTexture_.get(), &rect, &rect);
            drawn.rects.push_back(rect);
        }
        drawn.changed = !drawn.rects.empty();
        return;
    }
    SDL_RenderSetClipRect(&renderer_, nullptr);
    SDL_RenderCopy(&renderer_, canvasTexture_.get(), nullptr, nullptr);
    drawn.changed = true;
    drawn.rects.push_back({0, 0, outputW, outputH});
}

// A canvas as big as the output, made anew when the output's size changes;
// false when none can be had.
bool SdlRenderer::CanvasFits(int outputW, int outputH)
{
    if (canvasFormat_ == SDL_PIXELFORMAT_UNKNOWN || outputW <= 0 || outputH <= 0) return false;
    int w = 0;
    int h = 0;
    if (canvasTexture_ != nullptr && SDL_QueryTexture(canvasTexture_.get(), nullptr, nullptr, &w, &h) == 0 &&
        w == outputW && h == outputH)
        return true;
    canvasTexture_.reset();
    canvasHeld_ = false;
    SDL_Texture* const texture =
        SDL_CreateTexture(&renderer_, canvasFormat_, SDL_TEXTUREACCESS_TARGET, outputW, outputH);
    if (texture == nullptr) return false;
    canvasTexture_.reset(texture);
    // Copied as it is: the canvas is opaque.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return true;
}

PixelRect SdlRenderer::CanvasRect() const
{
    return {canvasNow_.x, canvasNow_.y, canvasNow_.w, canvasNow_.h};
}

void SdlRenderer::ClearTo(const PixelRect& rect)
{
    const SDL_Rect sdl{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderSetClipRect(&renderer_, &sdl);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(&renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderFillRect(&renderer_, &sdl);
}

void SdlRenderer::ClipTo(const PixelRect& rect)
{
    const SDL_Rect sdl{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderSetClipRect(&renderer_, &sdl);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::Replay(const DrawList& list, const DrawList::Call& call)
{
    ReplayGeometry(renderer_, list, call);
}

void SdlRenderer::Unclip()
{
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(&renderer_, nullptr);
}

// The notice is part of the frame, over everything else.
void SdlRenderer::RecordNotice()
{
    if (notice_.empty()) return;
    constexpr float kFontSize = 26;  // canvas pixels
    constexpr float kPadding = 12;
    constexpr Rgba kNoticeBand{150, 20, 20, 235};
    const Viewport& viewport = scene_.viewport();
    const int pixels = std::max(8, static_cast<int>(std::lround(kFontSize * viewport.scale)));
    const float width = scene_.layout().canvasWidth * viewport.scale;
    const float padding = kPadding * viewport.scale;
    const int wrap = std::max(1, static_cast<int>(width - 2 * padding));
    const TextCache::Text* const line = texts_.Get(notice_, pixels, false, wrap, TextAlign::Center);
    if (line == nullptr) return;
    const OutputRect band{viewport.x, viewport.y, width, static_cast<float>(line->h) + 2 * padding};
    AddQuad(nullptr, band, 0, 0, 1, 1, kNoticeBand, false);
    const OutputRect where{std::round(band.x + (band.w - static_cast<float>(line->w)) / 2),
                           std::round(band.y + padding), static_cast<float>(line->w),
                           static_cast<float>(line->h)};
    AddQuad(line->texture, where, 0, 0, 1, 1, Rgba{}, false);
}

// Rasterised as the quad covers it, on whole output pixels.
Painter::Picture SdlRenderer::FindPicture(const std::string& name, const OutputRect& target, bool quiet)
{
    const float w = CoveredWidth(target);
    const float h = CoveredHeight(target);
    return quiet ? pictures_.Optional(name, w, h) : pictures_.Get(name, w, h);
}

// A picture or text copied whole and pixel for pixel is drawn as the box
// around what it shows: its clear margin (a short text in a wide label)
// changes no pixel, but would have to be drawn again wherever it moves.
void SdlRenderer::Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
                       Rgba color)
{
    SDL_Texture* const texture = TextureOf(picture);
    const PictureShape* const shape = ShapeOf(texture);
    int texW = 0;
    int texH = 0;
    if (shape != nullptr && u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1 &&
        SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) == 0 &&
        CoveredWidth(target) == static_cast<float>(texW) &&
        CoveredHeight(target) == static_cast<float>(texH)) {
        const PixelRect& box = shape->inkedBox;
        if (box.empty()) return;
        if (box.w < texW || box.h < texH) {
            const OutputRect part{std::round(target.x) + static_cast<float>(box.x),
                                  std::round(target.y) + static_cast<float>(box.y), static_cast<float>(box.w),
                                  static_cast<float>(box.h)};
            AddQuad(texture, part, TexelEdge(box.x, texW), TexelEdge(box.y, texH),
                    TexelEdge(box.x + box.w, texW), TexelEdge(box.y + box.h, texH), color, true);
            return;
        }
    }
    AddQuad(texture, target, u0, v0, u1, v1, color, false);
}

void SdlRenderer::AddQuad(SDL_Texture* texture, const OutputRect& target, float u0, float v0, float u1,
                          float v1, Rgba color, bool pixelForPixel)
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
    AddGeometry(next_, texture, vertices.data(), static_cast<int>(vertices.size()), kIndices.data(),
                static_cast<int>(kIndices.size()), pixelForPixel,
                color.a == 255 ? Covered(texture, x0, y0, x1, y1, u0, v0, u1, v1) : PixelRect{});
}

// The pie as a fan of triangles around its centre.
void SdlRenderer::Pie(Picture picture, const OutputRect& target, float fraction, Rgba color)
{
    if (color.a == 0) return;
    const std::vector<PiePoint> outline = PieOutline(target, fraction);
    if (outline.size() < 3) return;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    std::vector<SDL_Vertex> vertices;
    for (const PiePoint& p : outline) vertices.push_back({{p.x, p.y}, c, {p.u, p.v}});
    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    AddGeometry(next_, TextureOf(picture), vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                static_cast<int>(indices.size()));
}

// A texture as big as the rectangle slides by whole texels and is copied in
// up to four pieces, none stretched: cheap, and exact through any clip.
// Any other size is left to the scene's stretched pieces.
bool SdlRenderer::Tile(Picture picture, const OutputRect& target, float shiftX, float shiftY, Rgba color)
{
    SDL_Texture* const texture = TextureOf(picture);
    if (texture == nullptr) return false;
    int texW = 0;
    int texH = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) != 0) return false;
    if (CoveredWidth(target) != static_cast<float>(texW) || CoveredHeight(target) != static_cast<float>(texH))
        return false;
    const float x0 = std::round(target.x);
    const float y0 = std::round(target.y);

    // Only the parts of the picture that hold anything are drawn (spots of
    // light on a clear sheet), so that only they change as it slides.
    const PictureShape* const shape = ShapeOf(texture);
    for (const TilePiece& piece :
         TilePieces(shiftX, shiftY, texW, texH, shape != nullptr ? shape->inked : std::vector<PixelRect>{})) {
        const PixelRect& t = piece.texels;
        const OutputRect where{x0 + static_cast<float>(piece.x), y0 + static_cast<float>(piece.y),
                               static_cast<float>(t.w), static_cast<float>(t.h)};
        AddQuad(texture, where, TexelEdge(t.x, texW), TexelEdge(t.y, texH), TexelEdge(t.x + t.w, texW),
                TexelEdge(t.y + t.h, texH), color, true);
    }
    return true;
}

Painter::Text SdlRenderer::RenderText(const std::string& text, int pixels, bool bold, int wrap,
                                      TextAlign align)
{
    const TextCache::Text* const made = texts_.Get(text, pixels, bold, wrap, align);
    if (made == nullptr) return {};
    return {made->texture, made->w, made->h};
}

int SdlRenderer::LastLineWidth(const std::string& text, int pixels, bool bold)
{
    return texts_.LastLineWidth(text, pixels, bold);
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

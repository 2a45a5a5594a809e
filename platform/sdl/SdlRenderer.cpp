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

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer& renderer, const std::filesystem::path& assets, FontFiles fonts)
    : renderer_(renderer), pictures_(renderer, assets / "art"), texts_(renderer, std::move(fonts))
{
}

void SdlRenderer::OutputSize(int& width, int& height) const
{
    SDL_GetRendererOutputSize(&renderer_, &width, &height);
}

void SdlRenderer::Begin(const OutputRect& canvas)
{
    SDL_RenderSetClipRect(&renderer_, nullptr);
    SDL_SetRenderDrawColor(&renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(&renderer_);
    const SDL_Rect clip{static_cast<int>(std::lround(canvas.x)), static_cast<int>(std::lround(canvas.y)),
                        static_cast<int>(std::lround(canvas.w)), static_cast<int>(std::lround(canvas.h))};
    SDL_RenderSetClipRect(&renderer_, &clip);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::End()
{
    SDL_RenderSetClipRect(&renderer_, nullptr);
    texts_.EndFrame();
}

void SdlRenderer::DrawNotice(const std::string& text)
{
    constexpr float kFontSize = 26;  // canvas pixels
    constexpr float kPadding = 12;
    const int pixels = std::max(8, static_cast<int>(std::lround(kFontSize * scene_.viewport().scale)));
    const float width = scene_.layout().canvasWidth * scene_.viewport().scale;
    const float padding = kPadding * scene_.viewport().scale;
    const int wrap = std::max(1, static_cast<int>(width - 2 * padding));
    const TextCache::Text* const line = texts_.Get(text, pixels, false, wrap, TextAlign::Center);
    if (line == nullptr) return;
    const SDL_FRect band{scene_.viewport().x, scene_.viewport().y, width, static_cast<float>(line->h) + 2 * padding};
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(&renderer_, 150, 20, 20, 235);
    SDL_RenderFillRectF(&renderer_, &band);
    const SDL_FRect where{band.x + (band.w - static_cast<float>(line->w)) / 2, band.y + padding,
                          static_cast<float>(line->w), static_cast<float>(line->h)};
    SDL_SetTextureColorMod(line->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(line->texture, 255);
    SDL_RenderCopyF(&renderer_, line->texture, nullptr, &where);
}

Painter::Picture SdlRenderer::FindPicture(const std::string& name, float pixels, bool quiet)
{
    return quiet ? pictures_.Optional(name, pixels) : pictures_.Get(name, pixels);
}

void SdlRenderer::Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
                       Rgba color)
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
    SDL_RenderGeometry(&renderer_, TextureOf(picture), vertices.data(), static_cast<int>(vertices.size()),
                       kIndices.data(), static_cast<int>(kIndices.size()));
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
    SDL_RenderGeometry(&renderer_, TextureOf(picture), vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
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

#include "platform/sdl/SdlArt.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string_view>

namespace encore {

namespace {

// Bigger rasterisations cost memory and buy nothing even full screen on a 4K display.
constexpr int kLargestRasterisation = 4096;
// Sizes not drawn for this many frames (two seconds at 60 fps) are dropped;
// a picture keeps its last one, for when it is shown again.
constexpr unsigned kKeepFrames = 120;

// Names come from the scene; one that climbs out of the art folder is no picture.
bool SafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

int Pixels(float size)
{
    return std::clamp(static_cast<int>(std::lround(size)), 1, kLargestRasterisation);
}

// A plain number in pixels from the root element's `name="..."`; 0 when
// absent or in other units.
float RootAttribute(std::string_view root, std::string_view name)
{
    const std::string key = fmt::format(" {}=\"", name);
    const size_t at = root.find(key);
    if (at == std::string_view::npos) return 0;
    const std::string_view value = root.substr(at + key.size());
    float number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || number <= 0) return 0;
    const std::string_view rest(end, static_cast<size_t>(value.data() + value.size() - end));
    return rest.starts_with("\"") || rest.starts_with("px\"") ? number : 0;
}

// The size an SVG says it has, read from its root element without
// rasterising it; false when it does not say it plainly.
bool ReadNaturalSize(const std::filesystem::path& file, float& width, float& height)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    const size_t start = head.find("<svg");
    if (start == std::string::npos) return false;
    const size_t end = head.find('>', start);
    if (end == std::string::npos) return false;
    const std::string_view root = std::string_view(head).substr(start, end - start);
    width = RootAttribute(root, "width");
    height = RootAttribute(root, "height");
    return width > 0 && height > 0;
}

}  // namespace

PictureCache::PictureCache(SDL_Renderer& renderer, std::filesystem::path artFolder)
    : renderer_(renderer), artFolder_(std::move(artFolder))
{
}

PictureCache::~PictureCache()
{
    for (auto& [name, entry] : entries_)
        for (const Raster& raster : entry.rasters) SDL_DestroyTexture(raster.texture);
}

SDL_Texture* PictureCache::Get(const std::string& name, float width, float height)
{
    return Find(name, width, height, false);
}

SDL_Texture* PictureCache::Optional(const std::string& name, float width, float height)
{
    return Find(name, width, height, true);
}

size_t PictureCache::textures() const
{
    size_t count = 0;
    for (const auto& [name, entry] : entries_) count += entry.rasters.size();
    return count;
}

SDL_Texture* PictureCache::Find(const std::string& name, float width, float height, bool quiet)
{
    auto found = entries_.find(name);
    if (found == entries_.end()) found = entries_.emplace(name, Load(name, quiet)).first;
    Entry& entry = found->second;
    if (!entry.svg) {
        if (entry.rasters.empty()) return nullptr;
        entry.rasters.front().lastUsed = frame_;
        return entry.rasters.front().texture;
    }
    return Pick(entry, Size{Pixels(width), Pixels(height)});
}

// The rasterisation made for this size; else one made now, when the size
// was drawn in the last frame too (or there is none yet); else the nearest,
// stretched.
SDL_Texture* PictureCache::Pick(Entry& entry, Size wanted)
{
    const auto made = [&]() -> Raster* {
        for (Raster& raster : entry.rasters)
            if (raster.asked == wanted) return &raster;
        return nullptr;
    };
    Raster* raster = made();
    if (raster == nullptr && !entry.broken) {
        if (std::find(entry.askedThisFrame.begin(), entry.askedThisFrame.end(), wanted) ==
            entry.askedThisFrame.end())
            entry.askedThisFrame.push_back(wanted);
        const bool steady = std::find(entry.askedLastFrame.begin(), entry.askedLastFrame.end(), wanted) !=
                            entry.askedLastFrame.end();
        if ((steady || entry.rasters.empty()) && Rasterise(entry, wanted)) raster = made();
    }
    if (raster == nullptr) {
        // The smallest one at least as big, else the biggest.
        const long area = static_cast<long>(wanted.w) * wanted.h;
        for (Raster& candidate : entry.rasters) {
            const long size = static_cast<long>(candidate.asked.w) * candidate.asked.h;
            if (raster == nullptr) {
                raster = &candidate;
                continue;
            }
            const long best = static_cast<long>(raster->asked.w) * raster->asked.h;
            if ((size >= area && (best < area || size < best)) || (best < area && size > best))
                raster = &candidate;
        }
    }
    if (raster == nullptr) return nullptr;
    raster->lastUsed = frame_;
    return raster->texture;
}

// A dropped texture was not drawn in the last frame, so the drawing's
// comparison with that frame never meets its address again.
void PictureCache::EndFrame()
{
    for (auto& [name, entry] : entries_) {
        entry.askedLastFrame = std::move(entry.askedThisFrame);
        entry.askedThisFrame.clear();
        if (!entry.svg || entry.rasters.size() < 2) continue;
        const auto latest =
            std::max_element(entry.rasters.begin(), entry.rasters.end(),
                             [](const Raster& a, const Raster& b) { return a.lastUsed < b.lastUsed; });
        const unsigned keepFrom = latest->lastUsed;
        std::erase_if(entry.rasters, [&](const Raster& raster) {
            const bool old = frame_ - raster.lastUsed > kKeepFrames && raster.lastUsed != keepFrom;
            if (old) SDL_DestroyTexture(raster.texture);
            return old;
        });
    }
    ++frame_;
}

PictureCache::Entry PictureCache::Load(const std::string& name, bool quiet) const
{
    Entry entry;
    if (SafeName(name)) {
        for (const char* extension : {".svg", ".png"}) {
            std::filesystem::path file = artFolder_ / (name + extension);
            std::error_code error;
            if (std::filesystem::is_regular_file(file, error)) {
                entry.file = std::move(file);
                entry.svg = std::string_view(extension) == ".svg";
                break;
            }
        }
    }
    if (entry.file.empty()) {
        if (quiet) return entry;
        fmt::print(stderr, "encore: no picture \"{}\" (looked for {}.svg and .png)\n", name,
                   (artFolder_ / name).string());
        return entry;
    }
    if (entry.svg) return entry;
    SDL_Texture* const texture = IMG_LoadTexture(&renderer_, entry.file.c_str());
    if (texture == nullptr) {
        fmt::print(stderr, "encore: cannot read picture {}: {}\n", entry.file.string(), IMG_GetError());
        return entry;
    }
    Raster raster;
    raster.texture = texture;
    SDL_QueryTexture(texture, nullptr, nullptr, &raster.asked.w, &raster.asked.h);
    entry.rasters.push_back(std::move(raster));
    return entry;
}

bool PictureCache::Rasterise(Entry& entry, Size size)
{
    // The natural size gives the aspect, and which side the asked size holds.
    if (entry.naturalWidth <= 0 && !ReadNaturalSize(entry.file, entry.naturalWidth, entry.naturalHeight)) {
        SDL_RWops* const natural = SDL_RWFromFile(entry.file.c_str(), "rb");
        SDL_Surface* const probe = natural != nullptr ? IMG_LoadSVG_RW(natural) : nullptr;
        if (natural != nullptr) SDL_RWclose(natural);
        if (probe == nullptr) {
            fmt::print(stderr, "encore: cannot read picture {}: {}\n", entry.file.string(), IMG_GetError());
            entry.broken = true;
            return false;
        }
        entry.naturalWidth = static_cast<float>(probe->w);
        entry.naturalHeight = static_cast<float>(probe->h);
        SDL_FreeSurface(probe);
    }

    // A size of the picture's own shape, give or take the rounding to whole
    // pixels, is covered and the sliver over cut off, so that the texture is
    // exactly as asked. Another shape keeps the picture's: the asked size is
    // filled along the side that reaches it first, and drawn stretched.
    const float across = static_cast<float>(size.w) / entry.naturalWidth;
    const float down = static_cast<float>(size.h) / entry.naturalHeight;
    const float cover = std::max(across, down);
    const bool ownShape = entry.naturalWidth * cover - static_cast<float>(size.w) < 1.5f &&
                          entry.naturalHeight * cover - static_cast<float>(size.h) < 1.5f;
    const int askedWidth =
        ownShape ? static_cast<int>(std::ceil(entry.naturalWidth * cover + 0.02f)) : size.w;
    const int askedHeight = ownShape ? 0 : size.h;
    const float scale =
        ownShape ? static_cast<float>(askedWidth) / entry.naturalWidth : std::min(across, down);
    SDL_RWops* const source = SDL_RWFromFile(entry.file.c_str(), "rb");
    SDL_Surface* const surface =
        source != nullptr ? IMG_LoadSizedSVG_RW(source, askedWidth, askedHeight) : nullptr;
    if (source != nullptr) SDL_RWclose(source);
    if (surface == nullptr) {
        fmt::print(stderr, "encore: cannot read picture {}: {}\n", entry.file.string(), IMG_GetError());
        entry.broken = true;
        return false;
    }
    // SDL_image rounds the other side up, and may add a column: a last row
    // or column that the picture only partly covers, which a stretch over
    // the rectangle would show as a faded edge (and a tiled texture as a
    // seam). The picture's whole pixels are kept, read in place.
    const auto whole = [](float pixels, int most) {
        return std::clamp(static_cast<int>(std::floor(pixels + 0.01f)), 1, most);
    };
    int keptW = whole(entry.naturalWidth * scale, surface->w);
    int keptH = whole(entry.naturalHeight * scale, surface->h);
    int left = 0;
    int top = 0;
    if (ownShape && keptW >= size.w && keptH >= size.h) {
        left = (keptW - size.w) / 2;
        top = (keptH - size.h) / 2;
        keptW = size.w;
        keptH = size.h;
    }
    SDL_Surface* const covered = SDL_CreateRGBSurfaceWithFormatFrom(
        static_cast<uint8_t*>(surface->pixels) + top * surface->pitch + left * surface->format->BytesPerPixel,
        keptW, keptH, surface->format->BitsPerPixel, surface->pitch, surface->format->format);
    SDL_Texture* const texture =
        covered != nullptr ? SDL_CreateTextureFromSurface(&renderer_, covered) : nullptr;
    std::unique_ptr<PictureShape> shape;
    if (texture != nullptr) {
        shape = std::make_unique<PictureShape>(ShapeOfSurface(*covered));
        SetShape(*texture, *shape);
    }
    if (covered != nullptr) SDL_FreeSurface(covered);
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        entry.broken = true;
        return false;
    }
    entry.rasters.push_back(Raster{texture, size, frame_, std::move(shape)});
    return true;
}

}  // namespace encore

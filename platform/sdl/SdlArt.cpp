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

// Whether a pixel of a 32-bit surface lets nothing, or something, show.
class Alpha {
public:
    explicit Alpha(const SDL_Surface& surface) : surface_(surface), mask_(surface.format->Amask) {}
    Uint32 At(int x, int y) const
    {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface_.pixels) +
                                                          y * surface_.pitch);
        return row[x] & mask_;
    }
    bool Opaque(int x, int y) const { return At(x, y) == mask_; }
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
    const SDL_Surface& surface_;
    const Uint32 mask_;
};

// The part of the picture that lets nothing show through: all of it (a
// backdrop, a wall), else the larger of the widest band across its middle
// row and the tallest down its middle column (a panel less its rounded
// corners); empty when its middle is not opaque.
void FindOpaquePart(const SDL_Surface& surface, TextureShape& shape)
{
    const Alpha alpha(surface);
    int firstClear = 0;  // the first row that is not opaque all along
    while (firstClear < surface.h && alpha.Row(firstClear, 0, surface.w)) ++firstClear;
    if (firstClear == surface.h) {
        shape.opaque = {0, 0, surface.w, surface.h};
        shape.whole = true;
        return;
    }
    const int midX = surface.w / 2;
    const int midY = surface.h / 2;
    if (!alpha.Opaque(midX, midY)) return;

    int left = midX;
    int right = midX + 1;
    while (left > 0 && alpha.Opaque(left - 1, midY)) --left;
    while (right < surface.w && alpha.Opaque(right, midY)) ++right;
    int top = midY;
    int bottom = midY + 1;
    while (top > 0 && alpha.Row(top - 1, left, right)) --top;
    while (bottom < surface.h && alpha.Row(bottom, left, right)) ++bottom;
    const PixelRect across{left, top, right - left, bottom - top};

    top = midY;
    bottom = midY + 1;
    while (top > 0 && alpha.Opaque(midX, top - 1)) --top;
    while (bottom < surface.h && alpha.Opaque(midX, bottom)) ++bottom;
    left = midX;
    right = midX + 1;
    while (left > 0 && alpha.Column(left - 1, top, bottom)) --left;
    while (right < surface.w && alpha.Column(right, top, bottom)) ++right;
    const PixelRect down{left, top, right - left, bottom - top};
    shape.opaque = across.area() >= down.area() ? across : down;
}

// Rectangles that hold every pixel of the picture that is not transparent:
// the cells of a coarse grid that hold any, in groups of touching cells,
// each group's bounding box (those that overlap joined). None when that is
// most of the picture anyway, or too many pieces to be worth it.
void FindInkedParts(const SDL_Surface& surface, TextureShape& shape)
{
    constexpr int kCell = 8;
    constexpr size_t kMostParts = 8;
    const Alpha alpha(surface);
    const int columns = (surface.w + kCell - 1) / kCell;
    const int rows = (surface.h + kCell - 1) / kCell;
    std::vector<char> inked(static_cast<size_t>(columns * rows), 0);
    for (int y = 0; y < surface.h; ++y)
        for (int x = 0; x < surface.w; ++x)
            if (alpha.At(x, y) != 0) inked[static_cast<size_t>((y / kCell) * columns + x / kCell)] = 1;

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
                {0, 0, surface.w, surface.h}));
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
    if (parts.size() > kMostParts || area * 4 > static_cast<long>(surface.w) * surface.h * 3) return;
    shape.inked = std::move(parts);
}

TextureShape ShapeOfSurface(const SDL_Surface& surface)
{
    TextureShape shape;
    if (surface.format->Amask == 0) {
        shape.opaque = {0, 0, surface.w, surface.h};
        shape.whole = true;
        return shape;
    }
    if (surface.format->BytesPerPixel != 4 || surface.w <= 0 || surface.h <= 0) return shape;
    FindOpaquePart(surface, shape);
    if (!shape.whole) FindInkedParts(surface, shape);
    return shape;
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
    std::unique_ptr<TextureShape> shape;
    if (texture != nullptr) {
        shape = std::make_unique<TextureShape>(ShapeOfSurface(*covered));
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

#include "platform/sdl/SdlArt.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace encore {

namespace {

// Bigger rasterisations cost memory and buy nothing on a phone-sized view.
constexpr int kLargestRasterisation = 2048;
constexpr int kSmallestRasterisation = 64;

// Names come from the scene; one that climbs out of the art folder is no picture.
bool SafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/') return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

int RoundUpToStep(float pixels)
{
    // Steps of a quarter of a power of two keep re-rasterising rare while zooming.
    const int wanted =
        std::clamp(static_cast<int>(std::ceil(pixels)), kSmallestRasterisation, kLargestRasterisation);
    int step = kSmallestRasterisation;
    while (step * 2 <= wanted) step *= 2;
    const int quarter = std::max(1, step / 4);
    return std::min(kLargestRasterisation, (wanted + quarter - 1) / quarter * quarter);
}

}  // namespace

PictureCache::PictureCache(SDL_Renderer& renderer, std::filesystem::path artFolder)
    : renderer_(renderer), artFolder_(std::move(artFolder))
{
}

PictureCache::~PictureCache()
{
    for (auto& [name, entry] : entries_)
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
}

SDL_Texture* PictureCache::Get(const std::string& name, float pixels)
{
    return Find(name, pixels, false);
}

SDL_Texture* PictureCache::Optional(const std::string& name, float pixels)
{
    return Find(name, pixels, true);
}

SDL_Texture* PictureCache::Find(const std::string& name, float pixels, bool quiet)
{
    auto found = entries_.find(name);
    if (found == entries_.end()) found = entries_.emplace(name, Load(name, quiet)).first;
    Entry& entry = found->second;
    if (entry.svg && entry.rasterised < kLargestRasterisation && pixels > entry.rasterised * 1.25f)
        Rasterise(entry, RoundUpToStep(pixels));
    return entry.texture;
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
    if (entry.svg) {
        Rasterise(entry, 256);
        return entry;
    }
    entry.texture = IMG_LoadTexture(&renderer_, entry.file.c_str());
    if (entry.texture == nullptr)
        fmt::print(stderr, "encore: cannot read picture {}: {}\n", entry.file.string(), IMG_GetError());
    return entry;
}

void PictureCache::Rasterise(Entry& entry, int longerSide) const
{
    // The natural size gives the aspect; the longer side is then asked for.
    if (entry.naturalWidth <= 0) {
        SDL_RWops* const natural = SDL_RWFromFile(entry.file.c_str(), "rb");
        SDL_Surface* const probe = natural != nullptr ? IMG_LoadSVG_RW(natural) : nullptr;
        if (natural != nullptr) SDL_RWclose(natural);
        if (probe == nullptr) {
            fmt::print(stderr, "encore: cannot read picture {}: {}\n", entry.file.string(), IMG_GetError());
            entry.svg = false;  // no retry every frame
            return;
        }
        entry.naturalWidth = static_cast<float>(probe->w);
        entry.naturalHeight = static_cast<float>(probe->h);
        SDL_FreeSurface(probe);
    }
    const bool wide = entry.naturalWidth >= entry.naturalHeight;

    SDL_RWops* const source = SDL_RWFromFile(entry.file.c_str(), "rb");
    SDL_Surface* const surface =
        source != nullptr ? IMG_LoadSizedSVG_RW(source, wide ? longerSide : 0, wide ? 0 : longerSide)
                          : nullptr;
    if (source != nullptr) SDL_RWclose(source);
    if (surface == nullptr) {
        entry.svg = false;
        return;
    }
    // SDL_image rounds the other side up, and may add a column: a last row
    // or column that the picture only partly covers, which a stretch over
    // the rectangle would show as a faded edge (and a tiled texture as a
    // seam). The picture's whole pixels are kept, read in place.
    const float scale = static_cast<float>(longerSide) / (wide ? entry.naturalWidth : entry.naturalHeight);
    const auto whole = [](float pixels, int most) {
        return std::clamp(static_cast<int>(std::floor(pixels + 0.01f)), 1, most);
    };
    SDL_Surface* const covered = SDL_CreateRGBSurfaceWithFormatFrom(
        surface->pixels, whole(entry.naturalWidth * scale, surface->w),
        whole(entry.naturalHeight * scale, surface->h), surface->format->BitsPerPixel, surface->pitch,
        surface->format->format);
    SDL_Texture* const texture =
        covered != nullptr ? SDL_CreateTextureFromSurface(&renderer_, covered) : nullptr;
    if (covered != nullptr) SDL_FreeSurface(covered);
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        entry.svg = false;
        return;
    }
    if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    entry.texture = texture;
    entry.rasterised = longerSide;
}

}  // namespace encore

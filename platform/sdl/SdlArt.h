#pragma once

// The scene's pictures as textures: `<art>/<name>.svg` or `<art>/<name>.png`,
// loaded when first drawn. An SVG is rasterised at the very size it is drawn
// at, so that it is copied pixel for pixel, never stretched: a size it keeps
// for two frames gets a rasterisation of its own; while its size changes (a
// pop-in, a figure walking in depth) the nearest one is stretched instead.
// Rasterisations not drawn for a while are dropped.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/SdlDrawList.h"

namespace encore {

class PictureCache {
public:
    PictureCache(SDL_Renderer& renderer, std::filesystem::path artFolder);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture to cover `width` x `height` output pixels; null when there
    // is no such picture (said once on stderr).
    SDL_Texture* Get(const std::string& name, float width, float height);
    // The same for a picture that may well not exist: its absence is not said.
    SDL_Texture* Optional(const std::string& name, float width, float height);
    // Drops the rasterisations that have not been drawn for a while.
    void EndFrame();

    size_t size() const { return entries_.size(); }
    // Textures held now, all sizes of all pictures.
    size_t textures() const;

private:
    struct Size {
        int w = 0, h = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct Raster {
        SDL_Texture* texture = nullptr;
        Size asked;  // the size it was made for
        unsigned lastUsed = 0;
        std::unique_ptr<PictureShape> shape;  // what the texture's user data points to
    };
    struct Entry {
        std::filesystem::path file;
        bool svg = false;
        bool broken = false;                        // unreadable: looked at no more
        float naturalWidth = 0, naturalHeight = 0;  // SVG: its own size
        std::vector<Raster> rasters;                // a PNG has one, at its own size
        std::vector<Size> askedLastFrame, askedThisFrame;
    };
    SDL_Texture* Find(const std::string& name, float width, float height, bool quiet);
    Entry Load(const std::string& name, bool quiet) const;
    SDL_Texture* Pick(Entry& entry, Size wanted);
    bool Rasterise(Entry& entry, Size size);

    SDL_Renderer& renderer_;
    std::filesystem::path artFolder_;
    std::unordered_map<std::string, Entry> entries_;
    unsigned frame_ = 0;
};

}  // namespace encore

#pragma once

// The scene's pictures as textures: `<art>/<name>.svg` or `<art>/<name>.png`,
// loaded once. SVGs are rasterised again, larger, when drawn bigger than
// their last rasterisation, so they stay sharp at any window size.

#include <SDL.h>

#include <filesystem>
#include <string>
#include <unordered_map>

namespace encore {

class PictureCache {
public:
    PictureCache(SDL_Renderer& renderer, std::filesystem::path artFolder);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture, sharp enough to cover `pixels` on its longer side; null
    // when there is no such picture (said once on stderr).
    SDL_Texture* Get(const std::string& name, float pixels);
    // The same for a picture that may well not exist: its absence is not said.
    SDL_Texture* Optional(const std::string& name, float pixels);

    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::filesystem::path file;
        bool svg = false;
        int rasterised = 0;                         // longer side of the SVG rasterisation, pixels
        float naturalWidth = 0, naturalHeight = 0;  // SVG: its own size, 0 before the first look
    };
    SDL_Texture* Find(const std::string& name, float pixels, bool quiet);
    Entry Load(const std::string& name, bool quiet) const;
    void Rasterise(Entry& entry, int longerSide) const;

    SDL_Renderer& renderer_;
    std::filesystem::path artFolder_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace encore

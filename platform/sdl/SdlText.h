#pragma once

// Label texts as textures, rendered with SDL2_ttf at the size they are shown
// and kept while they stay on screen.

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/draw/PictureShape.h"
#include "platform/draw/SceneDrawing.h"

namespace encore {

struct FontFiles {
    std::filesystem::path regular;
    std::filesystem::path bold;  // for large sizes
};

// DejaVu Sans (Debian's fonts-dejavu-core), or `chosen` for both weights.
FontFiles DefaultFontFiles(const std::filesystem::path& chosen);

// A font file that cannot be used: one line naming it.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextCache {
public:
    // Throws FontError when either face cannot be opened. Needs TTF_Init.
    TextCache(SDL_Renderer& renderer, FontFiles files);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Text {
        SDL_Texture* texture = nullptr;  // white; tinted when drawn
        int w = 0, h = 0;
        unsigned lastUsed = 0;
        PictureShape shape;  // what the texture's user data points to
    };
    // `pixels` is the font size on the output; lines wrap at `wrap` output
    // pixels (0: only at line breaks). Null for an empty text.
    const Text* Get(const std::string& text, int pixels, bool bold, int wrap, TextAlign align);
    // The width of the text's last line, for the editing caret.
    int LastLineWidth(const std::string& text, int pixels, bool bold);
    // Drops the texts that have not been drawn for a while.
    void EndFrame();

    size_t size() const { return texts_.size(); }

private:
    TTF_Font* Font(int pixels, bool bold);

    SDL_Renderer& renderer_;
    FontFiles files_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Text> texts_;
    unsigned frame_ = 0;
};

}  // namespace encore

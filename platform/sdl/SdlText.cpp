/*
 * Serves label text as textures by way of two caches, one of open fonts by size and weight, one of
 * rendered texts. A text that is not cached goes from a font through a surface to a texture, and
 * its shape is stored beside it. Lookups stamp each entry with a frame counter that EndFrame
 * advances, so age is counted in EndFrame calls and the caller should make one per frame. Textures
 * and fonts belong to the cache and are released by it.
 */
#include "platform/sdl/SdlText.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/sdl/SdlDrawList.h"

namespace encore {

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Texts not drawn for this many frames (two seconds at 60 fps) are dropped:
// a counting label would otherwise keep every number it ever showed.
constexpr unsigned kKeepFrames = 120;
constexpr int kSmallestPixels = 4;
constexpr int kLargestPixels = 512;

TTF_Font* OpenOrThrow(const std::filesystem::path& file, int pixels)
{
    TTF_Font* const font = TTF_OpenFont(file.c_str(), pixels);
    if (font == nullptr)
        throw FontError(fmt::format("cannot open font {}: {}", file.string(), TTF_GetError()));
    return font;
}

int WrappedAlign(TextAlign align)
{
    switch (align) {
        case TextAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Center:
            break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

FontFiles DefaultFontFiles(const std::filesystem::path& chosen)
{
    if (!chosen.empty()) return {chosen, chosen};
    return {kDejaVuSans, kDejaVuSansBold};
}

TextCache::TextCache(SDL_Renderer& renderer, FontFiles files) : renderer_(renderer), files_(std::move(files))
{
    // Both faces are opened now so that a missing font stops the game before it starts.
    fonts_[{24, false}] = OpenOrThrow(files_.regular, 24);
    // A constructor that throws gets no destructor call, so the regular face has to be closed here
    // when the bold one fails.
    try {
        fonts_[{24, true}] = OpenOrThrow(files_.bold, 24);
    } catch (...) {
        TTF_CloseFont(fonts_[{24, false}]);
        throw;
    }
}

TextCache::~TextCache()
{
    // SDL_DestroyRenderer frees its textures too and TTF_Quit ends the font library, so the cache
    // must be destroyed before either is called.
    for (auto& [key, text] : texts_) SDL_DestroyTexture(text.texture);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(int pixels, bool bold)
{
    pixels = std::clamp(pixels, kSmallestPixels, kLargestPixels);
    auto found = fonts_.find({pixels, bold});
    if (found != fonts_.end()) return found->second;
    TTF_Font* const font = TTF_OpenFont((bold ? files_.bold : files_.regular).c_str(), pixels);
    // The stored null also keeps later calls for this size from trying the file again.
    fonts_[{pixels, bold}] = font;  // null stays null: the file went away after start
    return font;
}

const TextCache::Text* TextCache::Get(const std::string& text, int pixels, bool bold, int wrap,
                                      TextAlign align)
{
    if (text.empty()) return nullptr;
    // The text goes last, so a bar inside it cannot be mistaken for a separator: "7|x" at 24
    // regular begins "24|false|" and ends "|7|x".
    std::string key = fmt::format("{}|{}|{}|{}|", pixels, bold, wrap, static_cast<int>(align));
    key += text;
    auto found = texts_.find(key);
    if (found != texts_.end()) {
        found->second.lastUsed = frame_;
        return &found->second;
    }

    TTF_Font* const font = Font(pixels, bold);
    if (font == nullptr) return nullptr;
    // The alignment is a setting of the font, which labels share, so it is set again before each
    // rendering.
    TTF_SetFontWrappedAlign(font, WrappedAlign(align));
    SDL_Surface* const surface =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, std::max(0, wrap));
    if (surface == nullptr) return nullptr;
    Text made;
    made.texture = SDL_CreateTextureFromSurface(&renderer_, surface);
    made.w = surface->w;
    made.h = surface->h;
    made.lastUsed = frame_;
    // The shape is read from the surface's pixels, so this must come before the surface is freed.
    made.shape = ShapeOfSurface(*surface);
    SDL_FreeSurface(surface);
    if (made.texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    Text& kept = texts_.emplace(std::move(key), std::move(made)).first->second;
    // The map's entries stay where they are, and so does the shape.
    SetShape(*kept.texture, kept.shape);
    return &kept;
}

int TextCache::LastLineWidth(const std::string& text, int pixels, bool bold)
{
    TTF_Font* const font = Font(pixels, bold);
    if (font == nullptr) return 0;
    // For "ab\ncd" the break is at 2, and "cd" is measured from 3.
    const size_t lineStart = text.rfind('\n');
    const std::string line = lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

void TextCache::EndFrame()
{
    ++frame_;
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A text last used in frame 10 stays through frame 130 and goes at 131, as 121 > 120.
        // Unsigned subtraction keeps the age right when the counter wraps. Pointers from Get to a
        // dropped entry become invalid here.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace encore

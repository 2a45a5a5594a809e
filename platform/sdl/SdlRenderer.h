#pragma once

// Draws the live scene: the world through the camera, then the UI on top,
// letterboxed into the window. How a scene is drawn is told to the designer
// in docs/drawing.md. On an output that keeps its pixels (a software
// renderer's), a frame draws again only where it differs from the last one.

#include <SDL.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DirtyRegion.h"
#include "platform/GameObject.h"
#include "platform/SceneLayout.h"
#include "platform/sdl/SdlArt.h"
#include "platform/sdl/SdlDrawList.h"
#include "platform/sdl/SdlText.h"

namespace encore {

class Image;
class Label;
class ParticleEffect;
class Renderer;
class SpriteRenderer;

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
// "#rrggbb" or "#rrggbbaa"; anything else is white.
Rgba ParseColor(std::string_view text);

class SdlRenderer {
public:
    // Throws FontError when a font cannot be opened. Needs TTF_Init.
    SdlRenderer(SDL_Renderer& renderer, const std::filesystem::path& assets, FontFiles fonts);

    // What a frame changed on the output.
    struct Drawn {
        bool changed = false;           // false: the output is as the last frame left it
        std::vector<SDL_Rect> rects;    // where it changed, output pixels
    };
    // Draws one frame of the scene under `root` (not presented). `editing`
    // is the label the player is typing into, which gets a blinking caret;
    // `time` is seconds of real time, for the blink.
    Drawn Draw(const GameObject& root, const Label* editing = nullptr, double time = 0);

    // With caching off every frame is drawn whole. On by default where the
    // output keeps its pixels; an output that forgets them (a GPU's back
    // buffer) gets every frame whole, but none that changed nothing.
    void SetCaching(bool on) { caching_ = on && keepsPixels_; }
    bool caching() const { return caching_; }
    // The output lost its pixels (the window was uncovered, resized, or a
    // screenshot is to read them): the next frame is drawn whole.
    void Invalidate() { shown_ = false; }
    // A line across the top of the canvas, over the frame, for what the
    // player must know (the save cannot be written); empty for none.
    void SetNotice(std::string text) { notice_ = std::move(text); }

    // Moves everything the next frames draw by this many canvas pixels (the
    // view's shake); the pointer's mapping, viewport(), stays where it is.
    void SetOffset(float canvasX, float canvasY)
    {
        offsetX_ = canvasX;
        offsetY_ = canvasY;
    }

    // The control the pointer holds down (compared only, never followed),
    // drawn pressed; null for none.
    void SetPressed(const GameObject* control) { pressed_ = control; }

    // What the last Draw showed, for the pointer.
    const SceneLayout& layout() const { return layout_; }
    const Viewport& viewport() const { return viewport_; }
    // Lays the scene out again at the current output size, without drawing.
    void Relayout(const GameObject& root);

    PictureCache& pictures() { return pictures_; }
    TextCache& texts() { return texts_; }

    // Where a label's text is drawn at the current output size (the last
    // Draw or Relayout), in canvas pixels; empty for no text.
    ScreenRect TextArea(const Label& label, const Placement& placement);

private:
    // A label's text rendered for the output, and where it goes there.
    struct LaidText {
        const TextCache::Text* text = nullptr;
        SDL_FRect target{};
        int pixels = 0;  // font size on the output; below 2 nothing is drawn
        bool bold = false;
        TextAlign align = TextAlign::Center;
    };
    LaidText LayText(const Label& label, const Placement& placement);

    void DrawObject(const Placement& placement);
    float ControlShade(const GameObject& object) const;
    Rgba Tinted(Rgba color, float alpha) const;
    void DrawImage(const Image& image, const Placement& placement);
    void DrawLabel(const Label& label, const Placement& placement);
    void DrawSprite(const SpriteRenderer& sprite, const Placement& placement);
    void DrawTiled(const Renderer& renderer, const Placement& placement);
    bool DrawTiledPixelForPixel(SDL_Texture* texture, const SDL_FRect& target, float shiftX, float shiftY,
                                Rgba color);
    void DrawParticles(const ParticleEffect& effect, const Placement& placement);

    void Record();
    void RecordNotice();
    void DrawWhole(const SDL_Rect& canvas);
    void DrawPieces(const DirtyRegion& region, const SDL_Rect& canvas);

    SDL_FRect Output(const ScreenRect& rect) const;
    // A picture by name: null for no name; `missing` set when named but absent.
    SDL_Texture* Picture(const std::string& name, const SDL_FRect& target, bool& missing);
    void Quad(SDL_Texture* texture, const SDL_FRect& target, float u0, float v0, float u1, float v1,
              Rgba color, bool pixelForPixel = false);
    void Pie(SDL_Texture* texture, const SDL_FRect& target, float fraction, Rgba color);

    SDL_Renderer& renderer_;
    const bool keepsPixels_;
    bool caching_;
    bool shown_ = false;  // the output shows the last frame's calls
    int outputW_ = 0, outputH_ = 0;
    SDL_Rect canvas_{};
    DrawList drawn_, next_;    // the last frame's calls, the calls of the frame being made
    PictureCache pictures_;
    TextCache texts_;
    SceneLayout layout_;
    Viewport viewport_;
    std::string notice_;
    const Label* editing_ = nullptr;
    double time_ = 0;
    float offsetX_ = 0;
    float offsetY_ = 0;
    const GameObject* pressed_ = nullptr;
    float shade_ = 1;  // brightness of the object being drawn, for button looks
};

// Writes what the renderer shows now to a PNG file; false with `error` set
// when it cannot.
bool SaveScreenshot(SDL_Renderer& renderer, const std::filesystem::path& file, std::string& error);

}  // namespace encore

#pragma once

// Draws the live scene: the world through the camera, then the UI on top,
// letterboxed into the window. How a scene is drawn is told to the designer
// in docs/drawing.md. On an output that keeps its pixels (a software
// renderer's), a frame draws again only where it differs from the last one.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/draw/DirtyRegion.h"
#include "platform/draw/DrawList.h"
#include "platform/draw/SceneDrawing.h"
#include "platform/draw/SceneLayout.h"
#include "platform/scene/GameObject.h"
#include "platform/sdl/SdlArt.h"
#include "platform/sdl/SdlDrawList.h"
#include "platform/sdl/SdlText.h"

namespace encore {

// The scene's drawing on an SDL renderer: pictures as textures, texts
// rendered with SDL2_ttf, pies as fans of triangles. Each call is recorded
// in the frame's draw list and put on the output when the frame ends.
//
// Where the output keeps its pixels, the frame at rest is kept in a texture
// of the output's size, the canvas: a frame draws on it where it changed and
// copies those parts to the output; an output that lost its pixels gets the
// canvas copied whole.
class SdlRenderer final : private Painter, private DrawListOutput {
public:
    // Throws FontError when a font cannot be opened. Needs TTF_Init.
    // `surfaceFormat`: the pixel format of the surface a software renderer
    // draws on, which SDL does not tell when there is no window; unknown
    // there, no canvas is kept.
    SdlRenderer(SDL_Renderer& renderer, const std::filesystem::path& assets, FontFiles fonts,
                Uint32 surfaceFormat = SDL_PIXELFORMAT_UNKNOWN);

    // What a frame changed on the output.
    struct Drawn {
        bool changed = false;         // false: the output is as the last frame left it
        std::vector<SDL_Rect> rects;  // where it changed, output pixels
    };
    // Draws one frame of the scene under `root` (not presented). `editing`
    // is the label the player is typing into, which gets a blinking caret;
    // `time` is seconds of real time, for the blink.
    Drawn Draw(const GameObject& root, const Label* editing = nullptr, double time = 0)
    {
        scene_.Draw(root, editing, time);
        return std::move(drawnNow_);
    }

    // With caching off every frame is drawn whole. On by default where the
    // output keeps its pixels; an output that forgets them (a GPU's back
    // buffer) gets every frame whole, but none that changed nothing.
    void SetCaching(bool on) { caching_ = on && keepsPixels_; }
    bool caching() const { return caching_; }
    // The output lost its pixels (the window was uncovered, resized, or a
    // screenshot is to read them): the next frame is put on it whole, the
    // kept canvas copied, else drawn whole.
    void Invalidate() { shown_ = false; }
    // A line across the top of the canvas, over the frame, for what the
    // player must know (the save cannot be written); empty for none.
    void SetNotice(std::string text) { notice_ = std::move(text); }

    // The control the pointer holds down (compared only, never followed),
    // drawn pressed; null for none.
    void SetPressed(const GameObject* control) { scene_.SetPressed(control); }
    // The keyboard's focus ring and the selected text (platform/draw/SceneDrawing.h).
    void SetFocusRing(const ScreenRect* rect) { scene_.SetFocusRing(rect); }
    void SetSelected(bool selected) { scene_.SetSelected(selected); }

    // What the last Draw showed, for the pointer.
    const SceneLayout& layout() const { return scene_.layout(); }
    const Viewport& viewport() const { return scene_.viewport(); }
    // Lays the scene out again at the current output size, without drawing.
    void Relayout(const GameObject& root) { scene_.Relayout(root); }

    PictureCache& pictures() { return pictures_; }
    TextCache& texts() { return texts_; }

    // Where a label's text is drawn at the current output size (the last
    // Draw or Relayout), in canvas pixels; empty for no text.
    ScreenRect TextArea(const Label& label, const Placement& placement)
    {
        return scene_.TextArea(label, placement);
    }
    bool TextFits(const Label& label, const Placement& placement)
    {
        return scene_.TextFits(label, placement);
    }

private:
    void OutputSize(int& width, int& height) const override;
    void Begin(const OutputRect& canvas) override;
    void End() override;
    Picture FindPicture(const std::string& name, const OutputRect& target, bool quiet) override;
    void Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
              Rgba color) override;
    void Pie(Picture picture, const OutputRect& target, float fraction, Rgba color) override;
    bool Tile(Picture picture, const OutputRect& target, float shiftX, float shiftY, Rgba color) override;
    Text RenderText(const std::string& text, int pixels, bool bold, int wrap, TextAlign align) override;
    int LastLineWidth(const std::string& text, int pixels, bool bold) override;

    void AddQuad(SDL_Texture* texture, const OutputRect& target, float u0, float v0, float u1, float v1,
                 Rgba color, bool pixelForPixel);
    void RecordNotice();
    PixelRect CanvasRect() const;  // the frame being made's

    void ClearTo(const PixelRect& rect) override;
    void ClipTo(const PixelRect& rect) override;
    void Replay(const DrawList& list, const DrawList::Call& call) override;
    void Unclip() override;
    void DrawDirect(int outputW, int outputH, bool sameOutput, Drawn& drawn);
    void DrawThroughCanvas(int outputW, int outputH, bool sameOutput, Drawn& drawn);
    bool CanvasFits(int outputW, int outputH);

    struct TextureDeleter {
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    };

    SDL_Renderer& renderer_;
    const bool keepsPixels_;
    // The canvas texture's format, the output's; unknown: no canvas is kept.
    const Uint32 canvasFormat_;
    bool caching_;
    bool shown_ = false;  // the output shows the last frame's calls
    std::unique_ptr<SDL_Texture, TextureDeleter> canvasTexture_;
    bool canvasHeld_ = false;  // the canvas holds the last frame's calls, at rest
    int outputW_ = 0, outputH_ = 0;
    SDL_Rect canvas_{};      // the last frame's
    SDL_Rect canvasNow_{};   // the frame being made
    DrawList drawn_, next_;  // the last frame's calls, the calls of the frame being made
    Drawn drawnNow_;         // what the frame that just ended changed
    std::string notice_;
    PictureCache pictures_;
    TextCache texts_;
    SceneDrawing scene_{*this};
};

// Writes what the renderer shows now to a PNG file; false with `error` set
// when it cannot.
bool SaveScreenshot(SDL_Renderer& renderer, const std::filesystem::path& file, std::string& error);

}  // namespace encore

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
#include "platform/DrawList.h"
#include "platform/GameObject.h"
#include "platform/SceneDrawing.h"
#include "platform/SceneLayout.h"
#include "platform/sdl/SdlArt.h"
#include "platform/sdl/SdlDrawList.h"
#include "platform/sdl/SdlText.h"

namespace encore {

// The scene's drawing on an SDL renderer: pictures as textures, texts
// rendered with SDL2_ttf, pies as fans of triangles. Each call is recorded
// in the frame's draw list and put on the output when the frame ends.
class SdlRenderer final : private Painter, private DrawListOutput {
public:
    // Throws FontError when a font cannot be opened. Needs TTF_Init.
    SdlRenderer(SDL_Renderer& renderer, const std::filesystem::path& assets, FontFiles fonts);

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
    // screenshot is to read them): the next frame is drawn whole.
    void Invalidate() { frames_.Invalidate(); }
    // A line across the top of the canvas, over the frame, for what the
    // player must know (the save cannot be written); empty for none.
    void SetNotice(std::string text) { notice_ = std::move(text); }

    // Moves everything the next frames draw by this many canvas pixels (the
    // view's shake); the pointer's mapping, viewport(), stays where it is.
    void SetOffset(float canvasX, float canvasY) { scene_.SetOffset(canvasX, canvasY); }

    // The control the pointer holds down (compared only, never followed),
    // drawn pressed; null for none.
    void SetPressed(const GameObject* control) { scene_.SetPressed(control); }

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

    void ClearTo(const PixelRect& rect) override;
    void ClipTo(const PixelRect& rect) override;
    void Replay(const DrawList& list, const DrawList::Call& call) override;
    void Unclip() override;

    SDL_Renderer& renderer_;
    const bool keepsPixels_;
    bool caching_;
    FrameLists frames_;
    Drawn drawnNow_;  // what the frame that just ended changed
    std::string notice_;
    PictureCache pictures_;
    TextCache texts_;
    SceneDrawing scene_{*this};
};

// Writes what the renderer shows now to a PNG file; false with `error` set
// when it cannot.
bool SaveScreenshot(SDL_Renderer& renderer, const std::filesystem::path& file, std::string& error);

}  // namespace encore

#pragma once

// The scene's painter on the page's canvas (Canvas 2D, in web/host.js):
// pictures are the SVG art the browser loaded, texts are drawn with the
// DejaVu web font; both are tinted by the colour they are drawn with.

#include "platform/SceneDrawing.h"

namespace encore {

class CanvasPainter final : public Painter {
public:
    void OutputSize(int& width, int& height) const override;
    void Begin(const OutputRect& canvas) override;
    void End() override;
    Picture FindPicture(const std::string& name, const OutputRect& target, bool quiet) override;
    void Quad(Picture picture, const OutputRect& target, float u0, float v0, float u1, float v1,
              Rgba color) override;
    void Pie(Picture picture, const OutputRect& target, float fraction, Rgba color) override;
    Text RenderText(const std::string& text, int pixels, bool bold, int wrap, TextAlign align) override;
    int LastLineWidth(const std::string& text, int pixels, bool bold) override;
};

}  // namespace encore

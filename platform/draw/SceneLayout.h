#pragma once

// Where each object of the live scene appears on the logical screen. The
// top-level object "Canvas" is the UI, laid out in canvas pixels; every other
// top-level object is the world, seen through the optional "Camera". Both the
// drawing and the pointer use the same layout, so what is hit is what is seen.

#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace encore {

constexpr float kDefaultCanvasWidth = 720;
constexpr float kDefaultCanvasHeight = 1280;
constexpr float kDefaultCameraWidth = 10;
// How much smaller a picture gets per camera width of distance.
constexpr float kDepthShrink = 0.5f;
// Below this accumulated alpha a subtree is neither drawn nor hit.
constexpr float kInvisibleAlpha = 0.004f;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size, canvas pixels

    float centerX() const { return x + w / 2; }
    float centerY() const { return y + h / 2; }
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Placement {
    const GameObject* object = nullptr;
    ScreenRect rect;
    float alpha = 1;  // the object's alpha times its ancestors'
    float unit = 1;   // canvas pixels per unit of the object's own size
    bool mirrored = false;
};

struct SceneLayout {
    float canvasWidth = kDefaultCanvasWidth;
    float canvasHeight = kDefaultCanvasHeight;
    std::vector<Placement> world;  // far to near: the drawing order
    std::vector<Placement> ui;     // tree order, parents before children
};

// Where the canvas lies on the output: letterboxed, centred, aspect kept.
struct Viewport {
    float scale = 1;     // output pixels per canvas pixel
    float x = 0, y = 0;  // output position of the canvas's top-left corner

    float CanvasX(float outputX) const { return (outputX - x) / scale; }
    float CanvasY(float outputY) const { return (outputY - y) / scale; }
};
Viewport FitCanvas(int outputWidth, int outputHeight, float canvasWidth, float canvasHeight);

// The top-level object of that name, or null.
const GameObject* TopLevel(const GameObject& root, std::string_view name);

// Every active, visible object of the scene under `root`.
SceneLayout LayOut(const GameObject& root);

}  // namespace encore

/*
 * Turns the object tree into flat lists of placed rectangles in canvas pixels. LayOut reads the
 * canvas size and the camera first, because every later position depends on them, then sends the
 * top-level objects through a Walker. The Walker descends recursively, passing each object's
 * accumulated scale and alpha to its children. UI placements go straight into the layout in tree
 * order, while world placements wait in a buffer until SortWorld orders them by depth. FitCanvas
 * is separate arithmetic that relates the canvas to the real output.
 */
#include "platform/draw/SceneLayout.h"

#include <algorithm>

namespace encore {

namespace {

// A child's offset from its parent grows and shrinks with the parent's
// accumulated scale, so a scaled panel keeps its layout.
struct Frame {
    Vec3 placed;      // where the object's position lands after the ancestors' scale
    Vec3 position;    // its world position
    float scale = 1;  // accumulated
    float alpha = 1;  // accumulated
};

// Positions are world positions, so the offset from the parent is found by subtraction and then
// scaled. With a parent at x 100 and scale 2, a child at 110 lands at 120. The object's own scale
// affects its size and its children, not its own place.
Frame Enter(const GameObject& object, const Frame* parent)
{
    Frame frame;
    frame.position = object.position();
    if (parent == nullptr) {
        frame.placed = frame.position;
        frame.scale = object.scale;
        frame.alpha = object.alpha;
        return frame;
    }
    frame.placed = parent->placed + (frame.position - parent->position) * parent->scale;
    frame.scale = parent->scale * object.scale;
    frame.alpha = parent->alpha * object.alpha;
    return frame;
}

struct Camera {
    Vec3 position;
    float width = kDefaultCameraWidth;
};

class Walker {
public:
    Walker(SceneLayout& layout, Vec3 canvasPosition, Camera camera)
        : layout_(layout), canvasPosition_(canvasPosition), camera_(camera)
    {
    }

    void Ui(const GameObject& object, const Frame* parent)
    {
        // Returning before the loop over the children drops the whole subtree.
        if (!object.activeSelf()) return;
        const Frame frame = Enter(object, parent);
        if (frame.alpha < kInvisibleAlpha) return;

        Placement placement;
        placement.object = &object;
        placement.alpha = frame.alpha;
        placement.unit = frame.scale;
        const float w = object.width * frame.scale;
        const float h = object.height * frame.scale;
        // The canvas's own position maps to the middle of the screen, wherever the canvas sits in
        // the scene. Here y is added, so it grows downwards, unlike in World.
        const float cx = layout_.canvasWidth / 2 + (frame.placed.x - canvasPosition_.x);
        const float cy = layout_.canvasHeight / 2 + (frame.placed.y - canvasPosition_.y);
        placement.rect = {cx - w / 2, cy - h / 2, w, h};
        layout_.ui.push_back(placement);

        for (const auto& child : object.children()) Ui(*child, &frame);
    }

    void World(const GameObject& object, const Frame* parent)
    {
        if (!object.activeSelf()) return;
        const Frame frame = Enter(object, parent);
        if (frame.alpha < kInvisibleAlpha) return;

        // Far pictures shrink towards the middle of the view; depth itself
        // rises up the screen at full size, like a stage floor seen from the hall.
        const float depth = frame.placed.z - camera_.position.z;
        // At camera width 10, depth 10 gives 1 / 1.5, about 0.67. The 0.2 floor caps enlargement
        // at five times and keeps the divisor positive for objects well behind the camera.
        const float shrink = 1 / std::max(0.2f, 1 + kDepthShrink * depth / camera_.width);
        const float pixelsPerUnit = layout_.canvasWidth / camera_.width;

        Placement placement;
        placement.object = &object;
        placement.alpha = frame.alpha;
        placement.unit = pixelsPerUnit * shrink * frame.scale;
        const float w = object.width * placement.unit;
        const float h = object.height * placement.unit;
        const float cx =
            layout_.canvasWidth / 2 + (frame.placed.x - camera_.position.x) * pixelsPerUnit * shrink;
        // World y points up and screen y down, hence the subtractions. On a 720 x 1280 canvas with
        // camera width 10 a unit is 72 pixels, so depth 5 at camera height lands at 640 - 360 =
        // 280.
        const float cy = layout_.canvasHeight / 2 - depth * pixelsPerUnit -
                         (frame.placed.y - camera_.position.y) * pixelsPerUnit * shrink;
        placement.rect = {cx - w / 2, cy - h / 2, w, h};
        const Vec3 forward = object.rotation() * Vec3{0, 0, 1};
        // The small threshold keeps rounding noise from flipping an object that faces straight
        // along z.
        placement.mirrored = forward.x < -1e-4f;
        world_.push_back({placement, frame.placed.z});

        for (const auto& child : object.children()) World(*child, &frame);
    }

    void SortWorld()
    {
        // Larger z is farther and comes first. Stability matters: objects at equal depth keep tree
        // order, so a parent stays beneath its children.
        std::stable_sort(world_.begin(), world_.end(),
                         [](const Deep& a, const Deep& b) { return a.z > b.z; });
        layout_.world.reserve(world_.size());
        for (const Deep& deep : world_) layout_.world.push_back(deep.placement);
    }

private:
    struct Deep {
        Placement placement;
        float z;
    };
    SceneLayout& layout_;
    Vec3 canvasPosition_;
    Camera camera_;
    std::vector<Deep> world_;
};

}  // namespace

Viewport FitCanvas(int outputWidth, int outputHeight, float canvasWidth, float canvasHeight)
{
    Viewport viewport;
    // The default viewport has scale 1, so CanvasX and CanvasY never divide by zero after this
    // return.
    if (outputWidth <= 0 || outputHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0) return viewport;
    // The smaller ratio makes both sides fit. A 720 x 1280 canvas on a 1920 x 1080 output gets
    // 0.84375, is 607.5 wide and starts at x 656.25.
    viewport.scale = std::min(static_cast<float>(outputWidth) / canvasWidth,
                              static_cast<float>(outputHeight) / canvasHeight);
    viewport.x = (static_cast<float>(outputWidth) - canvasWidth * viewport.scale) / 2;
    viewport.y = (static_cast<float>(outputHeight) - canvasHeight * viewport.scale) / 2;
    return viewport;
}

const GameObject* TopLevel(const GameObject& root, std::string_view name)
{
    return root.FindChild(name);
}

// Placements hold plain pointers into the tree, so the result must not be followed once those
// objects are gone.
SceneLayout LayOut(const GameObject& root)
{
    SceneLayout layout;
    const GameObject* const canvas = TopLevel(root, "Canvas");
    if (canvas != nullptr && canvas->width > 0 && canvas->height > 0) {
        layout.canvasWidth = canvas->width;
        layout.canvasHeight = canvas->height;
    }
    Camera camera;
    if (const GameObject* const object = TopLevel(root, "Camera")) {
        camera.position = object->position();
        // A width that isn't positive keeps the default, since World divides by it.
        if (object->width > 0) camera.width = object->width;
    }

    Walker walker(layout, canvas != nullptr ? canvas->position() : Vec3{}, camera);
    for (const auto& child : root.children()) {
        if (child.get() == canvas || child->name() == "Camera") continue;
        walker.World(*child, nullptr);
    }
    walker.SortWorld();
    if (canvas != nullptr) walker.Ui(*canvas, nullptr);
    return layout;
}

}  // namespace encore

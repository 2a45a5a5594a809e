// What the desktop draws: the canvas letterboxed into the window, images,
// fills, pictures, labels, tiled textures, the world through the camera.
// Scenes are drawn by the software renderer into a surface and read back.

#include <SDL_image.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/draw/SceneLayout.h"
#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/sdl/SdlRenderer.h"
#include "support/SceneRig.h"
#include "support/SdlTestKit.h"
#include "support/TempFolder.h"

namespace encore {
namespace {

using testing::AddComponent;
using testing::AddObject;
using testing::Describe;
using testing::Near;
using testing::Pixel;
using testing::SurfaceCanvas;

constexpr Pixel kBlack{0, 0, 0};
constexpr Pixel kRed{255, 0, 0};
constexpr Pixel kGreen{0, 255, 0};
constexpr Pixel kBlue{0, 0, 255};
constexpr Pixel kYellow{255, 255, 0};
constexpr Pixel kWhite{255, 255, 255};
constexpr Pixel kMagenta{255, 0, 255};

// A 720 x 1280 canvas drawn at half size into 360 x 640: canvas point
// (x, y) lands on pixel (x / 2, y / 2), and the canvas centre on (180, 320).
struct Stage {
    std::unique_ptr<GameObject> root = std::make_unique<GameObject>("");
    GameObject& canvas = MakeCanvas(*root);
    SurfaceCanvas surface{360, 640};
    SdlRenderer renderer{surface.renderer(), ENCORE_TEST_DATA, DefaultFontFiles({})};

    static GameObject& MakeCanvas(GameObject& root)
    {
        GameObject& canvas = AddObject(root, "Canvas");
        canvas.width = 720;
        canvas.height = 1280;
        return canvas;
    }

    void Draw() { renderer.Draw(*root); }
    Pixel At(int x, int y) const { return surface.At(x, y); }
};

GameObject& Box(GameObject& parent, std::string name, Vec3 position, float w, float h)
{
    GameObject& object = AddObject(parent, std::move(name));
    object.SetLocalPosition(position);
    object.width = w;
    object.height = h;
    return object;
}

Image& Paint(GameObject& object, std::string color, std::string sprite = "")
{
    Image& image = AddComponent<Image>(object);
    image.color = std::move(color);
    image.sprite = Picture{std::move(sprite)};
    return image;
}

#define EXPECT_PIXEL(stage, x, y, expected)                                                     \
    EXPECT_TRUE(Near((stage).At(x, y), expected))                                               \
        << "at (" << (x) << ", " << (y) << "): " << Describe((stage).At(x, y)) << ", expected " \
        << Describe(expected)

TEST(Drawing, ImagesAreRectanglesCentredOnTheirPositionInCanvasPixels)
{
    Stage stage;
    // 200 x 100 at canvas (460, 740): pixels 180..280 x 345..395.
    GameObject& box = Box(stage.canvas, "Box", {100, 100, 0}, 200, 100);
    Paint(box, "#00ff00");
    stage.Draw();

    EXPECT_PIXEL(stage, 230, 370, kGreen);
    EXPECT_PIXEL(stage, 182, 347, kGreen);
    EXPECT_PIXEL(stage, 176, 370, kBlack);
    EXPECT_PIXEL(stage, 284, 370, kBlack);
    EXPECT_PIXEL(stage, 230, 341, kBlack);
    EXPECT_PIXEL(stage, 230, 399, kBlack);
}

TEST(Drawing, TheCanvasIsLetterboxedIntoAWiderWindow)
{
    std::unique_ptr<GameObject> root = std::make_unique<GameObject>("");
    GameObject& canvas = Stage::MakeCanvas(*root);
    Paint(canvas, "#ffffff");
    SurfaceCanvas surface(640, 640);  // scale 0.5: the canvas spans x 140..500
    SdlRenderer renderer(surface.renderer(), ENCORE_TEST_DATA, DefaultFontFiles({}));
    renderer.Draw(*root);

    EXPECT_TRUE(Near(surface.At(320, 320), kWhite));
    EXPECT_TRUE(Near(surface.At(142, 10), kWhite));
    EXPECT_TRUE(Near(surface.At(137, 320), kBlack));
    EXPECT_TRUE(Near(surface.At(503, 320), kBlack));
    EXPECT_FLOAT_EQ(renderer.viewport().scale, 0.5f);
    EXPECT_FLOAT_EQ(renderer.viewport().CanvasX(140), 0);
}

TEST(Drawing, ChildrenFollowTheirParentsScaleAndAlpha)
{
    Stage stage;
    GameObject& panel = Box(stage.canvas, "Panel", {0, 0, 0}, 0, 0);
    panel.scale = 0.5f;
    // Offset 200 and size 100, halved: centre at canvas x 460, 50 wide.
    Paint(Box(panel, "Child", {200, 0, 0}, 100, 100), "#ff0000");
    GameObject& faded = Box(stage.canvas, "Faded", {-200, 0, 0}, 0, 0);
    faded.alpha = 0.5f;
    Paint(Box(faded, "Grey", {0, 0, 0}, 100, 100), "#ffffff");
    stage.Draw();

    EXPECT_PIXEL(stage, 230, 320, kRed);
    EXPECT_PIXEL(stage, 250, 320, kBlack);
    EXPECT_PIXEL(stage, 280, 320, kBlack);  // where an unscaled child would be
    EXPECT_PIXEL(stage, 80, 320, (Pixel{128, 128, 128}));
}

TEST(Drawing, HiddenObjectsAndDisabledImagesDrawNothing)
{
    Stage stage;
    GameObject& hidden = Box(stage.canvas, "Hidden", {0, 0, 0}, 0, 0);
    Paint(Box(hidden, "Inside", {0, 0, 0}, 200, 200), "#ffffff");
    hidden.SetActive(false);
    Paint(Box(stage.canvas, "Off", {-200, 0, 0}, 100, 100), "#ffffff").enabled = false;
    Box(stage.canvas, "Clear", {200, 0, 0}, 100, 100).alpha = 0;
    Paint(*stage.canvas.FindChild("Clear"), "#ffffff");
    stage.Draw();

    EXPECT_PIXEL(stage, 180, 320, kBlack);
    EXPECT_PIXEL(stage, 80, 320, kBlack);
    EXPECT_PIXEL(stage, 280, 320, kBlack);
}

// A held button darkens with what is on it; a switched-off button or toggle
// greys out; the others, and the world, keep their colours.
TEST(Drawing, HeldAndSwitchedOffControlsLookDifferent)
{
    Stage stage;
    GameObject& held = Box(stage.canvas, "Held", {-200, 0, 0}, 100, 100);
    Paint(held, "#ffffff");
    AddComponent<Button>(held);
    Paint(Box(held, "Icon", {0, 40, 0}, 20, 20), "#ff0000");
    GameObject& off = Box(stage.canvas, "Off", {0, 0, 0}, 100, 100);
    Paint(off, "#ffffff");
    AddComponent<Button>(off).enabled = false;
    GameObject& offToggle = Box(stage.canvas, "OffToggle", {0, 200, 0}, 100, 100);
    Paint(offToggle, "#ffffff");
    AddComponent<Toggle>(offToggle).enabled = false;
    GameObject& live = Box(stage.canvas, "Live", {200, 0, 0}, 100, 100);
    Paint(live, "#ffffff");
    AddComponent<Button>(live);

    stage.renderer.SetPressed(&held);
    stage.Draw();
    EXPECT_PIXEL(stage, 80, 310, (Pixel{204, 204, 204}));
    EXPECT_PIXEL(stage, 80, 340, (Pixel{204, 0, 0})) << "what is on a held button darkens with it";
    EXPECT_PIXEL(stage, 180, 320, (Pixel{140, 140, 140}));
    EXPECT_PIXEL(stage, 180, 420, (Pixel{140, 140, 140}));
    EXPECT_PIXEL(stage, 280, 320, kWhite);

    stage.renderer.SetPressed(nullptr);
    stage.Draw();
    EXPECT_PIXEL(stage, 80, 310, kWhite) << "released";
}

TEST(Drawing, TheKeyboardsFocusIsARingRoundItsControlOverEverything)
{
    Stage stage;
    // 200 x 100 at canvas (460, 740): pixels 180..280 x 345..395; the ring
    // lies 3 to 10 canvas pixels outside it, light outside dark.
    GameObject& box = Box(stage.canvas, "Box", {100, 100, 0}, 200, 100);
    Paint(box, "#00ff00");
    Paint(Box(stage.canvas, "Over", {100, 0, 0}, 720, 110), "#0000ff");  // across the top edge
    const ScreenRect rect{360, 690, 200, 100};
    stage.renderer.SetFocusRing(&rect);
    stage.Draw();
    constexpr Pixel kRing{255, 214, 0};
    EXPECT_PIXEL(stage, 176, 370, kRing);
    EXPECT_PIXEL(stage, 284, 370, kRing);
    EXPECT_PIXEL(stage, 230, 398, kRing);
    EXPECT_PIXEL(stage, 230, 341, kRing) << "over what lies on top of the control";
    EXPECT_PIXEL(stage, 230, 370, kGreen) << "the control itself is not covered";

    stage.renderer.SetFocusRing(nullptr);
    stage.Draw();
    EXPECT_PIXEL(stage, 176, 370, kBlack);
}

TEST(Drawing, PicturesComeFromTheArtFolderAndMissingOnesAreMagenta)
{
    Stage stage;
    Paint(Box(stage.canvas, "Svg", {-200, 0, 0}, 100, 100), "#ffffff", "red");
    Paint(Box(stage.canvas, "Tinted", {0, 0, 0}, 100, 100), "#00ff00", "red");  // tint times red: black
    Paint(Box(stage.canvas, "Missing", {200, 0, 0}, 100, 100), "#ffffff", "no-such-picture");
    Paint(Box(stage.canvas, "Escape", {0, 200, 0}, 100, 100), "#ffffff", "../art/red");
    stage.Draw();

    EXPECT_PIXEL(stage, 80, 320, kRed);
    EXPECT_PIXEL(stage, 180, 320, kBlack);
    EXPECT_PIXEL(stage, 280, 320, kMagenta);
    EXPECT_PIXEL(stage, 180, 420, kMagenta);  // no climbing out of the art folder
}

// Rasterised at a size its shape does not divide evenly, a picture still
// covers its rectangle to the last pixel (SDL_image adds a row or column
// that the picture only partly covers, which a stretch would fade in).
TEST(Drawing, PicturesReachTheFarEdgesOfTheirRectangle)
{
    SurfaceCanvas surface(720, 1280);
    auto root = std::make_unique<GameObject>("");
    GameObject& canvas = Stage::MakeCanvas(*root);
    Paint(canvas, "#000000");
    Paint(Box(canvas, "Banner", {0, -545, 0}, 720, 190), "#ffffff", "banner");
    Paint(Box(canvas, "Tall", {0, 0, 0}, 190, 720), "#ffffff", "banner");  // x 265..455, y 280..1000
    SdlRenderer renderer(surface.renderer(), ENCORE_TEST_DATA, DefaultFontFiles({}));
    renderer.Draw(*root);

    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{719, 0}, std::pair{719, 189}, std::pair{0, 189},
                               std::pair{265, 280}, std::pair{454, 280}, std::pair{454, 999}})
        EXPECT_PIXEL(surface, x, y, kBlue);
    EXPECT_PIXEL(surface, 360, 190, kBlack);
    EXPECT_PIXEL(surface, 455, 640, kBlack);
}

TEST(Drawing, FillsCutTheImage)
{
    struct Case {
        const char* method;
        float fill;
        int x, y;  // a pixel of the 400 x 400 image centred on (180, 320)
        bool painted;
    };
    const Case cases[] = {
        {"horizontal", 0.5f, 130, 320, true},  // left half
        {"horizontal", 0.5f, 230, 320, false},
        {"horizontal", 1.5f, 275, 320, true},  // above 1 draws full
        {"vertical", 0.5f, 180, 400, true},    // from the bottom
        {"vertical", 0.5f, 180, 240, false},
        {"radial", 0.25f, 230, 270, true},  // clockwise from twelve: top-right first
        {"radial", 0.25f, 130, 270, false},
        {"radial", 0.25f, 230, 370, false},
        {"radial", 0.75f, 130, 370, true},
        {"radial", 0.75f, 130, 270, false},
        {"radial", 0.75f, 84, 224, false},  // the top-left corner stays out
        {"radial", 1.0f, 84, 224, true},    // a full sweep keeps the corners
        {"radial", 0.0f, 230, 270, false},
        {"none", 0.2f, 275, 320, true},  // no fill method: fill ignored
    };
    for (const Case& c : cases) {
        Stage stage;
        Image& image = Paint(Box(stage.canvas, "Bar", {0, 0, 0}, 400, 400), "#ffffff");
        image.fillMethod = c.method;
        image.fill = c.fill;
        stage.Draw();
        EXPECT_TRUE(Near(stage.At(c.x, c.y), c.painted ? kWhite : kBlack))
            << c.method << " " << c.fill << " at (" << c.x << ", " << c.y
            << "): " << Describe(stage.At(c.x, c.y));
    }
}

TEST(Drawing, RadialFillsOfAPictureDrawAtAnySizeAndPlace)
{
    // A ring icon is small and anywhere on screen; a texture coordinate that
    // rounds a hair past the picture's edge must not lose the whole sweep.
    const float sizes[] = {40, 50, 64, 77.7f, 96, 124};
    const Vec3 places[] = {{0, 0, 0},           {292, -358, 0},      {-301.3f, 517.7f, 0},
                           {133.1f, 207.9f, 0}, {-45.5f, -80.3f, 0}, {250.9f, 601.1f, 0}};
    for (const float size : sizes) {
        for (const Vec3& place : places) {
            Stage stage;
            Image& ring = Paint(Box(stage.canvas, "Ring", place, size, size), "#ffffff", "red");
            ring.fillMethod = "radial";
            ring.fill = 0.8f;
            stage.Draw();
            // Four fifths of a turn clockwise from twelve: the last fifth, up to
            // twelve again, stays out.
            const int x = static_cast<int>(std::lround(180 + place.x / 2));
            const int y = static_cast<int>(std::lround(320 + place.y / 2));
            const int off = static_cast<int>(size / 8);
            const std::string where = fmt::format("size {} at ({}, {})", size, place.x, place.y);
            EXPECT_PIXEL(stage, x + off, y - off, kRed) << where;
            EXPECT_PIXEL(stage, x - off, y + off, kRed) << where;
            EXPECT_PIXEL(stage, x - off, y - off, kBlack) << where;
        }
    }
}

TEST(Drawing, LabelsWriteTheirTextInTheirColourAndAlignment)
{
    struct Case {
        const char* align;
        bool moreOnTheLeft;
        bool moreOnTheRight;
    };
    const Case cases[] = {{"left", true, false}, {"right", false, true}, {"center", false, false}};
    for (const Case& c : cases) {
        Stage stage;
        // 600 x 100 around the centre: pixels 30..330 x 295..345.
        Label& label = AddComponent<Label>(Box(stage.canvas, "Text", {0, 0, 0}, 600, 100));
        label.text = "Encore!";
        label.fontSize = 40;
        label.color = "#ffff00";
        label.align = c.align;
        stage.Draw();

        const int left = stage.surface.CountUnlike(30, 295, 150, 50, kBlack);
        const int right = stage.surface.CountUnlike(180, 295, 150, 50, kBlack);
        const int outside = stage.surface.CountUnlike(0, 0, 360, 280, kBlack);
        EXPECT_GT(left + right, 100) << c.align;
        EXPECT_EQ(outside, 0) << c.align;
        EXPECT_EQ(c.moreOnTheLeft, left > right * 3) << c.align << ": " << left << " / " << right;
        EXPECT_EQ(c.moreOnTheRight, right > left * 3) << c.align << ": " << left << " / " << right;

        int yellowish = 0;
        int inkLeft = 360, inkRight = -1;
        for (int y = 295; y < 345; ++y)
            for (int x = 30; x < 330; ++x) {
                if (Near(stage.At(x, y), kYellow, 40)) ++yellowish;
                if (!Near(stage.At(x, y), kBlack, 8)) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        EXPECT_GT(yellowish, 20) << c.align;

        // Where the renderer says the text is (canvas pixels, twice these) is where it is drawn.
        const ScreenRect area = stage.renderer.TextArea(label, stage.renderer.layout().ui.back());
        EXPECT_NEAR(area.x / 2, inkLeft, 3) << c.align;
        EXPECT_NEAR((area.x + area.w) / 2, inkRight + 1, 3) << c.align;
        EXPECT_GE(area.y / 2, 295 - 1) << c.align;
        EXPECT_LE((area.y + area.h) / 2, 345 + 1) << c.align;
    }
}

TEST(Drawing, EmptyLabelsDrawNothingAndTextIsCachedWhileShown)
{
    Stage stage;
    Label& label = AddComponent<Label>(Box(stage.canvas, "Text", {0, 0, 0}, 600, 100));
    stage.Draw();
    EXPECT_EQ(stage.surface.CountUnlike(0, 0, 360, 640, kBlack), 0);
    EXPECT_EQ(stage.renderer.texts().size(), 0u);

    // A counting label shows many numbers; only the recent ones are kept.
    for (int i = 0; i < 400; ++i) {
        label.text = std::to_string(i);
        stage.Draw();
    }
    EXPECT_LE(stage.renderer.texts().size(), 130u);
    EXPECT_GT(stage.surface.CountUnlike(30, 295, 300, 50, kBlack), 0);
}

TEST(Drawing, RenderersTileTheirTextureShiftedByTheOffset)
{
    struct Case {
        const char* texture;
        float u, v;
        Pixel left, right;  // at a quarter and three quarters across
        Pixel top, bottom;  // at a quarter and three quarters down, in the middle
    };
    // halves: red left, blue right. stripes: green top, yellow bottom.
    const Case cases[] = {
        {"halves", 0, 0, kRed, kBlue, {}, {}},         {"halves", 0.5f, 0, kBlue, kRed, {}, {}},
        {"halves", -1.5f, 0, kBlue, kRed, {}, {}},  // wraps without bound
        {"halves", 3.0f, 0, kRed, kBlue, {}, {}},      {"stripes", 0, 0, {}, {}, kGreen, kYellow},
        {"stripes", 0, 0.5f, {}, {}, kYellow, kGreen}, {"stripes", 0, -2.5f, {}, {}, kYellow, kGreen},
    };
    for (const Case& c : cases) {
        Stage stage;
        // 400 x 400 on pixels 80..280 x 220..420.
        Renderer& renderer = AddComponent<Renderer>(Box(stage.canvas, "Floor", {0, 0, 0}, 400, 400));
        renderer.material().texture = Picture{c.texture};
        renderer.material().SetTextureOffset("_MainTex", c.u, c.v);
        stage.Draw();
        const bool across = std::string_view(c.texture) == "halves";
        const Pixel first = across ? stage.At(130, 320) : stage.At(180, 270);
        const Pixel second = across ? stage.At(230, 320) : stage.At(180, 370);
        EXPECT_TRUE(Near(first, across ? c.left : c.top))
            << c.texture << " " << c.u << "," << c.v << ": " << Describe(first);
        EXPECT_TRUE(Near(second, across ? c.right : c.bottom))
            << c.texture << " " << c.u << "," << c.v << ": " << Describe(second);
    }
}

// The two pieces of a shifted texture meet without a gap, wherever the seam
// falls between pixels (the software renderer rounds a quad's width down,
// which opened a line of background at some offsets).
TEST(Drawing, TiledTexturesHaveNoSeam)
{
    Stage stage;
    Paint(stage.canvas, "#000000");
    // Pixels 79.9 to 280.4 across, 310 to 330 down.
    Renderer& renderer = AddComponent<Renderer>(Box(stage.canvas, "Strip", {0.3f, 0, 0}, 401, 40));
    renderer.material().texture = Picture{"banner"};
    for (int step = 1; step < 40; ++step) {
        const float u = static_cast<float>(step) / 40 + 0.003f;
        renderer.material().SetTextureOffset("_MainTex", u, 0);
        stage.Draw();
        for (int x = 81; x < 280; ++x)
            if (!Near(stage.At(x, 320), kBlue)) {
                ADD_FAILURE() << "offset " << u << ": " << Describe(stage.At(x, 320)) << " at x " << x;
                break;
            }
    }
}

TEST(Drawing, TheWorldIsSeenThroughTheCameraBehindTheUi)
{
    Stage stage;
    // Camera 10 units across a 720 canvas: 72 canvas pixels (36 here) per unit.
    GameObject& camera = AddObject(*stage.root, "Camera");
    camera.width = 10;
    camera.SetLocalPosition({2, 0, 0});
    GameObject& figure = Box(*stage.root, "Figure", {2, 0, 0}, 2, 2);
    AddComponent<SpriteRenderer>(figure).sprite = Picture{"red"};
    GameObject& right = Box(*stage.root, "Right", {5, 0, 0}, 1, 1);
    AddComponent<SpriteRenderer>(right).sprite = Picture{"halves"};
    GameObject& raised = Box(*stage.root, "Raised", {0, 3, 0}, 1, 1);
    AddComponent<SpriteRenderer>(raised).sprite = Picture{"red"};
    Paint(Box(stage.canvas, "Hud", {0, 0, 0}, 20, 20), "#00ff00");
    stage.Draw();

    EXPECT_PIXEL(stage, 180, 320, kGreen);             // the UI on top of the figure
    EXPECT_PIXEL(stage, 200, 320, kRed);               // the figure at the camera's point
    EXPECT_PIXEL(stage, 180 + 3 * 36 - 9, 320, kRed);  // three units right: the left half of "halves"
    EXPECT_PIXEL(stage, 180 + 3 * 36 + 9, 320, kBlue);
    EXPECT_PIXEL(stage, 180 - 2 * 36, 320 - 3 * 36, kRed);  // lifted three units up
    EXPECT_PIXEL(stage, 180 - 2 * 36, 320, kBlack);
}

TEST(Drawing, FiguresFacingLeftAreMirroredAndNearOnesCoverFarOnes)
{
    Stage stage;
    GameObject& left = Box(*stage.root, "FacingLeft", {-2.5f, 0, 0}, 2, 1);
    AddComponent<SpriteRenderer>(left).sprite = Picture{"halves"};
    left.SetLocalRotation(Quat::LookRotation({-1, 0, 0.3f}));
    GameObject& right = Box(*stage.root, "FacingRight", {2.5f, 0, 0}, 2, 1);
    AddComponent<SpriteRenderer>(right).sprite = Picture{"halves"};
    right.SetLocalRotation(Quat::LookRotation({1, 0, 0.3f}));
    // The near figure comes first in the tree, yet covers the far one.
    GameObject& near = Box(*stage.root, "Near", {0, 0, -3}, 2, 2);
    AddComponent<SpriteRenderer>(near).sprite = Picture{"red"};
    GameObject& far = Box(*stage.root, "Far", {0, 0, -2.5f}, 2, 2);
    AddComponent<SpriteRenderer>(far).sprite = Picture{"stripes"};
    stage.Draw();

    // Left figure spans pixels 54..126: mirrored, its left half is blue.
    EXPECT_PIXEL(stage, 60, 320, kBlue);
    EXPECT_PIXEL(stage, 100, 320, kRed);
    // Right figure spans 234..306, not mirrored.
    EXPECT_PIXEL(stage, 260, 320, kRed);
    EXPECT_PIXEL(stage, 300, 320, kBlue);
    // Depth rises up the screen: the near figure centres 3 units below the middle.
    const int nearY = 320 + 3 * 36;
    EXPECT_PIXEL(stage, 180, nearY - 20, kRed);

    // Farther is smaller.
    const SceneLayout layout = LayOut(*stage.root);
    float nearWidth = 0;
    float farWidth = 0;
    for (const Placement& p : layout.world) {
        if (p.object == &near) nearWidth = p.rect.w;
        if (p.object == &far) farWidth = p.rect.w;
    }
    EXPECT_GT(nearWidth, farWidth);
    ASSERT_EQ(layout.world.size(), 4u);
    EXPECT_EQ(layout.world.back().object, &near);
}

TEST(Drawing, FiguresShowThePictureOfTheirAnimationState)
{
    Stage stage;
    GameObject& fan = Box(*stage.root, "Fan", {-2, 0, 0}, 2, 2);
    AddComponent<SpriteRenderer>(fan).sprite = Picture{"halves"};
    Animator& animator = AddComponent<Animator>(fan);
    animator.states = {"walk", "idle"};
    animator.Play("walk");
    GameObject& bubble = Box(fan, "Bubble", {4, 0, 0}, 2, 2);  // its own picture, whatever the fan does
    AddComponent<SpriteRenderer>(bubble).sprite = Picture{"halves"};
    stage.Draw();
    EXPECT_PIXEL(stage, 180 - 72, 320, kGreen) << "halves-walk";
    EXPECT_PIXEL(stage, 180 + 72 - 18, 320, kRed) << "the bubble keeps its picture";

    animator.Play("idle");  // no halves-idle: the plain picture
    stage.Draw();
    EXPECT_PIXEL(stage, 180 - 72 - 18, 320, kRed);
}

TEST(Drawing, ParticleEffectsFlyOutAndFade)
{
    testing::SceneRig rig;
    GameObject& canvas = Stage::MakeCanvas(rig.root());
    GameObject& burst = Box(canvas, "Burst", {0, 0, 0}, 20, 20);
    ParticleEffect& effect = AddComponent<ParticleEffect>(burst);
    effect.sprite = Picture{"red"};
    effect.count = 16;
    effect.duration = 1;
    effect.spread = 300;
    rig.Begin();
    SurfaceCanvas surface(360, 640);
    SdlRenderer renderer(surface.renderer(), ENCORE_TEST_DATA, DefaultFontFiles({}));

    renderer.Draw(rig.engine.root());
    const int atStart = surface.CountUnlike(0, 0, 360, 640, kBlack);
    const int nearCentreAtStart = surface.CountUnlike(170, 310, 20, 20, kBlack);
    rig.Frame(0.5);
    renderer.Draw(rig.engine.root());
    const int midway = surface.CountUnlike(0, 0, 360, 640, kBlack);
    const int farOutMidway = midway - surface.CountUnlike(130, 270, 100, 100, kBlack);
    rig.Frame(0.6);
    renderer.Draw(rig.engine.root());
    const int after = surface.CountUnlike(0, 0, 360, 640, kBlack);

    EXPECT_GT(atStart, 0);
    EXPECT_EQ(atStart, nearCentreAtStart) << "all particles start at the centre";
    EXPECT_GT(farOutMidway, 0) << "halfway they have flown out";
    EXPECT_EQ(after, 0) << "after the duration nothing is left";
}

TEST(Drawing, ScreenshotsArePngFiles)
{
    Stage stage;
    Paint(stage.canvas, "#ff0000");
    stage.Draw();
    testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "shot.png";
    std::string error;
    ASSERT_TRUE(SaveScreenshot(stage.surface.renderer(), file, error)) << error;
    SDL_Surface* const loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 360);
    EXPECT_EQ(loaded->h, 640);
    EXPECT_EQ(loaded->format->Amask, 0u) << "a screenshot is opaque";
    SDL_FreeSurface(loaded);

    EXPECT_FALSE(SaveScreenshot(stage.surface.renderer(), folder.path() / "no" / "such" / "shot.png", error));
    EXPECT_FALSE(error.empty());
}

TEST(Drawing, ColoursAreHexTriplesOrQuads)
{
    struct Case {
        const char* text;
        Rgba expected;
    };
    const Case cases[] = {
        {"#ff8000", {255, 128, 0, 255}}, {"#FF800080", {255, 128, 0, 128}}, {"#000000", {0, 0, 0, 255}},
        {"red", {255, 255, 255, 255}},   {"#ff80", {255, 255, 255, 255}},   {"#gg0000", {255, 255, 255, 255}},
        {"", {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        const Rgba got = ParseColor(c.text);
        EXPECT_EQ(got.r, c.expected.r) << c.text;
        EXPECT_EQ(got.g, c.expected.g) << c.text;
        EXPECT_EQ(got.b, c.expected.b) << c.text;
        EXPECT_EQ(got.a, c.expected.a) << c.text;
    }
}

}  // namespace
}  // namespace encore

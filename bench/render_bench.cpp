// Drawing cost of a busy screen: about 500 objects (panels, rows of labels,
// icons, a crowd of world figures, a scrolling floor) drawn by the software
// renderer into an offscreen surface, as the window draws. Each frame one
// fan walks, a counter counts and the offer's ring runs down, as on the main
// screen; drawn whole every frame, then only where it changed.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/draw/SceneLayout.h"
#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/sdl/SdlRenderer.h"

namespace encore {
namespace {

// The parent takes ownership of the new object, so the returned reference is good only while the
// parent's tree lives.
GameObject& Add(GameObject& parent, std::string name, Vec3 position, float w, float h)
{
    GameObject& object = parent.AddChild(std::make_unique<GameObject>(std::move(name)));
    object.SetLocalPosition(position);
    object.width = w;
    object.height = h;
    return object;
}

// The cast down from what AddComponent returns holds because the component was made as a T in the
// same expression.
template <class T>
T& With(GameObject& object)
{
    return static_cast<T&>(object.AddComponent(std::make_unique<T>()));
}

// Builds 506 objects counting the root: 200 fans, 60 rows of five objects each, and six single
// ones. Animate looks up "Canvas", "Ring", "Fan7", "Shop", "Row3" and "Price" by name and uses the
// results unchecked, so a rename here has to be made there too.
std::unique_ptr<GameObject> BusyScene()
{
    auto root = std::make_unique<GameObject>("");
    GameObject& camera = Add(*root, "Camera", {0, 0, 0}, 10, 0);
    (void)camera;
    GameObject& floor = Add(*root, "Floor", {0, 0, 3}, 8, 8);  // square, as its picture
    With<Renderer>(floor).material().texture = Picture{"floor"};
    floor.GetComponent<Renderer>()->material().SetTextureOffset("_MainTex", -0.3f, -0.7f);
    for (int i = 0; i < 200; ++i) {
        GameObject& fan =
            Add(*root, "Fan" + std::to_string(i),
                {static_cast<float>(i % 15) - 7, 1, static_cast<float>(i / 15) * 0.4f - 4}, 0.6f, 1.2f);
        With<SpriteRenderer>(fan).sprite = Picture{"figure"};
        if (i % 2 == 0) fan.SetLocalRotation(Quat::LookRotation({-1, 0, 0}));
    }

    GameObject& canvas = Add(*root, "Canvas", {0, 0, 0}, 720, 1280);
    GameObject& shop = Add(canvas, "Shop", {0, 100, 0}, 680, 1000);
    With<Image>(shop).color = "#202040";
    for (int row = 0; row < 60; ++row) {
        // Sixty rows share twelve places 80 apart, from -440 to 440, so five rows lie on each:
        // rows 3, 15, 27, 39 and 51 are all at -200.
        GameObject& line =
            Add(shop, "Row" + std::to_string(row), {0, static_cast<float>(row % 12) * 80 - 440, 0}, 640, 72);
        With<Image>(line).color = "#303060";
        With<Image>(Add(line, "Icon", {-280, 0, 0}, 60, 60)).sprite = Picture{"coin"};
        Label& name = With<Label>(Add(line, "Name", {-60, -12, 0}, 300, 30));
        name.text = "Member " + std::to_string(row);
        name.align = "left";
        Label& price = With<Label>(Add(line, "Price", {220, 0, 0}, 160, 40));
        price.text = std::to_string(row * 125) + "k";
        price.fontSize = 28;
        Image& bar = With<Image>(Add(line, "Bar", {-60, 18, 0}, 300, 10));
        bar.fillMethod = "horizontal";
        // Fills run from 0 to 0.9 and start over every ten rows, so empty and partly filled bars
        // are both drawn.
        bar.fill = static_cast<float>(row % 10) / 10;
    }
    Image& ring = With<Image>(Add(canvas, "Ring", {250, -500, 0}, 120, 120));
    ring.fillMethod = "radial";
    // Seen only by the layout benchmark, since Animate sets the fill before each draw.
    ring.fill = 0.6f;
    return root;
}

// What moves between two frames of the busy screen.
void Animate(GameObject& root, int frame)
{
    GameObject& canvas = *root.FindChild("Canvas");
    // A full turn takes 360 frames: frame 90 gives 0.25, and frame 360 is back at 0.
    canvas.FindChild("Ring")->GetComponent<Image>()->fill = static_cast<float>(frame % 360) / 360;
    GameObject& walker = *root.FindChild("Fan7");
    // Steps 0.05 a frame from x = -3 to 2.95, then jumps back at every 120th frame.
    walker.SetLocalPosition({static_cast<float>(frame % 120) * 0.05f - 3, 1, -4});
    Label& counter = *canvas.FindChild("Shop")->FindChild("Row3")->FindChild("Price")->GetComponent<Label>();
    // The text changes once in 30 frames (frames 90 to 119 read "3k"), so on the others the label
    // is set to what it already says.
    counter.text = std::to_string(frame / 30) + "k";
}

enum class Drawing { Whole, Cached };

void DrawBusyScreen(benchmark::State& state, Drawing drawing)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
    TTF_Init();
    {
        SDL_Surface* const surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* const target = SDL_CreateSoftwareRenderer(surface);
        const std::unique_ptr<GameObject> root = BusyScene();
        SdlRenderer renderer(*target, ENCORE_BENCH_DATA, DefaultFontFiles({}), SDL_PIXELFORMAT_RGBA32);
        renderer.SetCaching(drawing != Drawing::Whole);
        int frame = 0;
        // Three untimed frames keep the cost of the first draws out of the figures; the timed loop
        // carries on from frame 3.
        for (int warm = 0; warm < 3; ++warm) {
            Animate(*root, frame++);
            renderer.Draw(*root);
        }
        size_t objects = 0;
        double redrawn = 0;
        for (auto _ : state) {
            Animate(*root, frame++);
            const SdlRenderer::Drawn drawn = renderer.Draw(*root);
            // SDL queues drawing commands; the flush makes the software renderer carry them out
            // within the timed loop.
            SDL_RenderFlush(target);
            for (const SDL_Rect& rect : drawn.rects) redrawn += static_cast<double>(rect.w) * rect.h;
            objects = renderer.layout().ui.size() + renderer.layout().world.size();
        }
        state.counters["objects"] = static_cast<double>(objects);
        // The average share of the surface redrawn per frame: rectangles adding up to 51840 of its
        // 518400 pixels give 0.1.
        state.counters["redrawn"] =
            redrawn / (static_cast<double>(state.iterations()) * surface->w * surface->h);
        SDL_DestroyRenderer(target);
        SDL_FreeSurface(surface);
    }
    TTF_Quit();
    SDL_Quit();
}
BENCHMARK_CAPTURE(DrawBusyScreen, whole, Drawing::Whole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawBusyScreen, cached, Drawing::Cached)->Unit(benchmark::kMillisecond);

// Times the layout alone, on a scene that is never animated, so every iteration lays out the same
// tree.
void LayOutBusyScreen(benchmark::State& state)
{
    const std::unique_ptr<GameObject> root = BusyScene();
    for (auto _ : state) benchmark::DoNotOptimize(LayOut(*root));
}
BENCHMARK(LayOutBusyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace encore

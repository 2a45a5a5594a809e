// The default scene as a player sees it, at the window sizes players use (a
// phone-shaped window, the full canvas, a 1920 x 1080 display): every text
// fits its box, and what stands side by side stands clear of its neighbour:
// level texts of their bars, venue names of their thumbnails, the info
// window's icons of their captions and of each other's size, the band members
// of each other, the crowd's speech bubbles of the band's feet, the props of
// the round buttons, each coin pop of the next. Pictures are measured by what
// they draw, not by their rectangles, since most leave a transparent margin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "economy/CoinsManager.h"
#include "economy/FansControll.h"
#include "platform/draw/SceneLayout.h"
#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/sdl/SdlRenderer.h"
#include "shops/InstrumetControll.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SceneRig.h"
#include "tests/support/SdlTestKit.h"

namespace encore {
namespace {

using testing::GameFixture;
using testing::Near;
using testing::Pixel;
using testing::SurfaceCanvas;

// Launches the real default scene from a late-game save and compares rectangles on it. A test
// switches on the objects it needs, then has them laid out, then measures: pictures through Ink,
// which narrows an object's rectangle to the pixels its picture draws, and texts through the
// renderer's TextArea. The order matters, since a layout describes the scene as it was when taken.
// Tests that measure text repeat for the window sizes in kOutputSizes, with a fresh surface and
// renderer for each; those that compare pictures alone run once.
const std::filesystem::path kAssets = ENCORE_SOURCE_ASSETS;

struct OutputSize {
    int width, height;
};
constexpr OutputSize kOutputSizes[] = {{540, 960}, {720, 1280}, {1920, 1080}};

// Builds the path from the object upwards and stops before the object without a parent, so the
// root adds nothing, as in /Canvas/InfoWindow. The root itself gives an empty string.
std::string PathOf(const GameObject& object)
{
    std::string path;
    for (const GameObject* o = &object; o != nullptr && o->parent() != nullptr; o = o->parent())
        path = "/" + o->name() + path;
    return path;
}

// The comparisons are strict, so rectangles that just touch do not overlap: one from 0 to 10 and
// one starting at 10 are clear of each other.
bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Describe(const ScreenRect& r)
{
    // Fractions are cut off, so two rectangles that overlap by less than a pixel may look as if
    // they only touch in a message.
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ") " +
           std::to_string(static_cast<int>(r.w)) + " x " + std::to_string(static_cast<int>(r.h));
}

// The horizontal gap between two rectangles side by side (negative when they overlap).
float GapAcross(const ScreenRect& left, const ScreenRect& right)
{
    // Either argument may be the one on the left, as the larger difference is the real gap. Spans
    // 10 to 40 and 50 to 70 give max(50 - 40, 10 - 70) = 10; spans 10 to 40 and 30 to 50 give
    // max(-10, -40) = -10. Height plays no part.
    return std::max(right.x - (left.x + left.w), left.x - (right.x + right.w));
}

// What a picture draws, as fractions of its rectangle: it is drawn alone on
// magenta and the pixels that are not magenta are measured.
class InkMeter {
public:
    // Measures a picture once for each size in whole pixels and keeps the result as fractions,
    // which are then scaled to the exact rectangle. Mirroring is applied to a copy, so both
    // directions share one cache entry.
    ScreenRect Of(const std::string& picture, const ScreenRect& rect, bool mirrored = false)
    {
        // Rounds to the nearest pixel, with at least one, so that a tiny rectangle still gives a
        // surface to draw on.
        const int w = std::max(1, static_cast<int>(rect.w + 0.5f));
        const int h = std::max(1, static_cast<int>(rect.h + 0.5f));
        const std::string key = picture + "@" + std::to_string(w) + "x" + std::to_string(h);
        auto found = fractions_.find(key);
        if (found == fractions_.end()) found = fractions_.emplace(key, Measure(picture, w, h)).first;
        ScreenRect f = found->second;
        // Mirroring swaps the left and right margins: ink from 0.1 with width 0.6 leaves 0.3 on
        // the right, so it now starts at 0.3.
        if (mirrored) f.x = 1 - f.x - f.w;
        return {rect.x + f.x * rect.w, rect.y + f.y * rect.h, f.w * rect.w, f.h * rect.h};
    }

private:
    // Builds a small scene of its own, apart from the game: a magenta canvas with the picture as
    // its child at the same size. The surface has that size too, so a pixel's position divided by
    // w or h is its fraction of the rectangle.
    static ScreenRect Measure(const std::string& picture, int w, int h)
    {
        auto root = std::make_unique<GameObject>("");
        GameObject& canvas = testing::AddObject(*root, "Canvas");
        canvas.width = static_cast<float>(w);
        canvas.height = static_cast<float>(h);
        testing::AddComponent<Image>(canvas).color = "#ff00ff";
        GameObject& shown = testing::AddObject(canvas, "Picture");
        shown.width = canvas.width;
        shown.height = canvas.height;
        testing::AddComponent<Image>(shown).sprite = Picture{picture};
        SurfaceCanvas surface(w, h);
        SdlRenderer renderer(surface.renderer(), kAssets, DefaultFontFiles({}));
        renderer.Draw(*root);
        // The box starts inside out, so the first inked pixel sets all four sides, and x1 stays at
        // -1 if there is none.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        // The tolerance of 8 lets pixels that are almost magenta count as blank, so very faint
        // edges do not widen the box.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!Near(surface.At(x, y), Pixel{255, 0, 255}, 8)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        // A picture that leaves no mark gives an empty rectangle, which Of turns into one without
        // width or height.
        if (x1 < 0) return {};
        // x1 and y1 are the last inked pixels, hence the + 1: ink from pixel 2 to 7 of 10 starts
        // at 0.2 and is 0.6 wide.
        return {static_cast<float>(x0) / w, static_cast<float>(y0) / h, static_cast<float>(x1 - x0 + 1) / w,
                static_cast<float>(y1 - y0 + 1) / h};
    }

    std::map<std::string, ScreenRect> fractions_;
};

// An Image is preferred to a SpriteRenderer when an object has both. The pointer leads into the
// component, so it must not outlive the object; it is null when there is neither, and the name it
// points to may be empty.
const std::string* PictureOf(const GameObject& object)
{
    if (const auto* image = object.GetComponent<Image>()) return &image->sprite.name;
    if (const auto* sprite = object.GetComponent<SpriteRenderer>()) return &sprite->sprite.name;
    return nullptr;
}

// A late game: the whole band, every decoration, a full crowd, level 5; and
// every window and every row state of the canvas shown at once.
class DefaultSceneLayout : public ::testing::Test {
protected:
    // The save must be complete before Launch, which builds the stage from it. Four members are
    // bought here; the tests expect five on stage, since the first one in the scene is free.
    void SetUp() override
    {
        for (const char* member : {"Rex Riff", "Bo Lowe", "Kit Crash", "Ivy Keys"}) {
            game.store.SetString(std::string(member) + "IsModelBuyed", "Yes");
            game.store.SetInt(std::string(member) + "LevelNumberModel", 1);
        }
        game.store.SetString("BandName", "DORE STAR");
        // The saved level counts from 0, so 4 is level 5.
        game.store.SetInt("CurrentLevel", 4);
        game.store.SetInt("TotalNumbersOfFansShow", 20);
        game.Launch(kAssets / "scene.json");
        game.Run(0.5);
    }

    GameObject& root() const { return game.engine().root(); }

    // Switches on the object before its children, down the whole subtree, and nothing is switched
    // back. That is fine because googletest builds a new fixture for each test.
    void ShowEverything(GameObject& object) const
    {
        object.SetActive(true);
        for (const auto& child : object.children()) ShowEverything(*child);
    }

    // The world's and the canvas's placements, by object.
    std::map<const GameObject*, Placement> Placements() const
    {
        // The scene is laid out anew on each call, so objects switched on or moved since the last
        // call are seen. The map is a snapshot and does not follow later changes.
        const SceneLayout layout = LayOut(root());
        std::map<const GameObject*, Placement> by;
        for (const Placement& p : layout.world) by[p.object] = p;
        for (const Placement& p : layout.ui) by[p.object] = p;
        return by;
    }

    ScreenRect Ink(const GameObject& object)
    {
        const auto placements = Placements();
        const auto found = placements.find(&object);
        if (found == placements.end()) {
            // This marks the test as failed but lets it run on, so one missing object does not
            // hide the other results.
            ADD_FAILURE() << PathOf(object) << " is not laid out";
            return {};
        }
        const std::string* const picture = PictureOf(object);
        // An object without a picture has no ink to measure, so its whole rectangle counts.
        if (picture == nullptr || picture->empty()) return found->second.rect;
        return ink.Of(*picture, found->second.rect, found->second.mirrored);
    }

    GameFixture game;
    InkMeter ink;
};

TEST_F(DefaultSceneLayout, EveryTextFitsItsBoxAtEveryWindowSize)
{
    ShowEverything(game.Object("/Canvas"));
    for (const OutputSize size : kOutputSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SurfaceCanvas surface(size.width, size.height);
        SdlRenderer renderer(surface.renderer(), kAssets, DefaultFontFiles({}));
        // The renderer must lay the scene out first, because the loop below reads the placements
        // from it.
        renderer.Relayout(root());
        int texts = 0;
        for (const Placement& placement : renderer.layout().ui) {
            const Label* const label = placement.object->GetComponent<Label>();
            if (label == nullptr || label->text.empty()) continue;
            ++texts;
            const ScreenRect text = renderer.TextArea(*label, placement);
            const ScreenRect& box = placement.rect;
            constexpr float kRounding = 1;  // whole output pixels
            EXPECT_TRUE(text.x >= box.x - kRounding && text.y >= box.y - kRounding &&
                        text.x + text.w <= box.x + box.w + kRounding &&
                        text.y + text.h <= box.y + box.h + kRounding)
                << PathOf(*placement.object) << " \"" << label->text << "\": text " << Describe(text)
                << " outside its box " << Describe(box);
        }
        // Guards against an empty pass: if the windows were not shown, the loop would check few
        // texts and find no fault.
        EXPECT_GT(texts, 100) << "every window's texts are measured";
    }
}

TEST_F(DefaultSceneLayout, TextsStandClearOfThePicturesBesideThem)
{
    struct Pair {
        std::string text, picture;
    };
    // The three loops give 18 pairs: 10 level texts, 4 venue texts and 4 captions.
    std::vector<Pair> pairs;
    for (const char* shop : {"BandShop", "GearShop"})
        for (int row = 1; row <= 5; ++row) {
            const std::string bar =
                "/Canvas/" + std::string(shop) + "/Panel/Rows/Row" + std::to_string(row) + "/Info/LevelBar";
            pairs.push_back({bar + "/Level", bar});
        }
    for (int venue = 1; venue <= 2; ++venue) {
        const std::string row = "/Canvas/VenueWindow/Panel/Venue" + std::to_string(venue);
        pairs.push_back({row + "/Name", row + "/Thumb"});
        pairs.push_back({row + "/Description", row + "/Thumb"});
    }
    for (int line = 1; line <= 4; ++line) {
        const std::string n = std::to_string(line);
        pairs.push_back({"/Canvas/InfoWindow/Panel/Caption" + n, "/Canvas/InfoWindow/Panel/Icon" + n});
    }

    // The paired objects need a placement, and the at() lookup below throws for an object that has
    // none.
    for (const char* window : {"BandShop", "GearShop", "VenueWindow", "InfoWindow"})
        game.Object("/Canvas/" + std::string(window)).SetActive(true);
    for (const OutputSize size : kOutputSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SurfaceCanvas surface(size.width, size.height);
        SdlRenderer renderer(surface.renderer(), kAssets, DefaultFontFiles({}));
        renderer.Relayout(root());
        const auto placements = Placements();
        for (const Pair& pair : pairs) {
            const GameObject& textObject = game.Object(pair.text);
            const ScreenRect text =
                renderer.TextArea(*textObject.GetComponent<Label>(), placements.at(&textObject));
            // The picture is measured by its ink, so a transparent margin counts towards the
            // clearance.
            const ScreenRect picture = Ink(game.Object(pair.picture));
            constexpr float kClearance = 8;
            EXPECT_GE(GapAcross(picture, text), kClearance)
                << pair.text << " " << Describe(text) << " beside " << pair.picture << " "
                << Describe(picture);
        }
    }
}

TEST_F(DefaultSceneLayout, TheInfoWindowsIconsShowAtOneSize)
{
    game.Object("/Canvas/InfoWindow").SetActive(true);
    std::vector<std::pair<std::string, float>> sides;
    for (int line = 1; line <= 4; ++line) {
        const ScreenRect drawn = Ink(game.Object("/Canvas/InfoWindow/Panel/Icon" + std::to_string(line)));
        // The square root of the area gives wide and tall icons one comparable side: 40 x 90
        // counts as 60.
        sides.emplace_back("Icon" + std::to_string(line), std::sqrt(drawn.w * drawn.h));
    }
    const auto [smallest, largest] = std::minmax_element(
        sides.begin(), sides.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // If the smallest icon measures 60, the largest may reach 90.
    EXPECT_LE(largest->second, smallest->second * 1.5f)
        << largest->first << " draws " << largest->second << " px across, " << smallest->first << " "
        << smallest->second;
}

TEST_F(DefaultSceneLayout, EachBandMemberHasRoomAndTheCrowdsBubblesStayBelowTheirFeet)
{
    // The band: each spawned figure with the instrument it holds.
    struct Member {
        std::string name;
        ScreenRect figure, instrument, feet;
    };
    std::vector<Member> band;
    for (const auto& object : root().children()) {
        // The instrument switcher tells band members from the other objects at the top of the
        // scene, such as fans.
        if (object->GetComponent<InstrumetControll>() == nullptr) continue;
        Member member{object->name(), Ink(*object), {}, {}};
        // A figure carries several instrument models, and the active one is what the player sees.
        // With none active the rectangle stays empty at the origin.
        for (const GameObject* model : object->GetComponent<InstrumetControll>()->instrumentModel)
            if (model->activeInHierarchy()) member.instrument = Ink(*model);
        // The feet are the lowest 15 percent of the drawn figure: one at y 100 with height 200 has
        // feet from 270 to 300.
        member.feet = {member.figure.x, member.figure.y + member.figure.h * 0.85f, member.figure.w,
                       member.figure.h * 0.15f};
        band.push_back(member);
    }
    ASSERT_EQ(band.size(), 5u) << "the whole band is on stage";
    // Starting j after i compares each pair once, which makes 10 pairs for five members.
    for (size_t i = 0; i < band.size(); ++i)
        for (size_t j = i + 1; j < band.size(); ++j) {
            const Member& a = band[i];
            const Member& b = band[j];
            // Instrument against figure is checked both ways round, since a's instrument may reach
            // b while b's stays clear of a.
            for (const auto& [what, x, y] : {std::tuple{"figures", a.figure, b.figure},
                                             std::tuple{"instrument and figure", a.instrument, b.figure},
                                             std::tuple{"figure and instrument", a.figure, b.instrument},
                                             std::tuple{"instruments", a.instrument, b.instrument}})
                EXPECT_FALSE(Overlap(x, y)) << a.name << " and " << b.name << ": " << what << " overlap, "
                                            << Describe(x) << " and " << Describe(y);
        }

    // The crowd: every fan's bubble, shown at its full size.
    const FansControll& fans = game.Controller<FansControll>();
    int bubbles = 0;
    for (SpriteRenderer* const bubble : fans.spriteRendererBubble) {
        // The list may hold empty slots, so the bubbles are counted rather than taken from its
        // size.
        if (bubble == nullptr) continue;
        bubble->gameObject().SetActive(true);
        // Bubbles pop in by a tween, so the scale is set by hand; no game time passes afterwards
        // that could change it.
        bubble->gameObject().scale = 1;
        ++bubbles;
    }
    EXPECT_EQ(bubbles, 20) << "a full crowd";
    for (SpriteRenderer* const bubble : fans.spriteRendererBubble) {
        if (bubble == nullptr) continue;
        const ScreenRect drawn = Ink(bubble->gameObject());
        // Bubbles are compared with the feet alone, so this check allows one to cover a higher
        // part of a figure.
        for (const Member& member : band)
            EXPECT_FALSE(Overlap(drawn, member.feet))
                << "the bubble of " << bubble->gameObject().parent()->name() << " " << Describe(drawn)
                << " covers the feet of " << member.name << " " << Describe(member.feet);
    }
}

TEST_F(DefaultSceneLayout, NoPropOfAnyVenueLiesUnderTheRoundButtons)
{
    // Props of both venues are shown together. They may cover one another, since each is compared
    // with the buttons only.
    std::vector<GameObject*> props;
    for (const auto& item : game.Controller<ShopDecorationScene1>().modelInfo)
        props.push_back(item.DecorationProb);
    for (const auto& item : game.Controller<ShopDecorationScene2>().modelInfo)
        props.push_back(item.DecorationProb);
    for (GameObject* const prop : props) {
        ASSERT_NE(prop, nullptr);
        prop->parent()->SetActive(true);  // its venue
        prop->SetActive(true);
    }
    for (const char* button : {"/Canvas/InfoButton", "/Canvas/RankButton"}) {
        const ScreenRect round = Ink(game.Object(button));
        for (GameObject* const prop : props) {
            // A prop may have a second piece. It is measured by itself, so that empty space
            // between the two pieces does not count as covered.
            std::vector<const GameObject*> pieces{prop};
            if (const GameObject* const second = prop->FindChild("Second")) pieces.push_back(second);
            for (const GameObject* const piece : pieces) {
                const ScreenRect drawn = Ink(*piece);
                EXPECT_FALSE(Overlap(round, drawn)) << button << " " << Describe(round) << " covers "
                                                    << PathOf(*piece) << " " << Describe(drawn);
            }
        }
    }
}

TEST_F(DefaultSceneLayout, EachCoinPopStandsClearOfTheNextOne)
{
    // As an award shows them: at the starting point, in pool order, with an
    // amount of a late game; the worst case is two awards at once.
    const CoinsManager& coins = game.Controller<CoinsManager>();
    GameObject& pool = *coins.CoinsList;
    std::vector<GameObject*> pops;
    // Child 0 is left out because the award does not use it.
    for (size_t i = 1; i < pool.childCount(); ++i) {
        GameObject& pop = *pool.GetChild(i);
        // The pops share one point, so what keeps their texts apart has to come from the pops
        // themselves.
        pop.SetPosition(coins.CoinsStartingPosition->position());
        pop.SetActive(true);
        // Pops fade out, so full opacity is set here to measure them as they look when fresh.
        pop.alpha = 1;
        pop.GetComponentInChildren<Label>()->text = "+100";
        pops.push_back(&pop);
    }
    // With a single pop the next one would be the pop itself, which overlaps itself.
    ASSERT_GE(pops.size(), 2u);
    for (const OutputSize size : kOutputSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SurfaceCanvas surface(size.width, size.height);
        SdlRenderer renderer(surface.renderer(), kAssets, DefaultFontFiles({}));
        renderer.Relayout(root());
        const auto placements = Placements();
        const auto textOf = [&](const GameObject& pop) {
            const Label& label = *pop.GetComponentInChildren<Label>();
            return renderer.TextArea(label, placements.at(&label.gameObject()));
        };
        for (size_t i = 0; i < pops.size(); ++i) {
            const GameObject& pop = *pops[i];
            // The index wraps round, so the last pop is compared with the first. Pops further
            // apart in the pool are not compared.
            const GameObject& next = *pops[(i + 1) % pops.size()];
            EXPECT_FALSE(Overlap(textOf(pop), textOf(next)))
                << pop.name() << " " << Describe(textOf(pop)) << " and " << next.name() << " "
                << Describe(textOf(next));
        }
    }
}

}  // namespace
}  // namespace encore

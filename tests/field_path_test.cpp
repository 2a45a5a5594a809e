#include <gtest/gtest.h>

#include <string>

#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/load/FieldPath.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "support/LoaderProbe.h"
#include "tests/support/TestServices.h"

namespace encore {
namespace {

const char* const kScene = R"({
  "objects": [
    {"name": "Hub", "components": [
      {"type": "LoaderProbe", "count": 7, "speed": 0.1, "flag": true, "title": "Band", "icon": "star",
       "target": "/Canvas/Buy", "prototype": "@Fan", "label": "/Canvas/Title", "toggle": "/Canvas/Music",
       "sound": "/Audio", "animator": "/Stage/Singer", "renderer": "/Stage/Floor", "partner": "/Second",
       "numbers": [10, 20, 30], "labels": ["/Canvas/Title"], "grid": [[1, 2], [3]],
       "board": {"title": "/Canvas/Title", "badge": "/Canvas/Badge", "notes": ["a"], "minimumNotes": 1},
       "rows": [{"caption": "/Canvas/Title", "button": "/Canvas/Buy", "price": 40, "icons": ["coin"]},
                {"caption": "/Canvas/Buy", "price": 80}]}]},
    {"name": "Second", "components": [
      {"type": "LoaderProbe", "count": 2, "prototype": "@Fan/Bubble",
       "rows": [{"caption": "/Canvas/Title", "button": "@Fan/Bubble"}]}]},
    {"name": "Canvas", "position": [10, 20, 0], "children": [
      {"name": "Title", "components": [{"type": "Label", "text": "Encore"}]},
      {"name": "Badge", "components": [
        {"type": "Image", "sprite": "dot", "fill": 0.3, "raycastTarget": false, "enabled": false}]},
      {"name": "Buy", "position": [1, 2, 3], "components": [
        {"type": "Label", "text": "Buy"}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Music", "components": [{"type": "Toggle", "isOn": false}]},
      {"name": "Hidden", "active": false, "children": [{"name": "Inner"}]}]},
    {"name": "Audio", "components": [{"type": "AudioSource", "clip": "a.wav", "loop": true}]},
    {"name": "Stage", "children": [
      {"name": "Singer", "components": [{"type": "Animator", "states": ["walk", "idle"]}]},
      {"name": "Floor", "components": [{"type": "Renderer", "texture": "floor"}]}]}
  ],
  "templates": [{"name": "Fan", "children": [{"name": "Bubble"}]}]
})";

class FieldPathTest : public ::testing::Test {
protected:
    FieldPathTest() : services_(1), engine_(services_.ForEngine())
    {
        engine_.Load(LoadSceneText(kScene, "paths.json", testing::ProbeFactory()));
        engine_.Begin();
    }

    std::string Render(std::string_view path) const { return RenderPath(engine_, path); }

    std::string Reason(std::string_view path) const
    {
        try {
            RenderPath(engine_, path);
        } catch (const PathError& error) {
            return error.what();
        }
        return "(resolved)";
    }

    test::TestServices services_;
    Engine engine_;
};

TEST_F(FieldPathTest, ShowsWhatAPathNames)
{
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        // scene paths
        {"/Canvas", R"({"active":true,"activeInHierarchy":true,"position":[10.0,20.0,0.0],"children":5})"},
        {"/Canvas/Buy",
         R"({"active":true,"activeInHierarchy":true,"position":[11.0,22.0,3.0],"children":0})"},
        {"/Canvas/Hidden/Inner",
         R"({"active":true,"activeInHierarchy":false,"position":[10.0,20.0,0.0],"children":0})"},
        {"@Fan", R"({"active":true,"activeInHierarchy":true,"position":[0.0,0.0,0.0],"children":1})"},
        // values
        {"LoaderProbe.count", "7"},
        {"LoaderProbe.speed", "0.1"},
        {"LoaderProbe.flag", "true"},
        {"LoaderProbe.title", R"("Band")"},
        {"LoaderProbe.icon", R"("star")"},
        {"LoaderProbe.numbers", R"({"length":3})"},
        {"LoaderProbe.numbers[2]", "30"},
        {"LoaderProbe.grid[1]", R"({"length":1})"},
        {"LoaderProbe.grid[0][1]", "2"},
        {"LoaderProbe.rows[0].price", "40"},
        {"LoaderProbe.rows[0].icons[0]", R"("coin")"},
        // components
        {"LoaderProbe", R"({"type":"LoaderProbe"})"},
        {"LoaderProbe.label", R"({"text":"Encore"})"},
        {"LoaderProbe.labels[0]", R"({"text":"Encore"})"},
        {"LoaderProbe.rows[1].caption", R"({"text":"Buy"})"},
        {"LoaderProbe.board.badge", R"({"enabled":false,"fill":0.3,"sprite":"dot","raycastTarget":false})"},
        {"LoaderProbe.toggle", R"({"on":false})"},
        {"LoaderProbe.sound", R"({"playing":false})"},
        {"LoaderProbe.renderer", R"({"offset":[0.0,0.0]})"},
        {"LoaderProbe.partner", R"({"type":"LoaderProbe"})"},
        // through a component reference, into the fields of what it names
        {"LoaderProbe.partner.count", "2"},
        {"LoaderProbe.label.text", R"("Encore")"},
        // object references
        {"LoaderProbe.target",
         R"({"active":true,"activeInHierarchy":true,"position":[11.0,22.0,3.0],"children":0})"},
        {"LoaderProbe.rows[0].button",
         R"({"active":true,"activeInHierarchy":true,"position":[11.0,22.0,3.0],"children":0})"},
        {"LoaderProbe.prototype",
         R"({"active":true,"activeInHierarchy":true,"position":[0.0,0.0,0.0],"children":1})"},
        // left unset by the scene
        {"LoaderProbe.unsetLabel", "null"},
        {"LoaderProbe.rows[1].button", "null"},
        // records: their fields, references by path, lists by length
        {"LoaderProbe.board",
         R"({"title":"/Canvas/Title","badge":"/Canvas/Badge","jingles":{"length":0},"notes":{"length":1},"minimumNotes":1})"},
        {"LoaderProbe.partner.rows[0]",
         R"({"caption":"/Canvas/Title","button":"@Fan/Bubble","price":0,"icons":{"length":0}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            EXPECT_EQ(Render(c.path), c.shown);
        } catch (const PathError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST_F(FieldPathTest, ShowsTheLiveState)
{
    engine_.FindController<testing::LoaderProbe>()->sound->Play();
    EXPECT_EQ(Render("LoaderProbe.sound"), R"({"playing":true})");
    engine_.FindController<testing::LoaderProbe>()->animator->Play("idle");
    EXPECT_EQ(Render("LoaderProbe.animator"), R"({"state":"idle"})");
    engine_.FindController<testing::LoaderProbe>()->renderer->material().SetTextureOffset("_MainTex", 0.25f,
                                                                                          0.5f);
    EXPECT_EQ(Render("LoaderProbe.renderer"), R"({"offset":[0.25,0.5]})");
    ResolveAs<Toggle>(engine_, "LoaderProbe.toggle").SetIsOn(true);
    EXPECT_EQ(Render("/Canvas/Music"),
              R"({"active":true,"activeInHierarchy":true,"position":[10.0,20.0,0.0],"children":0})");
    EXPECT_EQ(Render("LoaderProbe.toggle"), R"({"on":true})");
    engine_.Find("/Canvas/Hidden")->SetActive(true);
    EXPECT_EQ(Render("/Canvas/Hidden/Inner"),
              R"({"active":true,"activeInHierarchy":true,"position":[10.0,20.0,0.0],"children":0})");
}

TEST_F(FieldPathTest, GivesOneLineReasonForABadPath)
{
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"", "an empty path names nothing"},
        {"/Canvas/Nope", R"(no object at "/Canvas/Nope")"},
        {"@Nope", R"(no object at "@Nope")"},
        {"GameManager.gameplay", "no GameManager in the scene"},
        {"LoaderProbe.nope", R"("LoaderProbe" has no field "nope")"},
        {"LoaderProbe.board.nope", R"("LoaderProbe.board" has no field "nope")"},
        {"LoaderProbe.numbers[3]", R"("LoaderProbe.numbers" has 3 entries, so it has no [3])"},
        {"LoaderProbe.rows[0].icons[1]", R"("LoaderProbe.rows[0].icons" has 1 entries, so it has no [1])"},
        {"LoaderProbe.count.x", R"("LoaderProbe.count" is a value, so it has no .x)"},
        {"LoaderProbe.count[0]", R"("LoaderProbe.count" is a value, so it has no [0])"},
        {"LoaderProbe.numbers.length", R"("LoaderProbe.numbers" is a list, so it has no .length)"},
        {"LoaderProbe.board[0]", R"("LoaderProbe.board" is not a list, so it has no [0])"},
        {"LoaderProbe[0]", R"("LoaderProbe" is not a list, so it has no [0])"},
        {"LoaderProbe.target.name", R"("LoaderProbe.target" is an object, so it has no .name)"},
        {"LoaderProbe.unsetLabel.text", R"("LoaderProbe.unsetLabel" is unset, so it has no .text)"},
        {"LoaderProbe..count", R"(bad path "LoaderProbe..count": a field name is missing after ".")"},
        {"LoaderProbe.numbers[1", R"(bad path "LoaderProbe.numbers[1": "[" is not closed)"},
        {"LoaderProbe.numbers[x]", R"(bad path "LoaderProbe.numbers[x]": [x] is not a list index)"},
        {"LoaderProbe.numbers[-1]", R"(bad path "LoaderProbe.numbers[-1]": [-1] is not a list index)"},
        {"LoaderProbe.numbers[]", R"(bad path "LoaderProbe.numbers[]": [] is not a list index)"},
        {".count", R"(bad path ".count": it starts with a controller class, "/" or "@")"},
        {"LoaderProbe]", R"(bad path "LoaderProbe]": stray "]")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Reason(c.path), c.reason);
    }
}

TEST_F(FieldPathTest, FindsTheControlsTheDriverWorks)
{
    GameObject& buy = *engine_.Find("/Canvas/Buy");
    Button* const button = buy.GetComponent<Button>();
    // A scene path, an object reference, or a component on the same object.
    EXPECT_EQ(&ResolveAs<Button>(engine_, "/Canvas/Buy"), button);
    EXPECT_EQ(&ResolveAs<Button>(engine_, "LoaderProbe.target"), button);
    EXPECT_EQ(&ResolveAs<Button>(engine_, "LoaderProbe.rows[1].caption"), button);
    EXPECT_EQ(&ResolveAs<Label>(engine_, "/Canvas/Buy"), buy.GetComponent<Label>());
    EXPECT_EQ(&ResolveAs<Label>(engine_, "LoaderProbe.label"),
              engine_.Find("/Canvas/Title")->GetComponent<Label>());
    EXPECT_EQ(&ResolveAs<Toggle>(engine_, "LoaderProbe.toggle"),
              engine_.Find("/Canvas/Music")->GetComponent<Toggle>());
    EXPECT_EQ(&ResolveObject(engine_, "LoaderProbe.partner"), engine_.Find("/Second"));

    const auto reason = [&](auto resolve) -> std::string {
        try {
            resolve();
        } catch (const PathError& error) {
            return error.what();
        }
        return "(resolved)";
    };
    EXPECT_EQ(reason([&] { ResolveAs<Toggle>(engine_, "/Canvas/Buy"); }), R"("/Canvas/Buy" has no Toggle)");
    EXPECT_EQ(reason([&] { ResolveAs<Button>(engine_, "LoaderProbe.label"); }),
              R"("LoaderProbe.label" has no Button)");
    EXPECT_EQ(reason([&] { ResolveAs<Button>(engine_, "LoaderProbe.count"); }),
              R"("LoaderProbe.count" is a value, not an object)");
    EXPECT_EQ(reason([&] { ResolveAs<Label>(engine_, "LoaderProbe.unsetLabel"); }),
              R"("LoaderProbe.unsetLabel" is unset)");
    EXPECT_EQ(reason([&] { ResolveAs<Label>(engine_, "Nope.label"); }), "no Nope in the scene");
}

}  // namespace
}  // namespace encore

/*
 * Feeds scene texts and files to the scene loader and checks both outcomes: a broken scene is
 * refused with one exact message that names the source, the place and the fault, and a good one
 * becomes a tree of objects whose fields and references are bound. Small builders wrap a fragment
 * in a fixed scene, so the faulty part sits at a known path, and tables of cases run through them.
 * One larger good scene is loaded anew by three tests that look at its tree, its bound fields and
 * its sound names. The remaining tests cover files on disk, the nesting limit and the component
 * factory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Audio.h"
#include "support/LoaderProbe.h"
#include "tests/support/DemoCounter.h"

namespace encore {
namespace {

using testing::LoaderProbe;

// A probe at /objects/0/children/1/components/0 with `fields`, beside a
// label at /Canvas/Title and a plain object /Canvas/Empty.
std::string WithProbe(const std::string& fields)
{
    // `fields` is the inside of a JSON object without braces. The comma after the type is added
    // only when there are fields, because a trailing comma would be a syntax error of its own.
    return R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Title", "components": [{"type": "Label"}]},
        {"name": "Hub", "components": [{"type": "LoaderProbe")" +
           (fields.empty() ? "" : ", " + fields) + R"(}]},
        {"name": "Empty"}]}]})";
}

// One object at /objects/0 with these components.
std::string WithComponents(const std::string& components)
{
    // Several components are passed as one text with commas between them; the first is then
    // /objects/0/components/0.
    return R"({"objects": [{"name": "Panel", "components": [)" + components + "]}]}";
}

std::string Repeat(const std::string& text, size_t times)
{
    std::string repeated;
    for (size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// `depth` objects, each the only child of the one before.
std::string Nested(size_t depth)
{
    // `depth` must be at least 1, as depth - 1 is unsigned and would wrap to a huge count. The
    // innermost object has no children key, so depth - 1 openings and as many closings surround
    // it: Nested(2) gives {"objects": [{"name": "A", "children": [{"name": "A"}]}]}.
    return R"({"objects": [)" + Repeat(R"({"name": "A", "children": [)", depth - 1) + R"({"name": "A"})" +
           Repeat("]}", depth - 1) + "]}";
}

// One scene the loader must refuse; `what` labels the case in a failure's trace.
struct BadScene {
    const char* what;
    std::string text;
    // Compared whole, so a changed word in the loader breaks the case. Long values are shortened:
    // the quoted sample keeps 37 bytes and gains "...". With two-byte letters the cut moves back
    // to a letter's edge: the quote, the x and 17 letters make 2 + 34 = 36 bytes, and an 18th
    // letter would end at 38.
    std::string message;
};

// Each row holds one fault, and the message must point at it: by line and column when the text is
// not JSON, otherwise mostly by the path of keys and list positions from the top of the scene.
TEST(SceneLoader, RejectsBrokenScenesWithOneLineSayingWhere)
{
    // Where WithProbe puts its component; a row appends the path inside it and the fault.
    const std::string probe = "bad.json: /objects/0/children/1/components/0";
    // Columns count from 1: in {"objects": [} the stray brace is character 14. The unterminated
    // text has 14 characters before its 100000 letters, so its end is column 100015. Nested(102)
    // fails at the children of the 101st object, which is 100 steps below the top one; Nested(101)
    // is the deepest that loads, as a later test shows. 2147483648 and -2147483649 lie just
    // outside int32_t on either side, and 1e300 fits a double but not a float.
    const BadScene cases[] = {
        // file structure
        {"syntax", R"({"objects": [})",
         "bad.json: line 1, column 14: syntax error while parsing value - unexpected '}'; expected '[', '{', "
         "or a "
         "literal"},
        {"syntax on a later line", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
         "bad.json: line 3, column 18: syntax error while parsing object key - unexpected '}'; expected "
         "string "
         "literal"},
        {"empty text", "",
         "bad.json: line 1, column 1: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {"unterminated long text", R"({"objects": [")" + Repeat("a", 100000),
         "bad.json: line 1, column 100015: syntax error while parsing value - invalid string: missing "
         "closing "
         "quote; last read: '\"" +
             Repeat("a", 73) + "..."},
        {"objects nested too deep", Nested(102),
         "bad.json: /objects/0" + Repeat("/children/0", 100) + "/children: objects nest more than 100 deep"},
        {"number beyond a double", R"({"objects": [{"name": "A", "alpha": 1e999}]})",
         "bad.json: number overflow parsing '1e999'"},
        {"key with a line break", R"({"objects": [{"name": "A", "colour\n": "red"}]})",
         R"(bad.json: /objects/0/colour\x0a: unknown key "colour\n"; an object has name, active, position, )"
         "rotation, size, alpha, scale, components and children"},
        {"not an object", "[]",
         R"(bad.json: a scene is an object {"objects": [...], "templates": [...]}, got a list)"},
        {"unknown top key", R"({"object": []})",
         R"(bad.json: /object: unknown key "object"; a scene has "objects" and "templates")"},
        {"objects not a list", R"({"objects": {}})",
         "bad.json: /objects: expected a list of objects, got an object"},
        {"key written twice", R"({"objects": [{"name": "A"}, {"name": "B", "name": "C"}]})",
         R"(bad.json: /objects/1/name: "name" is written twice)"},
        {"key written twice in a list of records", WithProbe(R"("rows": [{}, {"price": 1, "price": 2}])"),
         probe + R"(/rows/1/price: "price" is written twice)"},

        // objects
        {"object without a name", R"({"objects": [{"active": true}]})",
         R"(bad.json: /objects/0: an object needs a "name")"},
        {"empty name", R"({"objects": [{"name": ""}]})",
         R"(bad.json: /objects/0/name: expected a name, got "")"},
        {"name with a slash", R"({"objects": [{"name": "Shop/Row"}]})",
         R"(bad.json: /objects/0/name: a name cannot contain "/")"},
        {"sibling names alike",
         R"({"objects": [{"name": "A", "children": [{"name": "Row"}, {"name": "Row"}]}]})",
         R"(bad.json: /objects/0/children/1/name: another object beside this one is named "Row")"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": "red"}]})",
         R"(bad.json: /objects/0/colour: unknown key "colour"; an object has name, active, position, rotation, size, )"
         "alpha, scale, components and children"},
        {"short position", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "bad.json: /objects/0/position: expected [x, y, z], got a list"},
        {"position of text", R"({"objects": [{"name": "A", "position": [1, "2", 3]}]})",
         R"(bad.json: /objects/0/position/1: expected a number, got "2")"},
        {"active as a number", R"({"objects": [{"name": "A", "active": 0}]})",
         "bad.json: /objects/0/active: expected true or false, got 0"},

        // components
        {"unknown component type", WithComponents(R"({"type": "Label"}, {"type": "Lable"})"),
         R"(bad.json: /objects/0/components/1/type: unknown component type "Lable")"},
        {"component without a type", WithComponents(R"({"text": "x"})"),
         R"(bad.json: /objects/0/components/0: a component needs a "type")"},
        {"unknown field", WithComponents(R"({"type": "Label", "txt": "x"})"),
         R"(bad.json: /objects/0/components/0/txt: Label has no field "txt")"},
        {"unknown field in a record", WithProbe(R"("board": {"tilte": "/Canvas/Title"})"),
         probe + R"(/board/tilte: LoaderProbe.board has no field "tilte")"},
        {"unknown field in a list of records", WithProbe(R"("rows": [{"price": 1}, {"cost": 1}])"),
         probe + R"(/rows/1/cost: LoaderProbe.rows[1] has no field "cost")"},

        // values
        {"integer as text", WithProbe(R"("count": "12")"),
         probe + R"(/count: expected an integer, got "12")"},
        {"integer as a fraction", WithProbe(R"("count": 1.5)"),
         probe + "/count: expected an integer, got 1.5"},
        {"integer above 32 bits", WithProbe(R"("count": 2147483648)"),
         probe + "/count: 2147483648 is out of the 32-bit integer range"},
        {"integer below 32 bits", WithProbe(R"("count": -2147483649)"),
         probe + "/count: -2147483649 is out of the 32-bit integer range"},
        {"number as text", WithProbe(R"("speed": "fast")"),
         probe + R"(/speed: expected a number, got "fast")"},
        {"number beyond a float", WithProbe(R"("speed": 1e300)"),
         probe + "/speed: 1e+300 is out of the number range"},
        {"flag as a number", WithProbe(R"("flag": 1)"), probe + "/flag: expected true or false, got 1"},
        {"text as a number", WithProbe(R"("title": 7)"), probe + "/title: expected a string, got 7"},
        {"picture as null", WithProbe(R"("icon": null)"),
         probe + R"(/icon: expected a picture name ("" for none), got null)"},
        {"list as a single value", WithProbe(R"("numbers": 3)"), probe + "/numbers: expected a list, got 3"},
        {"wrong kind inside a list", WithProbe(R"("numbers": [1, "2"])"),
         probe + R"(/numbers/1: expected an integer, got "2")"},
        {"wrong kind inside a nested list", WithProbe(R"("grid": [[1], [2, 3000000000]])"),
         probe + "/grid/1/1: 3000000000 is out of the 32-bit integer range"},
        {"record as a list", WithProbe(R"("board": [])"), probe + "/board: expected an object, got a list"},
        {"long value shortened", WithProbe(R"("count": "a very long text that goes on and on and on")"),
         probe + R"(/count: expected an integer, got "a very long text that goes on and on...)"},
        {"long value shortened between letters", WithProbe(R"("count": "x)" + Repeat("\u00e9", 30) + "\""),
         probe + R"(/count: expected an integer, got "x)" + Repeat("\u00e9", 17) + "..."},

        // references
        {"object reference to nothing", WithProbe(R"("target": "/Canvas/Nope")"),
         probe + R"(/target: no object at "/Canvas/Nope")"},
        {"template reference to nothing", WithProbe(R"("prototype": "@Fan")"),
         probe + R"(/prototype: no object at "@Fan")"},
        {"reference that is no path", WithProbe(R"("target": "Canvas/Title")"),
         probe + R"(/target: "Canvas/Title" is not a path: start it with "/" (scene) or "@" (templates))"},
        {"reference with an empty step", WithProbe(R"("target": "/Canvas//Title")"),
         probe + R"(/target: no object at "/Canvas//Title")"},
        {"reference of the wrong kind", WithProbe(R"("target": 4)"),
         probe + R"(/target: expected a path ("/A/B" or "@A/B") or null, got 4)"},
        {"component reference to nothing", WithProbe(R"("label": "/Canvas/Titel")"),
         probe + R"(/label: no object at "/Canvas/Titel")"},
        {"component reference to an object without it", WithProbe(R"("label": "/Canvas/Empty")"),
         probe + R"(/label: "/Canvas/Empty" has no Label)"},
        {"component reference in a list", WithProbe(R"("labels": ["/Canvas/Title", "/Canvas/Hub"])"),
         probe + R"(/labels/1: "/Canvas/Hub" has no Label)"},
        {"controller reference to an object without it", WithProbe(R"("partner": "/Canvas/Title")"),
         probe + R"(/partner: "/Canvas/Title" has no LoaderProbe)"},
        {"reference in a record in a list",
         WithProbe(R"("rows": [{"caption": "/Canvas/Title"}, {"button": "/X"}])"),
         probe + R"(/rows/1/button: no object at "/X")"},

        // checks the components state
        {"list shorter than the controller needs",
         WithProbe(R"("board": {"notes": ["a"], "minimumNotes": 2})"),
         probe + "/board/notes: needs at least 2 entries, has 1"},
        {"unset reference the controller needs", WithProbe(R"("rows": [{"caption": "/Canvas/Title"}, {}])"),
         probe + "/rows/1/caption: must be set"},
        {"failed check in a template",
         R"({"templates": [{"name": "T", "components": [{"type": "LoaderProbe", "rows": [{}]}]}]})",
         "bad.json: /templates/0/components/0/rows/0/caption: must be set"},
        {"a role assistive technology does not know",
         R"({"objects": [{"name": "W", "components": [{"type": "Accessible", "role": "window"}]}]})",
         R"(bad.json: /objects/0/components/0/role: must be "", "dialog", "total" or "none")"},
    };
    const ComponentFactory factory = testing::ProbeFactory();
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            LoadSceneText(c.text, "bad.json", factory);
            // Reached only when the load did not throw, which is the failure here.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& error) {
            // Only SceneError is caught. Another exception type leaves the loop, and gtest reports
            // the test as failed without running the rows that follow.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// Controls on /objects/0/children/0 (a button) and /objects/0/children/1 (a
// toggle), with a probe to call at /Hub.
std::string WithControls(const std::string& onClick, const std::string& onValueChanged)
{
    // Both arguments are the inside of a JSON list of actions, so an empty string means a control
    // that calls nothing. Caption has a Label and no Toggle, which the wrong-argument case needs.
    return R"({"objects": [
        {"name": "Canvas", "children": [
            {"name": "Buy", "components": [{"type": "Button", "onClick": [)" +
           onClick + R"(]}]},
            {"name": "Music", "components": [{"type": "Toggle", "onValueChanged": [)" +
           onValueChanged + R"(]}]},
            {"name": "Caption", "components": [{"type": "Label"}]}]},
        {"name": "Hub", "components": [{"type": "LoaderProbe"}]}]})";
}

TEST(SceneLoader, ChecksWhatEachControlCalls)
{
    const std::string button = "bad.json: /objects/0/children/0/components/0/onClick";
    const std::string toggle = "bad.json: /objects/0/children/1/components/0/onValueChanged";
    // The number after onClick or onValueChanged is the action's position: in the first row Ping
    // at 0 is accepted and Pong at 1 is refused. A missing label argument is reported at objectArg
    // although the text has no such key. An action with none of the three verbs and one with two
    // of them get the same message.
    const BadScene cases[] = {
        {"unknown operation",
         WithControls(R"({"call": "LoaderProbe.Ping"}, {"call": "LoaderProbe.Pong"})", ""),
         button + R"(/1/call: LoaderProbe has no operation "Pong")"},
        {"unknown class", WithControls(R"({"call": "GameManagr.Ping"})", ""),
         button + "/0/call: no GameManagr in the scene to call"},
        {"not Class.Operation", WithControls(R"({"call": "Ping"})", ""),
         button + R"(/0/call: expected "Class.Operation", got "Ping")"},
        {"empty action", WithControls("{}", ""),
         button + R"(/0: an action does exactly one of "call", "show" and "hide")"},
        {"two things in one action", WithControls(R"({"show": "/Hub", "hide": "/Hub"})", ""),
         button + R"(/0: an action does exactly one of "call", "show" and "hide")"},
        {"label argument missing", WithControls(R"({"call": "LoaderProbe.ShowIn"})", ""),
         button + "/0/objectArg: LoaderProbe.ShowIn takes a label: name an object with a Label"},
        {"toggle argument without a toggle",
         WithControls("", R"({"call": "LoaderProbe.Flip", "objectArg": "/Canvas/Caption"})"),
         toggle + "/0/objectArg: LoaderProbe.Flip takes a toggle: name an object with a Toggle"},
        {"action field misspelt", WithControls(R"({"cal": "LoaderProbe.Ping"})", ""),
         button + R"(/0/cal: Button.onClick[0] has no field "cal")"},
    };
    const ComponentFactory factory = testing::ProbeFactory();
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            LoadSceneText(c.text, "bad.json", factory);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// Holds a // comment, so the loader has to accept comments in a scene. The probe in Hub refers to
// objects that come later in the text and to a template, so references cannot be resolved while
// the objects are being read one by one. Its empty `numbers` and null `unsetLabel` are set on
// purpose to differ from leaving a field out, as Other does. Counter is bound three times, which
// the sound name test relies on.
const char* const kGoodScene = R"({
  // The probe comes first, so every reference below points forward.
  "objects": [
    {"name": "Hub", "components": [
      {"type": "LoaderProbe", "count": -2147483648, "speed": 0.25, "flag": true, "title": "Band", "icon": "star",
       "target": "/Canvas/Panel/Buy",
       "prototype": "@Fan",
       "label": "/Canvas/Title",
       "unsetLabel": null,
       "toggle": "/Canvas/Music",
       "sound": "/Audio/Counter",
       "otherSound": "/Audio/Counter",
       "animator": "@Fan",
       "partner": "/Other",
       "numbers": [],
       "labels": ["/Canvas/Title", "/Canvas/Panel/Price"],
       "grid": [[1, 2], [3]],
       "board": {"title": "/Canvas/Title", "notes": ["a", "b"], "minimumNotes": 2},
       "rows": [{"caption": "/Canvas/Panel/Price", "button": "/Canvas/Panel/Buy", "price": 40, "icons": ["coin", ""]}]}]},
    {"name": "Canvas", "position": [10, 20, 0], "children": [
      {"name": "Title", "components": [{"type": "Label", "text": "Encore", "fontSize": 40}]},
      {"name": "Panel", "active": false, "position": [1, 2, 3], "rotation": [0, 90, 0], "size": [300, 80],
       "alpha": 0.5, "scale": 2, "children": [
        {"name": "Price", "components": [{"type": "Label"}]},
        {"name": "Buy", "components": [
          {"type": "Image", "sprite": "button", "raycastTarget": false},
          {"type": "Button", "onClick": [{"call": "LoaderProbe.Add", "intArg": 5}, {"hide": "/Canvas/Panel"}]}]}]},
      {"name": "Music", "components": [
        {"type": "Toggle", "isOn": false, "onValueChanged": [{"call": "LoaderProbe.Flip", "objectArg": "/Canvas/Music"}]}]}]},
    {"name": "Audio", "children": [{"name": "Counter", "components": [{"type": "AudioSource", "clip": "counter.wav"}]}]},
    {"name": "Other", "components": [{"type": "LoaderProbe", "sound": "/Audio/Counter"}]}
  ],
  "templates": [
    {"name": "Fan", "components": [{"type": "Animator", "states": ["walk", "idle"]}],
     "children": [{"name": "Bubble", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "bubble"}]}]}
  ]
})";

// Follows the names down from `root`, one child per step; an empty list gives `root` itself. It
// throws on a missing step, because a reference has to be returned and gtest's ASSERT cannot be
// used here; the exception fails the test and names the step.
GameObject& At(const GameObject& root, std::initializer_list<std::string_view> names)
{
    const GameObject* at = &root;
    for (const std::string_view name : names) {
        at = at->FindChild(name);
        if (at == nullptr) throw std::runtime_error("missing " + std::string(name));
    }
    // The tests hold const scenes, while the bound fields they compare with are pointers to
    // non-const objects.
    return const_cast<GameObject&>(*at);
}

TEST(SceneLoader, BuildsTheTreeWithItsTransformsInOrder)
{
    const Scene scene = LoadSceneText(kGoodScene, "good.json", testing::ProbeFactory());
    // `root` is the loader's own holder: its children are the entries of "objects", in the order
    // of the text.
    ASSERT_EQ(scene.root->childCount(), 4u);
    EXPECT_EQ(scene.root->GetChild(0)->name(), "Hub");
    EXPECT_EQ(scene.root->GetChild(3)->name(), "Other");
    const GameObject& canvas = At(*scene.root, {"Canvas"});
    ASSERT_EQ(canvas.childCount(), 3u);
    EXPECT_EQ(canvas.GetChild(1)->name(), "Panel");

    const GameObject& panel = At(canvas, {"Panel"});
    EXPECT_FALSE(panel.activeSelf());
    // Switching Panel off must not reach its parent.
    EXPECT_TRUE(canvas.activeSelf());
    EXPECT_EQ(panel.localPosition(), (Vec3{1, 2, 3}));
    // Positions are local: Panel keeps its own {1, 2, 3}, without the {10, 20, 0} of Canvas added.
    EXPECT_EQ(canvas.localPosition(), (Vec3{10, 20, 0}));
    EXPECT_EQ(panel.localRotation(), Quat::FromEuler({0, 90, 0}));
    EXPECT_EQ(panel.width, 300);
    EXPECT_EQ(panel.height, 80);
    // 0.5 has an exact float value, so plain equality works.
    EXPECT_EQ(panel.alpha, 0.5f);
    EXPECT_EQ(panel.scale, 2);
    // Canvas gives no alpha, so it shows the default and not the 0.5 of its child.
    EXPECT_EQ(canvas.alpha, 1);

    const Label* title = At(canvas, {"Title"}).GetComponent<Label>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Encore");
    EXPECT_EQ(title->fontSize, 40);
    EXPECT_EQ(title->align, "center");  // left out: the class's default

    // Templates live in a tree of their own and do not count among the four objects of `root`.
    ASSERT_EQ(scene.templates->childCount(), 1u);
    const GameObject& fan = At(*scene.templates, {"Fan"});
    EXPECT_FALSE(At(fan, {"Bubble"}).activeSelf());
    EXPECT_EQ(At(fan, {"Bubble"}).GetComponent<SpriteRenderer>()->sprite, Picture{"bubble"});
    EXPECT_EQ(fan.GetComponent<Animator>()->states, (std::vector<std::string>{"walk", "idle"}));
}

TEST(SceneLoader, BindsValuesAndForwardReferences)
{
    const Scene scene = LoadSceneText(kGoodScene, "good.json", testing::ProbeFactory());
    const LoaderProbe& probe = *At(*scene.root, {"Hub"}).GetComponent<LoaderProbe>();
    const GameObject& canvas = At(*scene.root, {"Canvas"});
    const GameObject& buy = At(canvas, {"Panel", "Buy"});
    const Label* price = At(canvas, {"Panel", "Price"}).GetComponent<Label>();

    // The smallest int32_t is accepted; one less is refused in the table of broken scenes.
    EXPECT_EQ(probe.count, INT32_MIN);
    EXPECT_EQ(probe.speed, 0.25f);
    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.title, "Band");
    EXPECT_EQ(probe.icon, Picture{"star"});
    // Compares addresses: the field must point at the very object in the tree and not at an equal
    // one.
    EXPECT_EQ(probe.target, &buy);
    // A path with "@" is looked up among the templates, one with "/" among the scene's objects.
    EXPECT_EQ(probe.prototype, &At(*scene.templates, {"Fan"}));
    EXPECT_EQ(probe.animator, At(*scene.templates, {"Fan"}).GetComponent<Animator>());
    EXPECT_EQ(probe.label, At(canvas, {"Title"}).GetComponent<Label>());
    EXPECT_EQ(probe.unsetLabel, nullptr);
    EXPECT_EQ(probe.toggle, At(canvas, {"Music"}).GetComponent<Toggle>());
    EXPECT_FALSE(probe.toggle->isOn());
    EXPECT_EQ(probe.partner, At(*scene.root, {"Other"}).GetComponent<LoaderProbe>());

    EXPECT_TRUE(probe.numbers.empty());  // a scene list replaces the default
    // `price` points to a const Label, while the list holds plain Label pointers, hence the cast.
    EXPECT_EQ(probe.labels, (std::vector<Label*>{probe.label, const_cast<Label*>(price)}));
    EXPECT_EQ(probe.grid, (std::vector<std::vector<int32_t>>{{1, 2}, {3}}));
    EXPECT_EQ(probe.board.title, probe.label);
    // The scene leaves `badge` out, and a reference that is not required stays null.
    EXPECT_EQ(probe.board.badge, nullptr);
    EXPECT_EQ(probe.board.notes, (std::vector<std::string>{"a", "b"}));
    // Stops before rows[0] is read from an empty list.
    ASSERT_EQ(probe.rows.size(), 1u);
    EXPECT_EQ(probe.rows[0].caption, price);
    EXPECT_EQ(probe.rows[0].button, &buy);
    EXPECT_EQ(probe.rows[0].price, 40);
    EXPECT_EQ(probe.rows[0].icons, (std::vector<Picture>{{"coin"}, {""}}));

    // Other sets only `sound`, so the rest shows the class's defaults, among them the list that
    // Hub replaced with an empty one.
    const LoaderProbe& other = *At(*scene.root, {"Other"}).GetComponent<LoaderProbe>();
    EXPECT_EQ(other.title, "untitled");
    EXPECT_EQ(other.numbers, (std::vector<int32_t>{1, 2, 3}));

    const Button& button = *buy.GetComponent<Button>();
    // Actions keep the order of the text: first the call with its argument, then the hide.
    ASSERT_EQ(button.onClick.size(), 2u);
    EXPECT_EQ(button.onClick[0].call, "LoaderProbe.Add");
    EXPECT_EQ(button.onClick[0].intArg, 5);
    EXPECT_EQ(button.onClick[1].hide, &At(canvas, {"Panel"}));
    EXPECT_FALSE(buy.GetComponent<Image>()->raycastTarget);
    // objectArg refers to the object that carries the Toggle, not to the Toggle component.
    EXPECT_EQ(At(canvas, {"Music"}).GetComponent<Toggle>()->onValueChanged[0].objectArg,
              &At(canvas, {"Music"}));
}

TEST(SceneLoader, NamesAnAudioSourceAfterTheFirstControllerFieldBoundToIt)
{
    const Scene scene = LoadSceneText(kGoodScene, "good.json", testing::ProbeFactory());
    // Hub binds Counter to `sound` and `otherSound`, and Other binds it once more; a later binding
    // must not replace the first name.
    EXPECT_EQ(At(*scene.root, {"Audio", "Counter"}).GetComponent<AudioSource>()->boundName,
              "LoaderProbe.sound");

    // Inside records and lists the name is the full field path; a source no
    // controller names keeps none.
    const Scene listed = LoadSceneText(R"({"objects": [
        {"name": "Hub", "components": [{"type": "LoaderProbe", "board": {"jingles": ["/A", "/B"]}}]},
        {"name": "Later", "components": [{"type": "LoaderProbe", "sound": "/A"}]},
        {"name": "A", "components": [{"type": "AudioSource"}]},
        {"name": "B", "components": [{"type": "AudioSource"}]},
        {"name": "C", "components": [{"type": "AudioSource"}]}]})",
                                       "good.json", testing::ProbeFactory());
    // A is bound twice, through the list in Hub and then through `sound` in Later. Hub comes first
    // in the scene, so its path is the one that stays.
    EXPECT_EQ(At(*listed.root, {"A"}).GetComponent<AudioSource>()->boundName, "LoaderProbe.board.jingles[0]");
    EXPECT_EQ(At(*listed.root, {"B"}).GetComponent<AudioSource>()->boundName, "LoaderProbe.board.jingles[1]");
    EXPECT_EQ(At(*listed.root, {"C"}).GetComponent<AudioSource>()->boundName, "");
}

TEST(SceneLoader, ReadsAFileAndReportsOneThatCannotBeRead)
{
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("encore_scene_loader_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "scene.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(file) << R"({"objects": [{"name": "A", "components": [{"type": "Label", "text": "hi"}]}]})";

    const Scene scene = LoadSceneFile(file, testing::ProbeFactory());
    EXPECT_EQ(At(*scene.root, {"A"}).GetComponent<Label>()->text, "hi");

    const std::filesystem::path missing = folder / "missing.json";
    try {
        LoadSceneFile(missing, testing::ProbeFactory());
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& error) {
        EXPECT_EQ(error.what(), missing.string() + ": No such file or directory");
    }
    try {
        // The path exists but is a folder, so the message must differ from that for a missing
        // file.
        LoadSceneFile(folder, testing::ProbeFactory());
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& error) {
        EXPECT_EQ(error.what(), folder.string() + ": Is a directory");
    }
    // Errors inside name the file as given.
    std::ofstream(file) << R"({"objects": 1})";
    // Opening the stream again emptied the file, so the good scene is gone and only the broken
    // text is read.
    try {
        LoadSceneFile(file, testing::ProbeFactory());
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& error) {
        EXPECT_EQ(error.what(), file.string() + ": /objects: expected a list of objects, got 1");
    }
    std::filesystem::remove_all(folder);
}

TEST(SceneLoader, LoadsTheSmallSceneShippedForTheDriver)
{
    // Built by hand instead of with ProbeFactory, because this scene uses DemoCounter. A component
    // type the factory does not know makes the load fail.
    ComponentFactory factory;
    AddEngineComponents(factory);
    factory.Add<DemoCounter>();
    const Scene scene = LoadSceneFile(ENCORE_TEST_DATA "/small_scene.json", factory);
    const DemoCounter& counter = *At(*scene.root, {"Counter"}).GetComponent<DemoCounter>();
    EXPECT_EQ(counter.step, 2);
    EXPECT_EQ(counter.board.countLabel, At(*scene.root, {"Canvas", "Count"}).GetComponent<Label>());
    ASSERT_EQ(counter.buttons.size(), 3u);
    EXPECT_EQ(counter.buttons[2], At(*scene.root, {"Canvas", "Buttons", "Copy"}).GetComponent<Button>());
    // Components on an object inside a template are loaded like those in the scene.
    EXPECT_EQ(At(*scene.templates, {"Fan", "Bubble"}).GetComponent<TweenPreset>()->id, "bubbleMassage");
}

TEST(SceneLoader, LoadsObjectsNestedRightUpToTheLimit)
{
    // The largest depth that loads; the table of broken scenes refuses Nested(102).
    const Scene scene = LoadSceneText(Nested(101), "deep.json", testing::ProbeFactory());
    // Starts at the holder, which is not part of the text, so one step is counted for each loaded
    // object and the total equals the argument of Nested.
    const GameObject* object = scene.root.get();
    size_t depth = 0;
    while (!object->children().empty()) {
        object = object->children().front().get();
        ++depth;
    }
    EXPECT_EQ(depth, 101u);
}

TEST(SceneLoader, FactoryMakesTheEngineComponentsByName)
{
    ComponentFactory factory;
    AddEngineComponents(factory);
    for (const char* type : {"Label", "Image", "Toggle", "Button", "TextInput", "AudioSource", "Animator",
                             "Renderer", "SpriteRenderer", "ParticleEffect", "TweenPreset"}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(factory.Knows(type));
        // Make hands over a new component that the caller owns, here without an object to sit on.
        const std::unique_ptr<Component> made = factory.Make(type);
        ASSERT_NE(made, nullptr);
        // The name a component reports must be the one it is made by.
        EXPECT_EQ(made->Type(), type);
    }
    // An unknown name is no exception at this level: Knows is false and Make returns null. The
    // loader is what turns it into the message "unknown component type".
    EXPECT_FALSE(factory.Knows("GameManager"));
    EXPECT_EQ(factory.Make("GameManager"), nullptr);
}

}  // namespace
}  // namespace encore

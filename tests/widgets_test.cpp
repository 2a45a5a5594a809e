/*
 * Checks how a button press or a toggle change becomes calls on scene components. Each test builds
 * a small object tree in a SceneRig, gives one object a Probe that writes the calls it receives
 * into a Journal, and compares the entries with the expected ones. Actions are bound before
 * rig.Begin(), which itself makes the probe record Awake and Start, so the journal is emptied
 * before the steps that are measured.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/SceneRig.h"

namespace encore {
namespace {

using testing::AddComponent;
using testing::AddObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Journal;
using testing::Probe;
using testing::SceneRig;

// The name is passed on unchecked, so tests can also bind malformed calls such as "ProbeTick".
// Arguments keep their defaults until a test sets them.
ControlAction CallOf(std::string call)
{
    ControlAction action;
    action.call = std::move(call);
    return action;
}

TEST(Button, PressesCountOnlyOnActiveEnabledRaycastTargets)
{
    enum class Picture { None, Target, NotTarget };
    const struct {
        const char* name;
        bool parentActive;
        bool buttonEnabled;
        Picture image;
        bool runs;
    } cases[] = {
        {"plain", true, true, Picture::None, true},
        {"with image", true, true, Picture::Target, true},
        {"image not a raycast target", true, true, Picture::NotTarget, false},
        {"button disabled", true, false, Picture::Target, false},
        {"parent hidden", false, true, Picture::Target, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        SceneRig rig;
        // The probe hangs beside the window, not inside it, so in the hidden case an empty journal
        // is due to the button and not to an inactive probe.
        AddComponent<Probe>(AddObject(rig.root(), "Controller"), journal, "p");
        GameObject& window = AddObject(rig.root(), "Window");
        GameObject& object = AddObject(window, "Buy");
        Button& button = AddComponent<Button>(object);
        button.onClick = {CallOf("Probe.Tick")};
        button.enabled = c.buttonEnabled;
        // A button without an Image can still be pressed; once it has one, the image's
        // raycastTarget decides.
        if (c.image != Picture::None) AddComponent<Image>(object).raycastTarget = c.image == Picture::Target;
        // Only the parent is switched off. The button's own flag stays on, so the last case covers
        // state inherited from above.
        window.SetActive(c.parentActive);
        rig.Begin();
        journal.clear();

        EXPECT_EQ(button.Interactable(), c.runs);
        button.Press();
        if (c.runs)
            EXPECT_THAT(journal, ElementsAre("p Tick"));
        else
            EXPECT_TRUE(journal.empty());
    }
}

TEST(ControlAction, BoundCallsTakeTheArgumentTheOperationNeeds)
{
    Journal journal;
    SceneRig rig;
    AddComponent<Probe>(AddObject(rig.root(), "Controller"), journal, "p");
    GameObject& price = AddObject(rig.root(), "Price");
    AddComponent<Label>(price).text = "120";
    GameObject& music = AddObject(rig.root(), "Music");
    AddComponent<Toggle>(music).SetIsOn(false);
    GameObject& window = AddObject(rig.root(), "Window");
    window.SetActive(false);
    GameObject& main = AddObject(rig.root(), "Main");
    GameObject& object = AddObject(rig.root(), "Button");
    Button& button = AddComponent<Button>(object);

    ControlAction count = CallOf("Probe.Count");
    count.intArg = 3;
    // Both arguments are set, but Count takes the integer alone: the journal reads "p Count 3".
    count.textArg = "ignored";
    ControlAction say = CallOf("Probe.Say");
    say.textArg = "hello";
    ControlAction show = CallOf("Probe.Show");
    show.objectArg = &price;
    ControlAction flip = CallOf("Probe.Flip");
    flip.objectArg = &music;
    // This action and the next name no call and only switch an object on or off; the empty log at
    // the end shows that this is no bad binding.
    ControlAction open;
    open.show = &window;
    ControlAction close;
    close.hide = &main;
    button.onClick = {CallOf("Probe.Tick"), count, say, show, flip, open, close};
    rig.Begin();
    journal.clear();

    button.Press();

    EXPECT_THAT(journal, ElementsAre("p Tick", "p Count 3", "p Say hello", "p Show 120", "p Flip off"));
    EXPECT_TRUE(window.activeSelf());
    EXPECT_FALSE(main.activeSelf());
    EXPECT_TRUE(rig.log.lines().empty());
}

TEST(ControlAction, ABadBindingIsLoggedAndTheOtherActionsStillRun)
{
    Journal journal;
    SceneRig rig;
    AddComponent<Probe>(AddObject(rig.root(), "Controller"), journal, "p");
    GameObject& plain = AddObject(rig.root(), "Plain");
    GameObject& object = AddObject(rig.root(), "Button");
    Button& button = AddComponent<Button>(object);
    ControlAction noLabel = CallOf("Probe.Show");
    noLabel.objectArg = &plain;
    // One failure of each kind: unknown component, unknown operation, no dot in the name, an
    // object without a Label. The valid call stands last, so it runs only if none of the four ends
    // the list.
    button.onClick = {CallOf("Nobody.Tick"), CallOf("Probe.Missing"), CallOf("ProbeTick"), noLabel,
                      CallOf("Probe.Tock")};
    rig.Begin();
    journal.clear();

    button.Press();

    EXPECT_THAT(journal, ElementsAre("p Tock"));
    ASSERT_EQ(rig.log.lines().size(), 4u);
    EXPECT_THAT(rig.log.lines()[0], HasSubstr("Nobody.Tick"));
    EXPECT_THAT(rig.log.lines()[1], HasSubstr("Probe.Missing"));
    EXPECT_THAT(rig.log.lines()[2], HasSubstr("ProbeTick"));
    EXPECT_THAT(rig.log.lines()[3], HasSubstr("Probe.Show"));
}

// Sets the fields named in the scene, as the scene loader does.
class BoolSetter final : public FieldVisitor {
public:
    // Keeps a view of the name, so the text passed in must outlive the setter; a literal does.
    BoolSetter(std::string_view name, bool value) : name_(name), value_(value) {}
    void Int(std::string_view, int32_t&) override {}
    void Float(std::string_view, float&) override {}
    void Bool(std::string_view name, bool& value) override
    {
        if (name == name_) value = value_;
    }
    void Text(std::string_view, std::string&) override {}
    void Sprite(std::string_view, Picture&) override {}
    void Object(std::string_view, GameObject*&) override {}
    void Reference(std::string_view, ReferenceSlot&) override {}
    void List(std::string_view, ListSlot&) override {}
    void Record(std::string_view, RecordSlot&) override {}

private:
    std::string_view name_;
    bool value_;
};

TEST(Toggle, HandlersRunOnlyWhenTheStateChanges)
{
    Journal journal;
    SceneRig rig;
    AddComponent<Probe>(AddObject(rig.root(), "Controller"), journal, "p");
    GameObject& object = AddObject(rig.root(), "Sound");
    GameObject& check = AddObject(object, "Checkmark");
    Toggle& toggle = AddComponent<Toggle>(object);
    toggle.checkmark = &check;
    ControlAction flip = CallOf("Probe.Flip");
    // The handler is handed the toggle's own object, so "p Flip on" also shows that the new state
    // is set before handlers run.
    flip.objectArg = &object;
    toggle.onValueChanged = {flip};
    BoolSetter off("isOn", false);
    toggle.Reflect(off);  // the scene's state, bound without running handlers
    rig.Begin();

    EXPECT_THAT(journal, ElementsAre("p Awake", "p Start")) << "no handler ran";
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(check.activeSelf()) << "the checkmark shows the scene's state";

    // Starting from off, the steps cover a repeat and a change in both directions: only the second
    // and fourth may add an entry.
    const struct {
        bool set;
        std::vector<std::string> entries;
    } steps[] = {
        {false, {}},
        {true, {"p Flip on"}},
        {true, {}},
        {false, {"p Flip off"}},
    };
    for (const auto& step : steps) {
        journal.clear();
        toggle.SetIsOn(step.set);
        EXPECT_EQ(journal, step.entries);
        EXPECT_EQ(toggle.isOn(), step.set);
        EXPECT_EQ(check.activeSelf(), step.set);
    }
}

}  // namespace
}  // namespace encore

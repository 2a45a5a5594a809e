/*
 * Runs scenes through the engine and checks which calls components receive, in what order, and
 * when store writes are committed. Most tests build a tree under the rig's root or templates, call
 * Begin, then step with Frame and compare the journal that Probe components write with the exact
 * entries expected. Writer, Meddler and Switcher act from inside engine callbacks, so writes,
 * spawns, destructions and visibility changes land in the middle of a phase. The later tests cover
 * lookup by path or class, calls by operation name and the analytics clients.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/SceneRig.h"
#include "support/TempFolder.h"

namespace encore {
namespace {

using testing::AddComponent;
using testing::AddObject;
using testing::Badge;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Journal;
using testing::Linker;
using testing::Probe;
using testing::SceneRig;

// The journal without the every-frame entries, for tests about other calls.
Journal Calls(const Journal& journal)
{
    Journal calls;
    // The suffix includes the space before the word, so "a Update" is dropped while "a Tick"
    // stays, and the remaining entries keep their order.
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(calls),
                 [](const std::string& entry) { return !entry.ends_with(" Update"); });
    return calls;
}

// Writes to the store in the phase it is told to.
class Writer : public ComponentOf<Writer> {
public:
    static constexpr std::string_view kType = "Writer";
    // All flags start off, so a plain Writer leaves the store alone. A test can switch one on
    // between frames.
    bool inAwake = false, inUpdate = false, inQuit = false;
    void Awake() override { Write(inAwake, "awake"); }
    void Update() override { Write(inUpdate, "update"); }
    void OnApplicationQuit() override { Write(inQuit, "quit"); }

private:
    void Write(bool when, const char* key) const
    {
        // The flag is not cleared, so a Writer with inUpdate set writes again on each later
        // update.
        if (when) engine().store().SetInt(key, 1);
    }
};

// Destroys `victim` on its first update and spawns `prototype` on its first.
class Meddler : public ComponentOf<Meddler> {
public:
    static constexpr std::string_view kType = "Meddler";
    GameObject* victim = nullptr;
    const GameObject* prototype = nullptr;
    void Update() override
    {
        // The exchange empties the member before Destroy runs, so a later update cannot destroy
        // the same object again. This also holds when the victim is the object that carries this
        // component.
        if (victim != nullptr) engine().Destroy(*std::exchange(victim, nullptr));
        if (prototype != nullptr) engine().Spawn(*std::exchange(prototype, nullptr), {}, Quat::Identity());
    }
};

// Shows or hides its target on its first update.
class Switcher : public ComponentOf<Switcher> {
public:
    static constexpr std::string_view kType = "Switcher";
    GameObject* target = nullptr;
    bool show = true;
    // The constructor below would otherwise suppress the default one. A Switcher made this way has
    // no target and does nothing.
    Switcher() = default;
    Switcher(GameObject& object, bool shown) : target(&object), show(shown) {}
    void Update() override
    {
        // The target is forgotten once switched, so a test can later set the same object's
        // visibility by hand without this component undoing it on the next frame.
        if (target != nullptr) std::exchange(target, nullptr)->SetActive(show);
    }
};

TEST(EngineRun, EveryAwakeComesBeforeAnyStartThenTheWritesAreCommitted)
{
    // Probes add a "freed" entry when they are destroyed, so the journal is declared before the
    // rig: locals are destroyed in reverse order, and the journal outlives the scene.
    Journal journal;
    SceneRig rig;
    AddComponent<Probe>(AddObject(rig.root(), "A"), journal, "a");
    GameObject& hidden = AddObject(rig.root(), "Hidden");
    hidden.SetActive(false);
    AddComponent<Probe>(hidden, journal, "hidden");
    AddComponent<Probe>(AddObject(hidden, "Inner"), journal, "inner");
    GameObject& last = AddObject(rig.root(), "C");
    AddComponent<Probe>(last, journal, "c");
    AddComponent<Writer>(last).inAwake = true;

    rig.Begin();

    // Both phases go through the tree in scene order, parent before child, and reach inactive
    // objects too. Starting the run adds no OnEnable entry for the active ones.
    EXPECT_THAT(journal, ElementsAre("a Awake", "hidden Awake", "inner Awake", "c Awake", "a Start",
                                     "hidden Start", "inner Start", "c Start"));
    EXPECT_EQ(rig.engine.time(), 0);
    // The write made in c's Awake is saved by a single commit for the whole of Begin, with nothing
    // left pending for the first frame.
    EXPECT_EQ(rig.store.commits, 1);
    EXPECT_FALSE(rig.store.HasPendingWrites());
}

TEST(EngineRun, FramesCommitOnlyWhenSomethingWasWritten)
{
    SceneRig rig;
    Writer& writer = AddComponent<Writer>(AddObject(rig.root(), "W"));
    rig.Begin();
    EXPECT_EQ(rig.store.commits, 0);

    rig.Frame();
    EXPECT_EQ(rig.store.commits, 0);

    // The flag is set after one frame without writes, so the count going from 0 to 1 can only come
    // from this frame's write.
    writer.inUpdate = true;
    rig.Frame();
    EXPECT_EQ(rig.store.commits, 1);
    EXPECT_EQ(rig.store.GetInt("update", 0), 1);
}

TEST(EngineRun, UpdateReachesOnlyEnabledComponentsOfActiveObjects)
{
    Journal journal;
    SceneRig rig;
    AddComponent<Probe>(AddObject(rig.root(), "Live"), journal, "live");
    AddComponent<Probe>(AddObject(rig.root(), "Disabled"), journal, "disabled").enabled = false;
    GameObject& off = AddObject(rig.root(), "Off");
    off.SetActive(false);
    // This object is active itself; only its parent is off. It must still get no update, because
    // the whole chain of parents counts.
    AddComponent<Probe>(AddObject(off, "UnderOff"), journal, "underOff");
    rig.Begin();
    journal.clear();

    rig.Frame();
    EXPECT_THAT(journal, ElementsAre("live Update"));

    journal.clear();
    off.SetActive(true);
    rig.Frame();
    // Showing the parent enables the child, and OnEnable comes ahead of every update, even that of
    // Live, which is earlier in the scene. No Start appears, since Begin already started inactive
    // components.
    EXPECT_THAT(journal, ElementsAre("underOff OnEnable", "live Update", "underOff Update"));
}

TEST(EngineRun, ObjectsShownOrHiddenByAnUpdateFollowTheirPlaceInTheScene)
{
    // Shown before the switches in scene order: from the next frame; after
    // them: in this very frame. Hidden after them: not updated.
    Journal journal;
    SceneRig rig;
    GameObject& earlier = AddObject(rig.root(), "Earlier");
    AddComponent<Probe>(earlier, journal, "earlier");
    earlier.SetActive(false);
    GameObject& switches = AddObject(rig.root(), "Switches");
    GameObject& group = AddObject(rig.root(), "Group");
    group.SetActive(false);
    AddComponent<Probe>(AddObject(group, "Inside"), journal, "inside");
    GameObject& hidden = AddObject(rig.root(), "Hidden");
    AddComponent<Probe>(hidden, journal, "hidden");
    // All three switches sit on one object placed between Earlier and Group, so during its update
    // Earlier's turn has passed while Group and Hidden are still to come.
    AddComponent<Switcher>(switches, earlier, true);
    AddComponent<Switcher>(switches, group, true);
    AddComponent<Switcher>(switches, hidden, false);
    rig.Begin();
    journal.clear();

    rig.Frame();
    // Earlier gets OnEnable but has missed its turn, Inside is enabled and then updated, and
    // Hidden is switched off before its turn and leaves no entry.
    EXPECT_THAT(journal, ElementsAre("earlier OnEnable", "inside OnEnable", "inside Update"));
    journal.clear();
    rig.Frame();
    EXPECT_THAT(journal, ElementsAre("earlier Update", "inside Update"));
    journal.clear();
    // The switches have spent their targets in the first frame, so these two changes last through
    // the next one.
    hidden.SetActive(true);
    group.SetActive(false);
    rig.Frame();
    EXPECT_THAT(journal, ElementsAre("hidden OnEnable", "earlier Update", "hidden Update"));
}

TEST(EngineRun, QuitReachesEveryComponentThenCommits)
{
    Journal journal;
    SceneRig rig;
    AddComponent<Probe>(AddObject(rig.root(), "A"), journal, "a");
    GameObject& off = AddObject(rig.root(), "Off");
    off.SetActive(false);
    AddComponent<Probe>(off, journal, "off");
    AddComponent<Writer>(off).inQuit = true;
    rig.Begin();
    journal.clear();

    rig.engine.Quit();

    EXPECT_THAT(journal, ElementsAre("a Quit", "off Quit"));
    // Nothing was written during Begin, so the one commit belongs to Quit. It comes after the
    // components' calls, since it includes the write made in OnApplicationQuit on an inactive
    // object.
    EXPECT_EQ(rig.store.commits, 1);
    EXPECT_EQ(rig.store.GetInt("quit", 0), 1);
}

TEST(EngineScheduler, ScheduledCallsRunTheNamedOperationsInDueOrder)
{
    Journal journal;
    SceneRig rig;
    Probe& a = AddComponent<Probe>(AddObject(rig.root(), "A"), journal, "a");
    Probe& b = AddComponent<Probe>(AddObject(rig.root(), "B"), journal, "b");
    rig.Begin();
    journal.clear();

    Scheduler& scheduler = rig.engine.scheduler();
    scheduler.InvokeRepeating(a, "Tick", 1, 1);
    scheduler.Invoke(b, "Tock", 1.5);
    scheduler.Invoke(a, "Tock", 0.5);
    scheduler.Invoke(b, "Tick", 1);
    // Steps of 0.5 add up exactly in binary, so calls fall due right on a frame. Tock of a runs at
    // 0.5, both Ticks at 1 in the order they were scheduled, Tock of b at 1.5, and the repeating
    // Tick again at 2 and 3; the frame at 2.5 runs nothing.
    for (int i = 0; i < 6; ++i) rig.Frame(0.5);

    EXPECT_THAT(Calls(journal), ElementsAre("a Tock", "a Tick", "b Tick", "b Tock", "a Tick", "a Tick"));
}

TEST(EngineScheduler, ACallWithNoMatchingOperationIsLoggedAndSkipped)
{
    Journal journal;
    SceneRig rig;
    Probe& a = AddComponent<Probe>(AddObject(rig.root(), "A"), journal, "a");
    rig.Begin();
    journal.clear();

    rig.engine.scheduler().Invoke(a, "Missing", 0.1);
    rig.engine.scheduler().Invoke(a, "Count", 0.1);  // takes an argument
    // Scheduled after the two calls that fail, to show that a failure does not stop the rest of
    // the same frame's calls.
    rig.engine.scheduler().Invoke(a, "Tick", 0.1);
    rig.Frame(0.5);

    EXPECT_THAT(Calls(journal), ElementsAre("a Tick"));
    ASSERT_EQ(rig.log.lines().size(), 2u);
    // The log names the component's class and the operation, not the object that holds it.
    EXPECT_THAT(rig.log.lines()[0], HasSubstr("Probe.Missing"));
    EXPECT_THAT(rig.log.lines()[1], HasSubstr("Probe.Count"));
}

TEST(EngineSpawn, TheCopyRefersToItsOwnPartsAndKeepsOutsideReferences)
{
    Journal journal;
    SceneRig rig;
    GameObject& stage = AddObject(rig.root(), "Stage");
    Badge& stageBadge = AddComponent<Badge>(stage);

    GameObject& fan = AddObject(rig.templates(), "Fan");
    GameObject& hat = AddObject(fan, "Hat");
    Badge& hatBadge = AddComponent<Badge>(hat);
    Linker& links = AddComponent<Linker>(fan);
    links.target = &hat;
    links.badge = &hatBadge;
    // The list mixes the three kinds of reference: a part of the template, an object outside it
    // and the template's own root. In the copy they become the copied hat, the same stage and the
    // copy itself.
    links.marks = {&hat, &stage, &fan};
    // Each slot pairs an inside reference with an outside one, the opposite way round in the list
    // below, so object and component pointers must be remapped one by one, also inside nested
    // structures and vectors.
    links.slot = {&stage, &hatBadge};
    links.slots = {{&hat, &stageBadge}};
    AddComponent<Probe>(fan, journal, "fan");
    rig.Begin();

    GameObject& copy = rig.engine.Spawn(fan, {1, 2, 3}, Quat::FromEuler({0, 90, 0}));

    GameObject* const copyHat = copy.FindChild("Hat");
    ASSERT_NE(copyHat, nullptr);
    ASSERT_NE(copyHat, &hat);
    const Badge* const copyHatBadge = copyHat->GetComponent<Badge>();
    const Linker& copied = *copy.GetComponent<Linker>();
    EXPECT_EQ(copied.target, copyHat);
    EXPECT_EQ(copied.badge, copyHatBadge);
    EXPECT_THAT(copied.marks, ElementsAre(copyHat, &stage, &copy));
    EXPECT_EQ(copied.slot.where, &stage);
    EXPECT_EQ(copied.slot.text, copyHatBadge);
    ASSERT_EQ(copied.slots.size(), 1u);
    EXPECT_EQ(copied.slots[0].where, copyHat);
    EXPECT_EQ(copied.slots[0].text, &stageBadge);
    // The template itself is untouched.
    EXPECT_EQ(links.target, &hat);
    EXPECT_EQ(links.slot.text, &hatBadge);

    EXPECT_EQ(copy.parent(), &rig.root());
    // The copy keeps the template's name but hangs under the scene root, so a scene path finds it
    // and not the template.
    EXPECT_EQ(rig.engine.Find("/Fan"), &copy);
    EXPECT_EQ(copy.engine(), &rig.engine);
    EXPECT_EQ(copy.position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(copy.rotation(), Quat::FromEuler({0, 90, 0}));
}

TEST(EngineSpawn, TheCopyWakesAtOnceAndStartsWithTheNextFrame)
{
    Journal journal;
    SceneRig rig;
    GameObject& fan = AddObject(rig.templates(), "Fan");
    AddComponent<Probe>(fan, journal, "fan");
    rig.Begin();
    EXPECT_TRUE(journal.empty()) << "templates take no part in the run";

    rig.engine.Spawn(fan, {}, Quat::Identity());
    // Awake has run by the time Spawn returns, while Start waits for the next frame and comes just
    // before the first Update.
    EXPECT_THAT(journal, ElementsAre("fan Awake"));
    rig.Frame();
    EXPECT_THAT(journal, ElementsAre("fan Awake", "fan Start", "fan Update"));
}

TEST(EngineSpawn, ACopySpawnedDuringTheUpdatesWaitsForTheNextFrame)
{
    Journal journal;
    SceneRig rig;
    GameObject& fan = AddObject(rig.templates(), "Fan");
    AddComponent<Probe>(fan, journal, "kid");
    AddComponent<Meddler>(AddObject(rig.root(), "Spawner")).prototype = &fan;
    rig.Begin();

    rig.Frame();
    // Unlike an object shown in the middle of the updates, which may still be updated in that
    // frame, a spawned copy gets only its Awake.
    EXPECT_THAT(journal, ElementsAre("kid Awake"));
    rig.Frame();
    EXPECT_THAT(journal, ElementsAre("kid Awake", "kid Start", "kid Update"));
}

TEST(EngineDestroy, ADestroyedObjectLeavesAtOnceAndIsFreedAtTheEndOfTheFrame)
{
    Journal journal;
    SceneRig rig;
    GameObject& victim = AddObject(rig.root(), "Victim");
    Probe& doomed = AddComponent<Probe>(victim, journal, "victim");
    AddComponent<Probe>(AddObject(victim, "Child"), journal, "child");
    rig.Begin();
    // A call is left pending on the doomed component. No Tick may turn up in the journal after the
    // object is destroyed.
    rig.engine.scheduler().Invoke(doomed, "Tick", 0.05);
    journal.clear();

    rig.engine.Destroy(victim);
    EXPECT_EQ(rig.engine.Find("/Victim"), nullptr);
    // Both probes of the scene are in the destroyed tree, so finding none shows that the child
    // left along with its parent.
    EXPECT_EQ(rig.engine.FindController<Probe>(), nullptr);
    EXPECT_TRUE(journal.empty()) << "still allocated until the frame ends";

    // This frame frees the tree, after which the references victim and doomed dangle and must not
    // be used.
    rig.Frame();
    EXPECT_THAT(journal, ElementsAre("victim freed", "child freed"));
}

TEST(EngineDestroy, AnObjectDestroyedDuringTheUpdatesIsNotUpdated)
{
    Journal journal;
    SceneRig rig;
    GameObject& self = AddObject(rig.root(), "Self");
    // Added before the probe on the same object, so it acts first and the probe never gets its
    // update. On First the order is reversed, so that probe updates before Later is destroyed.
    AddComponent<Meddler>(self).victim = &self;  // destroys its own object
    AddComponent<Probe>(self, journal, "self");
    GameObject& first = AddObject(rig.root(), "First");
    AddComponent<Probe>(first, journal, "first");
    GameObject& later = AddObject(rig.root(), "Later");
    AddComponent<Probe>(later, journal, "later");
    AddComponent<Meddler>(first).victim = &later;
    rig.Begin();
    journal.clear();

    rig.Frame();
    // The objects are freed after the updates, in the order they were destroyed.
    EXPECT_THAT(journal, ElementsAre("first Update", "self freed", "later freed"));
    EXPECT_EQ(rig.root().childCount(), 1u);
}

TEST(EngineFind, PathsWalkChildNamesFromTheSceneOrTheTemplates)
{
    SceneRig rig;
    GameObject& canvas = AddObject(rig.root(), "Canvas");
    GameObject& shop = AddObject(canvas, "Shop");
    GameObject& fan = AddObject(rig.templates(), "Fan");
    GameObject& hat = AddObject(fan, "Hat");
    rig.Begin();

    // The first character picks the tree: a slash starts at the scene root, an at sign at the
    // templates. A path with neither finds nothing, and a name from one tree is not found through
    // the other.
    const struct {
        std::string_view path;
        const GameObject* found;
    } cases[] = {
        {"/Canvas/Shop", &shop},
        {"/Canvas", &canvas},
        {"@Fan/Hat", &hat},
        {"@Fan", &fan},
        {"/Canvas/Nope", nullptr},
        {"/Fan", nullptr},
        {"@Canvas", nullptr},
        {"Canvas/Shop", nullptr},
        {"", nullptr},
        // Every step is a name, as in the scene file.
        {"//Canvas", nullptr},
        {"/Canvas/", nullptr},
        {"/Canvas//Shop", nullptr},
        {"/", nullptr},
        {"@", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(rig.engine.Find(c.path), c.found) << c.path;
}

TEST(EngineCall, AnOperationRunsOnlyWithTheArgumentItTakes)
{
    Journal journal;
    SceneRig rig;
    GameObject& object = AddObject(rig.root(), "P");
    Probe& probe = AddComponent<Probe>(object, journal, "p");
    Label& label = AddComponent<Label>(object);
    label.text = "hello";
    Toggle& toggle = AddComponent<Toggle>(object);
    rig.Begin();

    // The argument's type must match exactly: the number 3 is not accepted as text or the text "3"
    // as a number, a null label is refused, and a label cannot stand in for a toggle.
    const struct {
        std::string_view operation;
        OperationArg arg;
        bool runs;
        std::string_view entry;
    } cases[] = {
        {"Tick", std::monostate{}, true, "p Tick"},
        {"Tick", int32_t{3}, false, ""},
        {"Count", int32_t{3}, true, "p Count 3"},
        {"Count", std::string("3"), false, ""},
        {"Say", std::string("hi"), true, "p Say hi"},
        {"Show", &label, true, "p Show hello"},
        {"Show", static_cast<Label*>(nullptr), false, ""},
        {"Flip", &toggle, true, "p Flip on"},
        {"Flip", &label, false, ""},
        {"Missing", std::monostate{}, false, ""},
    };
    for (const auto& c : cases) {
        journal.clear();
        // Call reports whether the operation ran, and a refused call must also leave the journal
        // empty.
        EXPECT_EQ(rig.engine.Call(probe, c.operation, c.arg), c.runs) << c.operation;
        if (c.runs)
            EXPECT_THAT(journal, ElementsAre(std::string(c.entry)));
        else
            EXPECT_TRUE(journal.empty()) << c.operation;
    }
}

TEST(EngineFindController, TheFirstOfItsClassInSceneOrder)
{
    Journal journal;
    SceneRig rig;
    GameObject& outer = AddObject(rig.root(), "Outer");
    // Deep is nested one level further down than Second but comes earlier when each branch is
    // walked to its end, so a search level by level would return the wrong probe.
    Probe& first = AddComponent<Probe>(AddObject(outer, "Deep"), journal, "first");
    AddComponent<Probe>(AddObject(rig.root(), "Second"), journal, "second");
    rig.Begin();

    EXPECT_EQ(rig.engine.FindController<Probe>(), &first);
    EXPECT_EQ(rig.engine.FindController("Probe"), &first);
    EXPECT_EQ(rig.engine.FindController("Nobody"), nullptr);
}

TEST(EngineAnalytics, TheAndroidClientWritesBesideTheSave)
{
    // Services holds plain pointers to these locals, so they are declared before the engine and
    // outlive it.
    const testing::TempFolder folder;
    MemoryStore store;
    EventLog events;
    Log log{events};
    Services services;
    services.store = &store;
    services.log = &log;
    services.events = &events;
    services.saveFolder = folder.path();
    const Engine engine(services);

    const auto client = engine.MakeAndroidAnalytics();
    client->Report("Level Start", {{"Current Level", int64_t{1}}});
    // The client is still alive when the file is read, so the event has to be on disk after the
    // flush and not only once the client is destroyed.
    client->Flush();
    std::ifstream file(folder.path() / "events.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    EXPECT_THAT(line, HasSubstr("\"Level Start\""));

    // Takes out whatever has been recorded so far, so that the single event counted below is the
    // one reported through the null client, which still records to the event log.
    events.Take();
    const auto stand_in = engine.MakeNullAnalytics();
    stand_in->Report("LevelUp", {});
    EXPECT_EQ(events.Take().size(), 1u);
}

}  // namespace
}  // namespace encore

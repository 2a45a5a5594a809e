#pragma once

// A scene built in code on an engine over in-memory services, with a probe
// component that writes every lifecycle call and operation into a journal.

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/Widgets.h"
#include "platform/save/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/services/Clock.h"
#include "platform/services/Services.h"
#include "tests/support/TestServices.h"

namespace encore {

// Readable vectors in failure messages.
inline void PrintTo(const Vec3& v, std::ostream* out)
{
    *out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace encore

namespace encore::testing {

using test::CountingStore;

using Journal = std::vector<std::string>;

// Writes "<tag> <call>" for every call it gets. Copies share the journal and
// keep the tag, so spawned copies can be told apart by setting a new one.
class Probe : public ComponentOf<Probe> {
public:
    static constexpr std::string_view kType = "Probe";
    Journal* journal = nullptr;
    std::string tag;

    Probe() = default;
    Probe(Journal& into, std::string name) : journal(&into), tag(std::move(name)) {}
    Probe(const Probe&) = default;
    ~Probe() override { Note("freed"); }

    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnApplicationQuit() override { Note("Quit"); }
    void OnEnable() override { Note("OnEnable"); }

    void DeclareOperations(OperationTable& table) override
    {
        table.Add("Tick", &Probe::Tick);
        table.Add("Tock", &Probe::Tock);
        table.Add("Count", &Probe::Count);
        table.Add("Say", &Probe::Say);
        table.Add("Show", &Probe::Show);
        table.Add("Flip", &Probe::Flip);
    }
    void Tick() { Note("Tick"); }
    void Tock() { Note("Tock"); }
    void Count(int32_t n) { Note("Count " + std::to_string(n)); }
    void Say(const std::string& text) { Note("Say " + text); }
    void Show(Label& label) { Note("Show " + label.text); }
    void Flip(Toggle& toggle) { Note(std::string("Flip ") + (toggle.isOn() ? "on" : "off")); }

    void Note(const std::string& what) const
    {
        if (journal != nullptr) journal->push_back(tag + " " + what);
    }
};

// A plain component for references to point at.
class Badge : public ComponentOf<Badge> {
public:
    static constexpr std::string_view kType = "Badge";
    std::string text;
    void Reflect(FieldVisitor& v) override { Visit(v, "text", text); }
};

// Holds references of every shape a controller may have, for the remapping
// of spawned copies.
class Linker : public ComponentOf<Linker> {
public:
    static constexpr std::string_view kType = "Linker";
    struct Slot {
        GameObject* where = nullptr;
        Badge* text = nullptr;
        void Reflect(FieldVisitor& v)
        {
            Visit(v, "where", where);
            Visit(v, "text", text);
        }
    };
    GameObject* target = nullptr;
    Badge* badge = nullptr;
    std::vector<GameObject*> marks;
    Slot slot;
    std::vector<Slot> slots;

    void Reflect(FieldVisitor& v) override
    {
        Visit(v, "target", target);
        Visit(v, "badge", badge);
        Visit(v, "marks", marks);
        Visit(v, "slot", slot);
        Visit(v, "slots", slots);
    }
};

inline GameObject& AddObject(GameObject& parent, std::string name)
{
    return parent.AddChild(std::make_unique<GameObject>(std::move(name)));
}

template <class T, class... Args>
T& AddComponent(GameObject& object, Args&&... args)
{
    return static_cast<T&>(object.AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

// The engine with its services. Build under `root` and `templates`, then
// Begin(); Frame() advances game time by one step.
class SceneRig : public test::TestServices {
public:
    SceneRig() : TestServices(7) {}
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;

    GameObject& root() { return root_ ? *root_ : engine.root(); }
    GameObject& templates() { return templates_ ? *templates_ : *engine.templates(); }

    // Loads what was built and runs the creation and before-first-frame phases.
    void Begin()
    {
        engine.Load(Scene{std::move(root_), std::move(templates_)});
        root_ = nullptr;
        templates_ = nullptr;
        engine.Begin();
    }
    void Frame(double deltaTime = 0.1, bool pointerDown = false)
    {
        time_ += deltaTime;
        engine.Frame(time_, deltaTime, pointerDown);
    }
    double time() const { return time_; }

    Engine engine{ForEngine()};

private:
    std::unique_ptr<GameObject> root_ = std::make_unique<GameObject>("");
    std::unique_ptr<GameObject> templates_ = std::make_unique<GameObject>("");
    double time_ = 0;
};

}  // namespace encore::testing

#pragma once

// An engine over in-memory services, for tests of components that need one
// (presets, animators, effects): build a scene tree, start it, run frames.

#include <memory>
#include <utility>

#include "platform/save/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/services/Clock.h"
#include "platform/services/Services.h"
#include "tests/support/TestServices.h"

namespace encore::test {

class TestEngine : public TestServices {
public:
    static constexpr double kFrame = 1.0 / 60;

    TestEngine() : TestServices(1) {}
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    // Loads the tree as the scene and runs the creation and
    // before-first-frame phases.
    void Start(std::unique_ptr<GameObject> root, std::unique_ptr<GameObject> templates = nullptr)
    {
        Scene scene;
        scene.root = std::move(root);
        scene.templates = templates ? std::move(templates) : std::make_unique<GameObject>("templates");
        engine.Load(std::move(scene));
        engine.Begin();
    }

    // Runs `count` frames of `deltaTime` seconds each.
    void Frames(int count, double deltaTime = kFrame)
    {
        for (int i = 0; i < count; ++i) {
            time_ += deltaTime;
            engine.Frame(time_, deltaTime, false);
        }
    }

    GameObject& root() const { return engine.root(); }

    Engine engine{ForEngine()};

private:
    double time_ = 0;
};

// Adds a child named `name` under `parent` and returns it.
inline GameObject& AddObject(GameObject& parent, std::string name)
{
    return parent.AddChild(std::make_unique<GameObject>(std::move(name)));
}

// Adds a component of type T to the object and returns it.
template <class T>
T& Add(GameObject& object)
{
    return static_cast<T&>(object.AddComponent(std::make_unique<T>()));
}

}  // namespace encore::test

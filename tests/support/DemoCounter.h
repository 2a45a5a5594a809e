#pragma once

// A tiny controller that shows the driver and the front-ends at work without
// the game: it counts seconds into the save and shows the count on a label.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/load/SceneLoader.h"
#include "platform/scene/Component.h"

namespace encore {

class Button;
class Image;

class DemoCounter : public ComponentOf<DemoCounter> {
public:
    static constexpr std::string_view kType = "DemoCounter";

    struct Board {
        Label* countLabel = nullptr;
        Label* noteLabel = nullptr;
        Toggle* toggle = nullptr;
        void Reflect(FieldVisitor& v);
    };

    int32_t step = 1;                    // added every second
    std::string countKey = "DemoCount";  // the saved integer it adds to
    Board board;
    std::vector<Button*> buttons;
    Image* badge = nullptr;

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Update only counts presses, and a skipped frame has none.
    int64_t QuietFrames(double, int64_t limit) const override { return limit; }
    void OnApplicationQuit() override;

    // Repeating call, every second.
    void Tick();
    // Bound controls.
    void Add(int32_t amount);
    void Rename(const std::string& name);
    void ShowIn(Label& label);
    void Stamp();
    void Roll();

private:
    void ShowCount();
};

// The game's component types and the demo counter, for the tests' scenes.
const ComponentFactory& DemoFactory();

}  // namespace encore

#pragma once

// Plays a loaded scene the way a careless player would, for the scene fuzz
// target and the tests of scenes with parts left out: a few seconds with
// taps, every operation the scene's controls are bound to (whatever the
// control's state), every toggle both ways, more seconds, and the quit step.

#include <vector>

#include "platform/draw/Widgets.h"
#include "tests/support/GameFixture.h"

namespace encore::testing {

// The actions of every button of the live scene, copied: running one may
// destroy the button that holds it.
inline std::vector<ControlAction> BoundActions(const Engine& engine)
{
    std::vector<ControlAction> actions;
    for (const Component* const component : engine.components())
        if (const auto* const button = dynamic_cast<const Button*>(component))
            actions.insert(actions.end(), button->onClick.begin(), button->onClick.end());
    return actions;
}

inline std::vector<Toggle*> Toggles(const Engine& engine)
{
    std::vector<Toggle*> toggles;
    for (Component* const component : engine.components())
        if (auto* const toggle = dynamic_cast<Toggle*>(component)) toggles.push_back(toggle);
    return toggles;
}

inline void PlayThrough(GameFixture& game, int seconds = 3)
{
    game.Begin();
    for (int second = 0; second < seconds; ++second) {
        game.Tap();
        game.Frames(GameFixture::kFps);
    }
    for (const ControlAction& action : BoundActions(game.engine())) {
        action.Run(game.engine());
        game.Frames(1);
    }
    for (const bool on : {false, true}) {
        // Looked up again: the actions above may have destroyed some.
        for (Toggle* const toggle : Toggles(game.engine())) toggle->SetIsOn(on);
        game.Frames(1);
    }
    for (int second = 0; second < seconds; ++second) {
        game.Tap();
        game.Frames(GameFixture::kFps);
    }
    game.Quit();
}

}  // namespace encore::testing

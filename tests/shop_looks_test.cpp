// The income tick passes over a shop whose look would change nothing (the
// coins still between the same prices, no purchase, no level or outside
// edit): the game must go exactly as when every tick looks at every shop.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/draw/Widgets.h"
#include "tests/support/GameFixture.h"

namespace encore {
namespace {

using testing::GameFixture;

// Everything a player or a tester could read of the scene: every object's
// state, every label, image and toggle.
void Describe(const GameObject& object, std::string& into)
{
    into += object.name();
    into += object.activeSelf() ? "+" : "-";
    for (const auto& component : object.components()) {
        if (const auto* label = dynamic_cast<const Label*>(component.get())) into += "[" + label->text + "]";
        if (const auto* image = dynamic_cast<const Image*>(component.get()))
            into += "{" + image->sprite.name + (image->enabled ? ",on" : ",off") +
                    (image->raycastTarget ? ",hit," : ",pass,") + std::to_string(image->fill) + "}";
        if (const auto* toggle = dynamic_cast<const Toggle*>(component.get()))
            into += toggle->isOn() ? "<on>" : "<off>";
    }
    into += "(";
    for (const auto& child : object.children()) Describe(*child, into);
    into += ")";
}

std::string Saved(const MemoryStore& store)
{
    std::string text;
    for (const auto& [key, value] : store.Entries()) {
        text += key + "=";
        text += std::holds_alternative<int32_t>(value) ? std::to_string(std::get<int32_t>(value))
                                                       : std::get<std::string>(value);
        text += ";";
    }
    return text;
}

// One step of a player's session, the same for both games.
struct Step {
    enum Kind { Play, Press, Coins, Key } kind;
    double seconds = 0;
    std::string path;   // or the saved key
    int32_t coins = 0;  // or the key's value
};

// Long stretches of income that carry the coins across shop prices by
// themselves, with purchases, level-ups, venue moves and balances set just
// under a price in between.
std::vector<Step> Session(uint32_t seed)
{
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    const std::vector<int32_t> prices = {250,   300,   400,   800,   900,   1300,   1500,   1800,
                                         2000,  2300,  3000,  3500,  5000,  5900,   6000,   7000,
                                         12000, 15000, 25000, 40000, 60000, 150000, 400000, 1000000};
    struct Shop {
        std::string opener, window;
        int rows;
    };
    const Shop shops[] = {{"/Canvas/BandButton", "/Canvas/BandShop", 5},
                          {"/Canvas/GearButton", "/Canvas/GearShop", 5},
                          {"/Canvas/DecorButton", "/Canvas/DecorShop1", 6}};
    const std::vector<std::string> presses = {
        "/Canvas/HudTop/LevelUp",
        "/Canvas/PopupRing",
        "/Canvas/SponsorWindow/Panel/Collect",
        "/Canvas/DonationWindow/Panel/Collect",
        "/Canvas/VenueButton",
        "/Canvas/VenueWindow/Panel/Venue1/Go",
        "/Canvas/VenueWindow/Panel/Venue2/Go",
        "/Canvas/VenueWindow/Panel/Close",
    };
    std::vector<Step> steps = {{Step::Play, 1, "", 0},
                               {Step::Press, 0, "/Canvas/BandNamePanel/Panel/Confirm", 0}};
    const auto play = [&](int from, int to) {
        steps.push_back({Step::Play, std::uniform_int_distribution<int>(from, to)(random) / 2.0, "", 0});
    };
    for (int i = 0; i < 120; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        if (kind < 2) {
            play(1, 40);
        } else if (kind < 5) {
            // Just under a price, then the income carries the coins over it.
            const int32_t price = prices[std::uniform_int_distribution<size_t>(0, prices.size() - 1)(random)];
            steps.push_back(
                {Step::Coins, 0, "", price - std::uniform_int_distribution<int32_t>(1, 40)(random)});
            play(2, 16);
        } else if (kind < 6) {
            // A shop's record written from outside, as the driver's pref set does.
            const std::string item = pick({"Rex Riff", "Bo Lowe", "Bass Guitar", "Drum Kit", "Lava Lamp"});
            steps.push_back({Step::Key, 0, item + pick({"LevelNumberModel", "IsModelBuyed"}),
                             std::uniform_int_distribution<int32_t>(0, 3)(random)});
            play(1, 6);
        } else if (kind < 8) {
            const auto& [opener, window, rows] = shops[std::uniform_int_distribution<size_t>(0, 2)(random)];
            const std::string row = std::to_string(std::uniform_int_distribution<int>(1, rows)(random));
            steps.push_back({Step::Press, 0, opener, 0});
            steps.push_back(
                {Step::Press, 0, window + "/Panel/Rows/Row" + row + pick({"/Buy", "/Upgrade"}), 0});
            steps.push_back({Step::Press, 0,
                             pick({"/Canvas/BandCongrats/Panel/Confirm", "/Canvas/GearCongrats/Panel/Confirm",
                                   window + "/Panel/Close"}),
                             0});
            steps.push_back({Step::Press, 0, window + "/Panel/Close", 0});
            play(1, 6);
        } else {
            steps.push_back({Step::Press, 0, pick(presses), 0});
            play(1, 4);
        }
    }
    return steps;
}

struct Played {
    std::vector<std::string> states;  // after each step
};

Played Play(const std::vector<Step>& steps, bool lookEveryTick)
{
    GameFixture game;
    game.store.SetInt("CurrentLevel", 5);  // every member on offer
    game.Launch(ENCORE_SOURCE_ASSETS "/scene.json");
    Played played;
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Play:
                for (int64_t f = 0; f < static_cast<int64_t>(step.seconds * GameFixture::kFps); ++f) {
                    // An edit from outside before every frame: no look is passed over.
                    if (lookEveryTick) game.engine().NoteOutsideEdit();
                    game.Frames(1);
                }
                break;
            case Step::Press:
                if (GameObject* const object = game.engine().Find(step.path))
                    if (Button* const button = object->GetComponent<Button>()) button->Press();
                break;
            case Step::Coins:
                game.store.SetInt("TotalCoins", step.coins);
                break;
            case Step::Key:
                if (step.path.ends_with("IsModelBuyed")) {
                    game.store.SetString(step.path, step.coins % 2 == 0 ? "No" : "Yes");
                } else {
                    game.store.SetInt(step.path, step.coins);
                }
                break;
        }
        std::string state = Saved(game.store);
        Describe(game.engine().root(), state);
        for (const std::string& event : game.events.Take()) state += event;
        played.states.push_back(std::move(state));
    }
    return played;
}

TEST(ShopLooks, PassedOverTheGameGoesAsWhenEveryTickLooks)
{
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const std::vector<Step> steps = Session(seed);
        const Played expected = Play(steps, true);
        const Played actual = Play(steps, false);
        ASSERT_EQ(actual.states.size(), expected.states.size());
        for (size_t i = 0; i < expected.states.size(); ++i)
            ASSERT_EQ(actual.states[i], expected.states[i]) << "after step " << i + 1;
    }
}

}  // namespace
}  // namespace encore

// The default scene as assistive technology and the keyboard reach it: every
// screen's controls named, with their roles and states, inside the window on
// top; the focus going into a window and back; what is announced; and the
// first minutes played in the window with the keyboard alone.

#include "platform/draw/Accessibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/draw/PointerControls.h"
#include "platform/draw/SceneLayout.h"
#include "platform/draw/Widgets.h"
#include "platform/sdl/SdlInput.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SdlTestKit.h"

namespace encore {
namespace {

using testing::GameFixture;

const std::filesystem::path kScene = std::filesystem::path(ENCORE_SOURCE_ASSETS) / "scene.json";

AccessibleScreen Screen(const GameFixture& game)
{
    return DescribeScreen(LayOut(game.engine().root()));
}

const AccessibleItem* Named(const AccessibleScreen& screen, const std::string& name)
{
    for (const AccessibleItem& item : screen.items)
        if (item.name == name) return &item;
    return nullptr;
}

std::vector<std::string> Names(const AccessibleScreen& screen)
{
    std::vector<std::string> names;
    for (const AccessibleItem& item : screen.items)
        if (item.focusable()) names.push_back(item.name);
    return names;
}

// A game past its naming, with coins to spend.
void NameAndFund(GameFixture& game)
{
    game.Launch(kScene);
    game.Press("/Canvas/BandNamePanel/Panel/Confirm");
    game.store.SetInt("TotalCoins", 50000);
    game.Run(0.5);
}

TEST(Accessibility, TheNamePanelIsADialogWithItsFieldAndButton)
{
    GameFixture game;
    game.Launch(kScene);
    game.Run(0.1);
    const AccessibleScreen screen = Screen(game);
    EXPECT_EQ(screen.dialog, &game.Object("/Canvas/BandNamePanel"));
    EXPECT_EQ(screen.dialogName, "Name Your Band");
    ASSERT_EQ(Names(screen), (std::vector<std::string>{"Band name", "Let's rock!"}));
    const AccessibleItem& field = *Named(screen, "Band name");
    EXPECT_EQ(field.role, AccessRole::TextField);
    EXPECT_EQ(field.value, "DORE STAR");
    // Nothing of the main screen under it is reachable.
    EXPECT_EQ(Named(screen, "Settings"), nullptr);
}

TEST(Accessibility, EveryScreenNamesEachControlItShows)
{
    GameFixture game;
    NameAndFund(game);
    const AccessibleScreen main = Screen(game);
    EXPECT_EQ(main.dialog, nullptr);
    ASSERT_FALSE(main.items.empty());
    EXPECT_EQ(main.items.front().role, AccessRole::Stage);
    for (const char* name : {"Settings", "Band info", "Your rank", "Band", "Gear", "Stage", "Venues"})
        EXPECT_NE(Named(main, name), nullptr) << name;
    const AccessibleItem* coins = Named(main, "Coins");
    ASSERT_NE(coins, nullptr);
    EXPECT_TRUE(coins->total);
    EXPECT_EQ(coins->role, AccessRole::Text);

    struct Window {
        const char* opener;
        const char* window;
        const char* title;
        const char* control;  // one the window must show, by name
    };
    const Window windows[] = {
        {"/Canvas/BandButton", "/Canvas/BandShop", "Band Members", "Upgrade Luna Vox for"},
        {"/Canvas/GearButton", "/Canvas/GearShop", "Instruments", "Buy Microphone for 250 coins"},
        {"/Canvas/DecorButton", "/Canvas/DecorShop1", "Garage Decor", "Buy Patchwork Rug for 300 coins"},
        {"/Canvas/InfoButton", "/Canvas/InfoWindow", "Band Info", "Close"},
        {"/Canvas/RankButton", "/Canvas/RankWindow", "Your Rank", "Close"},
        {"/Canvas/VenueButton", "/Canvas/VenueWindow", "Venues", "Close"},
        {"/Canvas/HudTop/SettingsButton", "/Canvas/SettingsWindow", "Settings", "Music"},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.window);
        game.Press(w.opener);
        game.Run(0.6);
        const AccessibleScreen screen = Screen(game);
        EXPECT_EQ(screen.dialog, &game.Object(w.window));
        EXPECT_EQ(screen.dialogName, w.title);
        bool found = false;
        for (const AccessibleItem& item : screen.items) {
            if (!item.focusable()) continue;
            EXPECT_FALSE(item.name.empty()) << item.object->Path();
            EXPECT_TRUE(item.object->activeInHierarchy());
            if (item.name.rfind(w.control, 0) == 0) found = true;
        }
        EXPECT_TRUE(found) << w.control;
        game.Press(std::string(w.window) + "/Panel/Close");
        game.Run(0.1);
    }
}

TEST(Accessibility, SwitchesAndGreyedButtonsSayTheirState)
{
    GameFixture game;
    NameAndFund(game);
    game.Press("/Canvas/HudTop/SettingsButton");
    game.Run(0.6);
    const AccessibleScreen settings = Screen(game);
    const AccessibleItem* music = Named(settings, "Music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->role, AccessRole::Switch);
    EXPECT_TRUE(music->on);
    game.Widget<Toggle>("/Canvas/SettingsWindow/Panel/MusicToggle").SetIsOn(false);
    const AccessibleScreen switchedOff = Screen(game);
    ASSERT_NE(Named(switchedOff, "Music"), nullptr);
    EXPECT_FALSE(Named(switchedOff, "Music")->on);
    game.Press("/Canvas/SettingsWindow/Panel/Close");

    // A member the band cannot hire yet: its row's button shows, greyed out.
    game.store.SetInt("TotalCoins", 0);
    game.Press("/Canvas/BandButton");
    game.Run(0.6);
    bool greyed = false;
    for (const AccessibleItem& item : Screen(game).items)
        if (item.role == AccessRole::Button && !item.enabled) greyed = true;
    EXPECT_TRUE(greyed);
}

TEST(Accessibility, FocusGoesIntoAWindowAndBackToItsOpener)
{
    GameFixture game;
    NameAndFund(game);
    KeyboardFocus focus;
    AccessibleScreen screen = Screen(game);
    focus.Follow(screen);
    focus.Set(screen, screen.IndexOf(&game.Object("/Canvas/InfoButton")));

    game.Press("/Canvas/InfoButton");
    game.Run(0.6);
    screen = Screen(game);
    EXPECT_TRUE(focus.Follow(screen));
    EXPECT_EQ(focus.object(), &game.Object("/Canvas/InfoWindow/Panel/Close"));
    // Tab stays inside the window: its one control, round and round.
    focus.Move(screen, false);
    EXPECT_EQ(focus.object(), &game.Object("/Canvas/InfoWindow/Panel/Close"));

    game.Press("/Canvas/InfoWindow/Panel/Close");
    game.Run(0.1);
    screen = Screen(game);
    EXPECT_TRUE(focus.Follow(screen));
    EXPECT_EQ(focus.object(), &game.Object("/Canvas/InfoButton"));
    // Shift+Tab from the first item goes round to the last.
    focus.Set(screen, 0);
    EXPECT_TRUE(focus.stage());
    focus.Move(screen, true);
    int last = -1;
    for (size_t i = 0; i < screen.items.size(); ++i)
        if (screen.items[i].focusable()) last = static_cast<int>(i);
    EXPECT_EQ(focus.Index(screen), last);
}

TEST(Accessibility, ALevelUpAndARewardAreAnnounced)
{
    GameFixture game;
    NameAndFund(game);
    Announcements announcements;
    EXPECT_TRUE(announcements.Take(LayOut(game.engine().root())).empty());  // the first look says nothing
    game.Object("/Canvas/BundleCoins").SetActive(true);
    game.Widget<Label>("/Canvas/HudTop/Level").text = "Level: 2";
    const std::vector<std::string> said = announcements.Take(LayOut(game.engine().root()));
    EXPECT_EQ(said, (std::vector<std::string>{"Level: 2", "Reward collected"}));
    EXPECT_TRUE(announcements.Take(LayOut(game.engine().root())).empty());
}

// A press from the keyboard or the page's element is a tap on the control:
// the same operations, saved values and events, the tap award included.
// (One game at a time: the game manager is the process's one instance.)
TEST(Accessibility, APressIsATapOnTheControl)
{
    struct Outcome {
        std::vector<nlohmann::json> events;
        SaveEntries saved;
        std::vector<std::string> screen;
    };
    const auto play = [](const std::string& path, bool tap) {
        GameFixture game;
        NameAndFund(game);
        game.TakeEvents();
        PointerControls controls(game.engine().root());
        if (tap) {
            for (const Placement& placement : LayOut(game.engine().root()).ui) {
                if (placement.object->Path() != path) continue;
                controls.Press(placement.rect.centerX(), placement.rect.centerY());
                controls.Release(placement.rect.centerX(), placement.rect.centerY());
            }
        } else {
            controls.Activate(game.Object(path));
            controls.TapStage();
        }
        EXPECT_TRUE(controls.pointerDown());
        game.Tap();
        game.Run(1);
        return Outcome{game.TakeEvents(), game.store.Entries(), Names(Screen(game))};
    };
    for (const char* path : {"/Canvas/HudTop/SettingsButton", "/Canvas/GearButton", "/Canvas/InfoButton"}) {
        SCOPED_TRACE(path);
        const Outcome tapped = play(path, true);
        const Outcome pressed = play(path, false);
        EXPECT_EQ(pressed.events, tapped.events);
        EXPECT_EQ(pressed.saved, tapped.saved);
        EXPECT_EQ(pressed.screen, tapped.screen);
        EXPECT_EQ(std::count(tapped.screen.begin(), tapped.screen.end(), "Close"), 1) << "a window opened";
    }
}

// The window's keyboard: SDL's key events on the pointer controls.
struct Keyboard {
    GameFixture& game;
    PointerInput input{game.engine().root()};
    PointerInput::View view;

    explicit Keyboard(GameFixture& g) : game(g)
    {
        testing::StartSdlForTests();
        view.viewport.scale = 0.5f;
        view.outputWidth = 360;
        view.outputHeight = 640;
        Look();
    }
    void Look() { input.Describe(LayOut(game.engine().root())); }
    void Key(SDL_Keycode key, Uint16 mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        input.Handle(event, view);
    }
    void Type(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        input.Handle(event, view);
    }
    // One frame with what the keys did, then the screen looked at again.
    void Frame()
    {
        game.engine().Frame(game.time(), 1.0 / GameFixture::kFps, input.pointerDown());
        input.BeginFrame();
        Look();
    }
    void Run(double seconds)
    {
        Frame();
        game.Run(seconds);
        Look();
    }
    // Tab until the focus is on the control of that name (at most a round).
    void TabTo(const std::string& name)
    {
        for (int i = 0; i < 80; ++i) {
            Key(SDLK_TAB);
            const AccessibleScreen screen = DescribeScreen(LayOut(game.engine().root()));
            const int at = screen.IndexOf(FocusedObject());
            if (at >= 0 && screen.items[static_cast<size_t>(at)].name == name) return;
        }
        FAIL() << "no control named " << name;
    }
    // Tab to the control, press it with Enter, and play on for `seconds`.
    void Press(const std::string& name, double seconds)
    {
        TabTo(name);
        Key(SDLK_RETURN);
        Run(seconds);
    }
    const GameObject* FocusedObject() const { return input.focused(); }
};

TEST(Accessibility, TheWindowPlaysTheFirstMinutesWithTheKeyboard)
{
    GameFixture game;
    game.Launch(kScene);
    game.Run(0.1);
    Keyboard keys(game);

    // The name field has the focus and its text selected: typing replaces it.
    keys.Type("The Keys");
    EXPECT_EQ(game.Text("/Canvas/BandNamePanel/Panel/NameField"), "The Keys");
    keys.Key(SDLK_a, KMOD_CTRL);
    keys.Type("Tab Band");
    keys.Key(SDLK_RETURN);
    keys.Press("Let's rock!", 0.5);
    EXPECT_FALSE(game.Shown("/Canvas/BandNamePanel"));
    EXPECT_EQ(game.store.GetString("BandName", ""), "Tab Band");

    // Space on the stage taps for coins.
    const int32_t before = game.store.GetInt("TotalCoins", 0);
    keys.Key(SDLK_TAB);  // the stage, first on the main screen
    keys.Key(SDLK_SPACE);
    keys.Run(1.0);
    EXPECT_GT(game.store.GetInt("TotalCoins", 0), before);

    // A setting, switched from the keyboard.
    game.store.SetInt("TotalCoins", 50000);
    keys.Press("Settings", 0.6);
    EXPECT_TRUE(game.Shown("/Canvas/SettingsWindow"));
    keys.TabTo("Sound");
    keys.Key(SDLK_SPACE);
    keys.Frame();
    EXPECT_FALSE(game.Widget<Toggle>("/Canvas/SettingsWindow/Panel/SoundToggle").isOn());
    keys.Key(SDLK_ESCAPE);
    keys.Run(0.2);
    EXPECT_FALSE(game.Shown("/Canvas/SettingsWindow"));

    // A purchase in a shop.
    keys.Press("Gear", 0.6);
    keys.Press("Buy Microphone for 250 coins", 0.6);
    EXPECT_LT(game.store.GetInt("TotalCoins", 0), 50000);
    keys.Key(SDLK_ESCAPE);
    keys.Run(0.2);

    // The first offer, a fan's question, comes by itself: answered right.
    keys.Run(40);
    ASSERT_TRUE(game.Shown("/Canvas/QuizWindow"));
    const std::string question = game.Text("/Canvas/QuizWindow/Panel/Question");
    EXPECT_EQ(question, "How many strings does a standard guitar have?");
    keys.Press("Six", 0.6);
    ASSERT_TRUE(game.Shown("/Canvas/PrizeWindow"));
    const int32_t unpaid = game.store.GetInt("TotalCoins", 0);
    keys.Press("Collect", 2);
    EXPECT_GT(game.store.GetInt("TotalCoins", 0), unpaid);
    EXPECT_FALSE(game.Shown("/Canvas/PrizeWindow"));

    // A band member, at the level that unlocks him, and the window that
    // greets him.
    game.store.SetInt("CurrentLevel", 1);
    game.store.SetInt("TotalCoins", 50000);
    keys.Press("Band", 0.6);
    keys.Press("Buy Rex Riff for 1500 coins", 0.6);
    ASSERT_TRUE(game.Shown("/Canvas/BandCongrats"));
    keys.Press("Rock on!", 0.6);
    EXPECT_EQ(game.store.GetString("Rex RiffIsModelBuyed", ""), "Yes");
    EXPECT_FALSE(game.Shown("/Canvas/BandCongrats"));
    keys.Key(SDLK_ESCAPE);
    keys.Run(0.2);
    EXPECT_FALSE(game.Shown("/Canvas/BandShop"));

    // An offer's ring: taken, then collected. Questions that come first
    // are closed with Escape.
    for (int second = 0; second < 200 && !game.Shown("/Canvas/PopupRing"); ++second) {
        if (game.Shown("/Canvas/QuizWindow")) keys.Key(SDLK_ESCAPE);
        keys.Run(1);
    }
    ASSERT_TRUE(game.Shown("/Canvas/PopupRing"));
    keys.Press("Take the offer", 0.6);
    ASSERT_TRUE(game.Shown("/Canvas/SponsorWindow"));
    const int32_t offered = game.store.GetInt("TotalCoins", 0);
    keys.Press("Collect", 2);
    EXPECT_GT(game.store.GetInt("TotalCoins", 0), offered);
    EXPECT_FALSE(game.Shown("/Canvas/SponsorWindow"));
}

}  // namespace
}  // namespace encore

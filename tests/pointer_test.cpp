// The pointer and keyboard on the desktop: presses anywhere count for the
// tap award, clicks reach the topmost control, panels swallow clicks, a
// focused text input takes typing, and Escape presses the top window's close
// control.

#include <gtest/gtest.h>

#include <optional>

#include "platform/draw/Widgets.h"
#include "platform/sdl/SdlInput.h"
#include "support/GameFixture.h"
#include "support/SceneRig.h"
#include "support/SdlTestKit.h"

namespace encore {
namespace {

using testing::AddComponent;
using testing::AddObject;

// The position is the offset of the box's centre from its parent's centre, in canvas units. At
// half scale a box at x = -200 on the canvas has its centre at window x = 180 - 100 = 80. Boxes
// added later to the same parent lie above earlier ones, so the order of calls decides which one
// takes a click.
GameObject& Box(GameObject& parent, std::string name, Vec3 position, float w, float h)
{
    GameObject& object = AddObject(parent, std::move(name));
    object.SetLocalPosition(position);
    object.width = w;
    object.height = h;
    return object;
}

// A button that shows `marker` when clicked.
Button& ShowingButton(GameObject& object, GameObject& marker)
{
    // The action keeps a plain pointer to `marker`, so the marker has to live as long as the
    // button. A test must also start with it hidden, or a click would leave no trace.
    Button& button = AddComponent<Button>(object);
    ControlAction action;
    action.show = &marker;
    button.onClick.push_back(action);
    return button;
}

// The canvas is 720 x 1280 and the window shows it at half size, so a
// window point (x, y) is canvas point (2x, 2y); the canvas centre is (180, 320).
struct Screen {
    // The rig has to stay the first member, because the canvas and the marker are created from its
    // root while the members are being initialised, in the order they are declared.
    testing::SceneRig rig;
    GameObject& canvas = MakeCanvas(rig.root());
    GameObject& clicked = AddObject(rig.root(), "Clicked");
    // This stays empty until Begin, because the pointer is made from the root of the engine's
    // scene. Sending an event before that would use an empty optional.
    std::optional<PointerInput> input;
    PointerInput::View view;

    Screen()
    {
        testing::StartSdlForTests();
        clicked.SetActive(false);
        // These three values must agree with the canvas: 720 x 1280 at a scale of 0.5 fills 360 x
        // 640. Mouse events carry window pixels, while a finger's fractions need the output size
        // as well.
        view.viewport.scale = 0.5f;
        view.outputWidth = 360;
        view.outputHeight = 640;
    }
    // Loads the scene built so far; the pointer then works on the live scene.
    void Begin()
    {
        rig.Begin();
        input.emplace(rig.engine.root());
    }
    // This is static because it runs while the members are still being initialised, so it may use
    // nothing but its argument.
    static GameObject& MakeCanvas(GameObject& root)
    {
        GameObject& canvas = AddObject(root, "Canvas");
        canvas.width = 720;
        canvas.height = 1280;
        return canvas;
    }

    void Send(const SDL_Event& event) { input->Handle(event, view); }
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
    {
        // Zeroing the event leaves `which` at 0, an ordinary mouse, so it is not taken for one of
        // the events SDL makes from a touch.
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        Send(event);
    }
    // A finger at a fraction of the window's width and height.
    void Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1)
    {
        // The touch id of 1 marks a real touch device, unlike SDL_MOUSE_TOUCHID. The fractions 0.5
        // and 0.5 of a 360 x 640 window give the point (180, 320), the same centre that the mouse
        // tests click.
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        Send(event);
    }
    // The mouse events SDL makes from a finger.
    void EmulatedMouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        // This id is the one thing that sets these events apart from a real left click, and the
        // input uses it to leave out the second copy of a tap.
        event.button.which = SDL_TOUCH_MOUSEID;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        Send(event);
    }
    void Click(int x, int y)
    {
        // A new frame starts first, so a pointerDown() read after the click speaks of this click
        // and not of an earlier press. The press and the release then fall in the same frame.
        input->BeginFrame();
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Mouse(SDL_MOUSEBUTTONUP, x, y);
    }
    void Type(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event holds its text in a small fixed buffer, and anything longer would be cut here,
        // so tests should type short pieces.
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        Send(event);
    }
    void Key(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        Send(event);
    }
};

// pointerDown() tells of a press that began in this frame, not of a button being held. It turns
// false at the next BeginFrame even though no release has been sent.
TEST(Pointer, PressesAnywhereCountForThisFrameOnly)
{
    Screen screen;
    screen.Begin();
    screen.input->BeginFrame();
    EXPECT_FALSE(screen.input->pointerDown());

    screen.Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    EXPECT_TRUE(screen.input->pointerDown());
    screen.input->BeginFrame();
    EXPECT_FALSE(screen.input->pointerDown());

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    screen.Send(finger);
    EXPECT_TRUE(screen.input->pointerDown());

    screen.input->BeginFrame();
    screen.Mouse(SDL_MOUSEBUTTONUP, 10, 10);
    EXPECT_FALSE(screen.input->pointerDown()) << "a release is no press";
}

// SDL can report one action twice, as a touch and as a mouse event. The copy carries a special id
// and must not count, or one tap would be taken for two presses. Each case starts a new frame, so
// the press of the case before it cannot leak in.
TEST(Pointer, TheLeftButtonOrATouchIsThePrimaryPointer)
{
    struct Case {
        const char* what;
        SDL_Event event;
        bool press;
    };
    SDL_Event left{};
    left.type = SDL_MOUSEBUTTONDOWN;
    left.button.button = SDL_BUTTON_LEFT;
    SDL_Event right = left;
    right.button.button = SDL_BUTTON_RIGHT;
    SDL_Event middle = left;
    middle.button.button = SDL_BUTTON_MIDDLE;
    SDL_Event fromTouch = left;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    SDL_Event fromMouse = finger;
    fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
    const Case cases[] = {
        {"left button", left, true},
        {"right button", right, false},
        {"middle button", middle, false},
        {"a finger", finger, true},
        {"mouse events made from a finger", fromTouch, false},
        {"touches made from the mouse", fromMouse, false},
    };
    Screen screen;
    screen.Begin();
    for (const Case& c : cases) {
        screen.input->BeginFrame();
        screen.Send(c.event);
        EXPECT_EQ(screen.input->pointerDown(), c.press) << c.what;
    }
}

// SDL turns a touch into mouse events too, in the same frame or a later one;
// with that off there are only the finger's. Either way a tap is one press
// and one click.
TEST(Pointer, ATapOnAControlCountsOnce)
{
    // A toggle is used because it shows a double click: it starts on, one click turns it off, and
    // a second would turn it on again.
    enum class Emulation { Off, SameFrame, NextFrame };
    for (const Emulation emulation : {Emulation::Off, Emulation::SameFrame, Emulation::NextFrame}) {
        SCOPED_TRACE(static_cast<int>(emulation));
        Screen screen;
        GameObject& object = Box(screen.canvas, "Sound", {0, 0, 0}, 100, 100);
        AddComponent<Image>(object);
        Toggle& toggle = AddComponent<Toggle>(object);
        screen.Begin();

        screen.input->BeginFrame();
        screen.Finger(SDL_FINGERDOWN, 0.5f, 0.5f);
        screen.Finger(SDL_FINGERUP, 0.5f, 0.5f);
        if (emulation == Emulation::NextFrame) {
            EXPECT_TRUE(screen.input->pointerDown());
            screen.input->BeginFrame();
        }
        if (emulation != Emulation::Off) {
            screen.EmulatedMouse(SDL_MOUSEBUTTONDOWN, 180, 320);
            screen.EmulatedMouse(SDL_MOUSEBUTTONUP, 180, 320);
        }
        // In the NextFrame case the finger's press belonged to the frame before, and the mouse
        // copy adds none, so this frame has no press. In the other two cases the finger's own
        // press is still in the current frame.
        EXPECT_EQ(screen.input->pointerDown(), emulation != Emulation::NextFrame);
        EXPECT_FALSE(toggle.isOn()) << "switched once, not switched back";
    }
}

TEST(Pointer, TheFingerThatPressedMakesTheClick)
{
    Screen screen;
    GameObject& object = Box(screen.canvas, "Go", {0, 0, 0}, 200, 100);
    AddComponent<Image>(object);
    ShowingButton(object, screen.clicked);
    screen.Begin();

    // Press beside the button, then a second finger on it: the first
    // finger's release over the button is no click; the second's is.
    screen.Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1);
    screen.Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 2);
    screen.Finger(SDL_FINGERUP, 0.5f, 0.5f, 1);
    EXPECT_FALSE(screen.clicked.activeSelf());
    screen.Finger(SDL_FINGERUP, 0.5f, 0.5f, 2);
    EXPECT_TRUE(screen.clicked.activeSelf());

    // A release that never came does not keep later taps from clicking.
    screen.clicked.SetActive(false);
    // Finger 3 goes down and is never lifted. The press of finger 4 replaces it, so a lost release
    // cannot block the input for good.
    screen.Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 3);
    screen.Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 4);
    screen.Finger(SDL_FINGERUP, 0.5f, 0.5f, 4);
    EXPECT_TRUE(screen.clicked.activeSelf());
}

TEST(Pointer, AClickPressesTheButtonUnderIt)
{
    Screen screen;
    GameObject& object = Box(screen.canvas, "Go", {0, 0, 0}, 200, 100);  // window 130..230 x 295..345
    AddComponent<Image>(object);
    ShowingButton(object, screen.clicked);
    screen.Begin();

    screen.Click(100, 320);
    EXPECT_FALSE(screen.clicked.activeSelf()) << "beside the button";
    screen.Click(180, 320);
    EXPECT_TRUE(screen.clicked.activeSelf());
    EXPECT_TRUE(screen.input->pointerDown()) << "a press over a button still counts as a press";
}

// Both halves are tried: a press outside with the release on the button, then a press on the
// button with the release outside. Neither is a click. held() names the control under the press
// and is cleared by the release wherever that lands.
TEST(Pointer, AClickNeedsThePressAndReleaseOnTheSameControl)
{
    Screen screen;
    GameObject& object = Box(screen.canvas, "Go", {0, 0, 0}, 200, 100);
    ShowingButton(object, screen.clicked);
    screen.Begin();

    screen.Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    screen.Mouse(SDL_MOUSEBUTTONUP, 180, 320);
    EXPECT_FALSE(screen.clicked.activeSelf());
    screen.Mouse(SDL_MOUSEBUTTONDOWN, 180, 320);
    EXPECT_EQ(screen.input->held(), screen.rig.engine.Find("/Canvas/Go")) << "drawn pressed while held";
    screen.Mouse(SDL_MOUSEBUTTONUP, 10, 10);
    EXPECT_FALSE(screen.clicked.activeSelf());
    EXPECT_EQ(screen.input->held(), nullptr);
}

// The panel covers the whole canvas, so it is always under the pointer and the outcome depends on
// its place, its raycast flag and whether it is shown. A click goes to the topmost object that can
// be hit and then up through the parents to the nearest control. It does not pass on to a sibling
// underneath.
TEST(Pointer, ClicksGoToTheTopmostObjectAndBubbleUpToItsControl)
{
    struct Case {
        const char* what;
        bool panelOnTop;
        bool panelCatches;  // the panel's image is a raycast target
        bool panelShown;
        bool labelChild;  // the click lands on a child image of the button
        bool expectClicked;
    };
    const Case cases[] = {
        {"button alone", false, true, true, false, true},
        {"panel above the button swallows the click", true, true, true, false, false},
        {"panel that is no raycast target lets it through", true, false, true, false, true},
        {"hidden panel lets it through", true, true, false, false, true},
        {"panel below the button", false, true, true, false, true},
        {"child image of the button", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        Screen screen;
        GameObject* panel = nullptr;
        // Siblings added later lie on top, so the panel is created before the button to be below
        // it and after the button to be above it.
        if (!c.panelOnTop) panel = &Box(screen.canvas, "Panel", {0, 0, 0}, 720, 1280);
        GameObject& object = Box(screen.canvas, "Go", {0, 0, 0}, 200, 100);
        AddComponent<Image>(object);
        ShowingButton(object, screen.clicked);
        // The icon lies over the middle of the button and has no control of its own, so the click
        // at the centre has to travel up to its parent.
        if (c.labelChild) AddComponent<Image>(Box(object, "Icon", {0, 0, 0}, 50, 50));
        if (c.panelOnTop) panel = &Box(screen.canvas, "Panel", {0, 0, 0}, 720, 1280);
        AddComponent<Image>(*panel).raycastTarget = c.panelCatches;
        panel->SetActive(c.panelShown);
        screen.Begin();

        screen.Click(180, 320);
        EXPECT_EQ(screen.clicked.activeSelf(), c.expectClicked) << c.what;
    }
}

// The three buttons are put out of use in different ways: an image that is no raycast target, a
// disabled button component, and an alpha of 0. They share one marker, so the single check at the
// end fails if any of them answers. The clicks at 80, 180 and 280 are the centres of the boxes at
// -200, 0 and 200.
TEST(Pointer, GreyedOutAndTransparentButtonsDoNothing)
{
    Screen screen;
    GameObject& greyed = Box(screen.canvas, "Greyed", {-200, 0, 0}, 100, 100);
    AddComponent<Image>(greyed).raycastTarget = false;
    ShowingButton(greyed, screen.clicked);
    GameObject& disabled = Box(screen.canvas, "Disabled", {0, 0, 0}, 100, 100);
    AddComponent<Image>(disabled);
    ShowingButton(disabled, screen.clicked).enabled = false;
    GameObject& faded = Box(screen.canvas, "Faded", {200, 0, 0}, 100, 100);
    AddComponent<Image>(faded);
    ShowingButton(faded, screen.clicked);
    faded.alpha = 0;
    screen.Begin();

    screen.Click(80, 320);
    screen.Click(180, 320);
    screen.Click(280, 320);
    EXPECT_FALSE(screen.clicked.activeSelf());
}

TEST(Pointer, AClickFlipsAToggle)
{
    Screen screen;
    GameObject& object = Box(screen.canvas, "Sound", {0, 0, 0}, 100, 100);
    AddComponent<Image>(object);
    GameObject& check = Box(object, "Check", {0, 0, 0}, 60, 60);
    // The mark lies over the toggle, and since it is no raycast target the click reaches the
    // toggle's own image beneath it. The mark is shown and hidden along with the state.
    AddComponent<Image>(check).raycastTarget = false;
    Toggle& toggle = AddComponent<Toggle>(object);
    toggle.checkmark = &check;
    screen.Begin();
    ASSERT_TRUE(toggle.isOn());

    screen.Click(180, 320);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(check.activeSelf());
    screen.Click(180, 320);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.activeSelf());
}

TEST(Pointer, AFocusedTextInputTakesTypingUpToItsLimit)
{
    Screen screen;
    GameObject& field = Box(screen.canvas, "Name", {0, 0, 0}, 400, 80);
    AddComponent<Image>(field);
    Label& label = AddComponent<Label>(field);
    // The limit counts characters. "Ab" and the next piece make four, so only two of "xyz" still
    // fit and the rest is dropped.
    AddComponent<TextInput>(field).maxLength = 6;
    screen.Begin();

    screen.Type("ignored");
    EXPECT_EQ(label.text, "") << "no typing before the field is clicked";

    screen.Click(180, 320);
    EXPECT_EQ(screen.input->Editing(), &label);
    screen.Type("Ab");
    screen.Type("ç日");  // two characters, five bytes
    screen.Type("xyz");
    EXPECT_EQ(label.text, "Abç日xy");
    screen.Key(SDLK_BACKSPACE);
    screen.Key(SDLK_BACKSPACE);
    EXPECT_EQ(label.text, "Abç日");
    // One backspace removes a whole character, here all three bytes of the last one. Taking off a
    // single byte would leave broken UTF-8 in the label.
    screen.Key(SDLK_BACKSPACE);
    EXPECT_EQ(label.text, "Abç");

    // Return ends the editing and keeps the text. Later typing is then ignored until a field is
    // clicked again.
    screen.Key(SDLK_RETURN);
    EXPECT_EQ(screen.input->Editing(), nullptr);
    screen.Type("!");
    EXPECT_EQ(label.text, "Abç");
}

// Editing() has to follow the field's present state, because the field can vanish without any
// input event. It returns nothing as soon as the field is hidden, and nothing once it is
// destroyed, where an old pointer would dangle. Each part clicks the field again first, since
// every ending needs a fresh focus to test.
TEST(Pointer, EditingEndsOnAClickElsewhereOrWhenTheFieldGoes)
{
    Screen screen;
    GameObject& field = Box(screen.canvas, "Name", {0, 0, 0}, 400, 80);
    AddComponent<Label>(field);
    AddComponent<TextInput>(field);
    screen.Begin();

    screen.Click(180, 320);
    ASSERT_NE(screen.input->Editing(), nullptr);
    screen.Click(10, 10);
    EXPECT_EQ(screen.input->Editing(), nullptr);

    screen.Click(180, 320);
    ASSERT_NE(screen.input->Editing(), nullptr);
    field.SetActive(false);
    EXPECT_EQ(screen.input->Editing(), nullptr);
    field.SetActive(true);

    screen.Click(180, 320);
    ASSERT_NE(screen.input->Editing(), nullptr);
    screen.rig.engine.Destroy(field);
    screen.rig.Frame();
    EXPECT_EQ(screen.input->Editing(), nullptr);
}

// --- Escape -----------------------------------------------------------------------

SDL_Event EscapeKey()
{
    // The event is returned rather than sent, so a test can change it first, as with the repeat
    // flag, or hand it to a PointerInput that belongs to no Screen.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_ESCAPE;
    return event;
}

// A window as the game's scene builds one: a veil over the whole screen that
// takes every press, a panel, and (when `closable`) a close control that
// hides the window.
GameObject& Window(GameObject& canvas, std::string name, bool closable)
{
    GameObject& window = Box(canvas, std::move(name), {0, 0, 0}, 720, 1280);
    AddComponent<Image>(window);
    GameObject& panel = Box(window, "Panel", {0, 0, 0}, 600, 800);
    AddComponent<Image>(panel);
    // The offset is from the panel's centre. The control reaches from 212 to 288 across and from
    // -388 to -312 down, which keeps it inside the panel's half sizes of 300 and 400.
    GameObject& close = Box(panel, "Close", {250, -350, 0}, 76, 76);
    AddComponent<Image>(close);
    Button& button = AddComponent<Button>(close);
    ControlAction action;
    action.hide = &window;
    button.onClick.push_back(action);
    // The button and its hide action are built either way. This flag alone makes it the control
    // that Escape presses.
    button.cancel = closable;
    return window;
}

// Escape looks at the topmost window that is shown and goes no further. If that window has no
// close control, or a greyed-out one, the key does nothing, and the window below must stay open
// too. A hidden upper window does not count, so the lower one closes then.
TEST(Escape, PressesTheCloseControlOfTheTopWindowOnly)
{
    enum class Upper { Hidden, Closable, NoCloseControl, GreyedOutClose };
    struct Case {
        const char* what;
        bool lowerShown;
        Upper upper;
        bool lowerAfter, upperAfter;  // shown after one Escape
    };
    const Case cases[] = {
        {"two windows: the upper one closes", true, Upper::Closable, true, false},
        {"the lower window alone closes", true, Upper::Hidden, false, false},
        {"the upper window alone closes", false, Upper::Closable, false, false},
        {"no window open: nothing", false, Upper::Hidden, false, false},
        {"the upper window has no close control: nothing", true, Upper::NoCloseControl, true, true},
        {"the upper window's close control is greyed out: nothing", true, Upper::GreyedOutClose, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        GameObject& main = Box(screen.canvas, "MainButton", {0, 500, 0}, 100, 100);
        AddComponent<Image>(main);
        ShowingButton(main, screen.clicked);
        GameObject& lower = Window(screen.canvas, "Lower", true);
        // The upper window is added after the lower one to the same canvas, which is what puts it
        // on top.
        GameObject& upper = Window(screen.canvas, "Upper", c.upper != Upper::NoCloseControl);
        if (c.upper == Upper::GreyedOutClose)
            upper.FindChild("Panel")->FindChild("Close")->GetComponent<Image>()->raycastTarget = false;
        lower.SetActive(c.lowerShown);
        upper.SetActive(c.upper != Upper::Hidden);
        screen.Begin();

        screen.Key(SDLK_ESCAPE);
        EXPECT_EQ(lower.activeSelf(), c.lowerAfter);
        EXPECT_EQ(upper.activeSelf(), c.upperAfter);
        EXPECT_FALSE(screen.clicked.activeSelf()) << "Escape presses nothing but a close control";
    }
}

// The field sits in the middle of the upper window, so the click at (180, 320) focuses it. The
// first Escape is used up by the editing, and the second closes the upper window.
TEST(Escape, WhileTypingItOnlyEndsTheEditingAndAHeldKeyClosesOneWindow)
{
    Screen screen;
    GameObject& lower = Window(screen.canvas, "Lower", true);
    GameObject& upper = Window(screen.canvas, "Upper", true);
    GameObject& field = Box(*upper.FindChild("Panel"), "Name", {0, 0, 0}, 400, 80);
    AddComponent<Label>(field);
    AddComponent<TextInput>(field);
    screen.Begin();

    screen.Click(180, 320);
    ASSERT_NE(screen.input->Editing(), nullptr);
    screen.Key(SDLK_ESCAPE);
    EXPECT_EQ(screen.input->Editing(), nullptr);
    EXPECT_TRUE(upper.activeSelf()) << "the first Escape ends the typing only";

    SDL_Event held = EscapeKey();
    screen.Send(held);
    // SDL sets this field on the events it repeats while a key is held down. If they counted, one
    // long press would close the upper window and then the lower one.
    held.key.repeat = 1;
    screen.Send(held);
    EXPECT_FALSE(upper.activeSelf());
    EXPECT_TRUE(lower.activeSelf()) << "the key's repeats press nothing";
}

// The game's own scene: Escape closes each window that has a close control
// as the control does, and leaves a window without one (a congratulation
// over the shop, the band name asked on the first run) where it is.
TEST(Escape, ClosesTheGamesWindows)
{
    testing::GameFixture game;
    game.Launch(std::filesystem::path(ENCORE_SOURCE_ASSETS) / "scene.json");
    game.Run(0.5);
    PointerInput input(game.engine().root());
    // A default view is enough here, because a key event has no position to convert.
    const PointerInput::View view;

    ASSERT_TRUE(game.Shown("/Canvas/BandNamePanel"));
    input.Handle(EscapeKey(), view);
    EXPECT_TRUE(game.Shown("/Canvas/BandNamePanel")) << "the first run's name must be confirmed";
    // The name window would otherwise stay on top and stop the later Escapes from reaching the
    // windows under test.
    game.Press("/Canvas/BandNamePanel/Panel/Confirm");

    // The shop is opened through its button, so that the opening sets the pop-up flag to "Yes".
    // The "No" after Escape then shows that the close control's own actions ran and the window was
    // not merely hidden.
    game.Press("/Canvas/BandButton");
    game.Run(0.1);
    ASSERT_TRUE(game.Shown("/Canvas/BandShop"));
    ASSERT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "Yes");
    input.Handle(EscapeKey(), view);
    EXPECT_FALSE(game.Shown("/Canvas/BandShop"));
    EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No") << "closed through its bindings";

    for (const char* name :
         {"BandShop", "GearShop", "DecorShop1", "DecorShop2", "InfoWindow", "RankWindow", "VenueWindow",
          "SettingsWindow", "QuizWindow", "SponsorWindow", "DonationWindow"}) {
        SCOPED_TRACE(name);
        const std::string window = std::string("/Canvas/") + name;
        // Each window is shown directly, without its opening button, and has to be gone before the
        // next one opens. One that stayed would fail its own check first.
        game.Object(window).SetActive(true);
        input.Handle(EscapeKey(), view);
        EXPECT_FALSE(game.Shown(window));
    }

    // The shop has a close control of its own and lies open below each of these windows, so it
    // would close if Escape looked past the top one.
    game.Object("/Canvas/BandShop").SetActive(true);
    for (const char* name : {"BandCongrats", "GearCongrats", "PrizeWindow", "WelcomeBackWindow"}) {
        SCOPED_TRACE(name);
        const std::string window = std::string("/Canvas/") + name;
        game.Object(window).SetActive(true);
        input.Handle(EscapeKey(), view);
        EXPECT_TRUE(game.Shown(window));
        EXPECT_TRUE(game.Shown("/Canvas/BandShop")) << "the shop under it stays too";
        // Escape leaves the window open, so it is hidden by hand, and the next one is then alone
        // above the shop.
        game.Object(window).SetActive(false);
    }
}

// A limit of 0 means no limit. With "ab" and a limit of 3 there is room for one character, so
// three bytes are added. The guitar is one character of four bytes, so "ab🎸x" just fits a limit of
// 4. A text already at its limit stays as it is.
TEST(Pointer, TypedTextIsCutByCharactersNotBytes)
{
    struct Case {
        const char* before;
        const char* typed;
        int limit;
        const char* after;
    };
    const Case cases[] = {
        {"", "hello", 0, "hello"}, {"abc", "def", 4, "abcd"}, {"ab", "日本語", 3, "ab日"},
        {"ab", "🎸x", 4, "ab🎸x"},   {"full", "x", 4, "full"},  {"", "", 3, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.before;
        AppendTyped(text, c.typed, c.limit);
        EXPECT_EQ(text, c.after) << c.before << " + " << c.typed;
    }

    const struct {
        const char* before;
        const char* after;
    } erasing[] = {{"abc", "ab"}, {"a日", "a"}, {"🎸", ""}, {"", ""}};
    // Erasing takes off one whole character whatever its length in bytes, and an empty text stays
    // empty.
    for (const auto& e : erasing) {
        std::string text = e.before;
        EraseLast(text);
        EXPECT_EQ(text, e.after) << e.before;
    }
}

}  // namespace
}  // namespace encore

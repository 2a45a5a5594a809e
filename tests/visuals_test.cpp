/*
 * Checks the drawing components as scene objects use them: animator states, per-renderer texture
 * offsets and particle effects that hide themselves. Each fixture fills in its components first
 * and then hands the tree to a TestEngine, whose Frames calls advance their clocks. Triggers,
 * state changes and SetActive calls take effect at once, so many checks need no frame in between.
 * The material test needs no engine and works on a bare object and its clone.
 */
#include "platform/draw/Visuals.h"

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace encore {
namespace {

using test::Add;
using test::AddObject;
using test::TestEngine;

// --- Animator -----------------------------------------------------------------------

// Sets one text field by its scene name, as the scene loader does.
class SetTextField : public FieldVisitor {
public:
    // The name is kept as a view, so its text must outlive the visitor; the string literal used
    // below does. The value is owned.
    SetTextField(std::string_view name, std::string value) : name_(name), value_(std::move(value)) {}
    // The visitor is handed fields of many types. The empty bodies leave those of other types as
    // they are.
    void Int(std::string_view, int32_t&) override {}
    void Float(std::string_view, float&) override {}
    void Bool(std::string_view, bool&) override {}
    void Text(std::string_view name, std::string& value) override
    {
        if (name == name_) value = value_;
    }
    void Sprite(std::string_view, Picture&) override {}
    void Object(std::string_view, GameObject*&) override {}
    void Reference(std::string_view, ReferenceSlot&) override {}
    void List(std::string_view, ListSlot&) override {}
    void Record(std::string_view, RecordSlot&) override {}

private:
    std::string_view name_;
    std::string value_;
};

// A fan figure's controller: walking until told to stand.
void SetUpFan(Animator& animator)
{
    animator.states = {"walk", "idle", "cheer"};
    // Order matters, because the first rule that fits both state and trigger is taken. From
    // "idle", the trigger "jump" fits the second and third rules and leads to "cheer". An empty
    // from-state fits any state.
    animator.transitions = {
        {"walk", "idle", "idle"},
        {"idle", "jump", "cheer"},
        {"", "jump", "walk"},   // from anything else
        {"", "idle", "cheer"},  // never reached from "walk": the first match wins
    };
}

class AnimatorTest : public testing::Test {
protected:
    AnimatorTest()
    {
        auto root = std::make_unique<GameObject>("Root");
        fan = &Add<Animator>(AddObject(*root, "Fan"));
        SetUpFan(*fan);
        standing = &Add<Animator>(AddObject(*root, "Standing"));
        SetUpFan(*standing);
        // The scene's "state" field names the state to begin in.
        SetTextField initial("state", "idle");
        // Done before Start, so the named state is in place when the animator begins. The other
        // fan gets no such field and falls back to the first entry in its list.
        standing->Reflect(initial);
        // Templates live in a tree of their own, apart from the scene root, and are found by a
        // name with "@" in front.
        auto templates = std::make_unique<GameObject>("Templates");
        Add<Animator>(AddObject(*templates, "FanTemplate")).states = {"walk", "idle"};
        game.Start(std::move(root), std::move(templates));
    }

    TestEngine game;
    Animator* fan = nullptr;
    Animator* standing = nullptr;
};

TEST_F(AnimatorTest, BeginsInTheFirstStateUnlessTheSceneNamesOne)
{
    EXPECT_EQ(fan->state(), "walk");
    EXPECT_EQ(standing->state(), "idle");

    // A spawned copy of a template begins in its first state too.
    GameObject& copy = game.engine.Spawn(*game.engine.Find("@FanTemplate"), {}, Quat::Identity());
    EXPECT_EQ(copy.GetComponent<Animator>()->state(), "walk");
}

TEST_F(AnimatorTest, TriggersFollowTheFirstMatchingTransition)
{
    struct Case {
        const char* from;
        const char* trigger;
        const char* to;
    };
    const Case cases[] = {
        {"walk", "idle", "idle"},   // from the named state
        {"idle", "idle", "cheer"},  // the any-state rule, since "walk -> idle" does not apply
        {"idle", "jump", "cheer"},  // the named state's rule comes first
        {"cheer", "jump", "walk"},  // the any-state rule
        {"walk", "wave", "walk"},   // no such trigger: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.trigger);
        // Putting the animator in the row's state first makes each row independent of where the
        // one before ended.
        fan->Play(c.from);
        fan->SetTrigger(c.trigger);
        EXPECT_EQ(fan->state(), c.to);
    }
}

TEST_F(AnimatorTest, StateTimeCountsFromEachChange)
{
    // Unlike a tween, the state clock counts its first frame: 30 frames are the full 0.5 s.
    game.Frames(30);
    EXPECT_NEAR(fan->stateTime(), 0.5, 1e-9);
    fan->SetTrigger("idle");
    EXPECT_EQ(fan->stateTime(), 0);
    game.Frames(60);
    EXPECT_NEAR(fan->stateTime(), 1.0, 1e-9);

    fan->SetTrigger("wave");
    EXPECT_NEAR(fan->stateTime(), 1.0, 1e-9) << "no transition, no change";
    fan->Play("walk");
    EXPECT_EQ(fan->stateTime(), 0);
    // An unknown name is ignored, not an error, and the current state stays.
    fan->Play("fly");
    EXPECT_EQ(fan->state(), "walk") << "only listed states are entered";
}

// --- Material and renderers -----------------------------------------------------------

TEST(Renderer, EachRendererMovesOnlyItsOwnMaterial)
{
    GameObject stage("Stage");
    Renderer& floor = Add<Renderer>(stage);
    floor.material().texture = {"stage_floor"};
    EXPECT_EQ(floor.material().TextureOffset("_MainTex"), (std::pair{0.0f, 0.0f}));
    floor.material().SetTextureOffset("_MainTex", -1, -0.5f);

    // A copy of the stage shares the texture but not the offsets.
    const std::unique_ptr<GameObject> copy = stage.CloneTree();
    Material& copied = copy->GetComponent<Renderer>()->material();
    copied.SetTextureOffset("_MainTex", -3, -3);
    // Setting an offset replaces the old one. Adding them up would give -7 and -5 instead of the
    // -4 and -2 expected below.
    copied.SetTextureOffset("_MainTex", -4, -2);

    EXPECT_EQ(floor.material().TextureOffset("_MainTex"), (std::pair{-1.0f, -0.5f}));
    EXPECT_EQ(copied.TextureOffset("_MainTex"), (std::pair{-4.0f, -2.0f}));
    // Offsets are kept per property name, and one that was never set reads as zero.
    EXPECT_EQ(copied.TextureOffset("_BumpMap"), (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(copied.texture, (Picture{"stage_floor"}));
}

// --- ParticleEffect -------------------------------------------------------------------

class ParticleEffectTest : public testing::Test {
protected:
    ParticleEffectTest()
    {
        auto root = std::make_unique<GameObject>("Root");
        GameObject& coins = AddObject(*root, "BundleCoinsEffect");
        burst = &Add<ParticleEffect>(coins);
        burst->duration = 1;
        // Hidden before the start, so that the tests decide when the burst is first shown. Its
        // hideWhenDone stays at the default, which hides the object.
        coins.SetActive(false);
        GameObject& sparkle = AddObject(*root, "Sparkle");
        lasting = &Add<ParticleEffect>(sparkle);
        lasting->hideWhenDone = false;
        game.Start(std::move(root));
    }

    TestEngine game;
    ParticleEffect* burst = nullptr;
    ParticleEffect* lasting = nullptr;
};

TEST_F(ParticleEffectTest, PlaysOnEveryShowAndHidesItselfWhenDone)
{
    GameObject& coins = burst->gameObject();
    // The second round shows that hiding at the end leaves the effect ready to play again from
    // zero.
    for (int collection = 0; collection < 2; ++collection) {
        SCOPED_TRACE(collection);
        coins.SetActive(true);
        EXPECT_EQ(burst->elapsed(), 0);
        // One second is 60 frames: after 59 the effect is still visible, and the next one ends it.
        game.Frames(59);
        EXPECT_TRUE(coins.activeSelf());
        game.Frames(1);
        EXPECT_FALSE(coins.activeSelf());
        game.Frames(30);
    }
}

TEST_F(ParticleEffectTest, ShownAgainMidwayStartsOver)
{
    GameObject& coins = burst->gameObject();
    coins.SetActive(true);
    game.Frames(40);
    coins.SetActive(false);
    coins.SetActive(true);
    // 40 + 40 frames would be past the 60 of the duration if the clock had gone on. Still being
    // visible here, and hidden 20 frames later, shows that it began again at the second show.
    game.Frames(40);
    EXPECT_TRUE(coins.activeSelf());
    game.Frames(20);
    EXPECT_FALSE(coins.activeSelf());
}

TEST_F(ParticleEffectTest, StaysWhenNotToHide)
{
    // 200 frames are about 3.3 s. The elapsed time goes on past the duration instead of stopping
    // there.
    game.Frames(200);
    EXPECT_TRUE(lasting->gameObject().activeSelf());
    EXPECT_GT(lasting->elapsed(), lasting->duration);
}

}  // namespace
}  // namespace encore

/*
 * Checks rotation and vector math, then the object tree that rests on it: world and local
 * transforms, paths, active state and cloning. The tree tests build small hierarchies under a
 * local root, change one object through its setters and read the effect on others. Vectors that
 * come out of float math are compared through one shared tolerance matcher, while copied settings
 * are compared exactly. Component tests either log callbacks in a journal, whose order is part of
 * the expectation, or compare pointers to see which object a reference ends up at.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "support/SceneRig.h"

namespace encore {
namespace {

using testing::AddComponent;
using testing::AddObject;
using testing::Badge;
using ::testing::ElementsAre;
using testing::Journal;
using testing::Linker;
using testing::Probe;

// Absolute tolerance for each component. Euler angles are compared with it too, and near 300 a
// float step is already about 3e-5, so a much tighter value would fail on rounding alone.
constexpr float kNear = 1e-4f;

// The description prints the expected vector, so a failure shows numbers. A NaN component makes
// its comparison false and therefore never matches.
MATCHER_P(Near, expected, ::testing::PrintToString(expected))
{
    return std::fabs(arg.x - expected.x) < kNear && std::fabs(arg.y - expected.y) < kNear &&
           std::fabs(arg.z - expected.z) < kNear;
}

// Needs a vector of non-zero length, because it divides by the length.
Vec3 Normalized(Vec3 v)
{
    return v * (1 / Length(v));
}

// --- rotations ------------------------------------------------------------------------

TEST(Rotation, EulerAnglesTurnTheAxesAsTheEditorShowsThem)
{
    // The order is roll, pitch, yaw. For {90, 90, 0}, pitch takes +z to -y and yaw then leaves it
    // there; yaw first would give +x, which pitch could not move.
    const struct {
        Vec3 euler;
        Vec3 input;
        Vec3 output;
    } cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw right turns forward to +x
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // positive pitch looks down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll
        {{0, 180, 0}, {1, 0, 2}, {-1, 0, -2}},
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch applies before yaw
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // roll applies first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.euler));
        EXPECT_THAT(Quat::FromEuler(c.euler) * c.input, Near(c.output));
    }
}

TEST(Rotation, EulerAnglesSurviveARoundTrip)
{
    // Angles come back in the range they went in, so 350 must not return as -10, nor 270 as -90.
    // Each pitch here stays within 90 degrees of level, where the three angles are unique.
    const Vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 200, 300}, {350, 10, 0}, {0, 270, 0}, {80, 120, 5}};
    for (const Vec3 angles : cases) {
        const Vec3 back = Quat::FromEuler(angles).ToEuler();
        EXPECT_THAT(back, Near(angles));
    }
    // Straight down leaves yaw and roll on one axis; the rotation still holds.
    const Quat down = Quat::FromEuler({90, 30, 40});
    // Compares the turned vector, not the angles: at pitch 90 only yaw minus roll counts, so {90,
    // 30, 40} and {90, 350, 0} are the same rotation.
    EXPECT_THAT((Quat::FromEuler(down.ToEuler()) * Vec3{1, 2, 3}), Near(down * Vec3{1, 2, 3}));
}

TEST(Rotation, ProductsApplyTheRightFactorFirst)
{
    const Quat yaw = Quat::FromEuler({0, 45, 0});
    // Two yaws of 45 add up to 90, which turns forward to +x.
    EXPECT_THAT(((yaw * yaw) * Vec3{0, 0, 1}), Near(Vec3{1, 0, 0}));

    const Quat a = Quat::FromEuler({20, 0, 0});
    const Quat b = Quat::FromEuler({0, 70, 10});
    const Vec3 v{1, -2, 0.5f};
    // The two rotations use different axes, so swapping the factors would give another result and
    // fail here.
    EXPECT_THAT((a * b) * v, Near(a * (b * v)));
    EXPECT_THAT((a.Inverse() * a) * v, Near(v));
}

TEST(Rotation, LookRotationPointsForwardAndStaysUpright)
{
    // The lengths differ on purpose, since only the direction may matter. None is vertical, so an
    // upright answer exists for each one.
    const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -3}, {-2, 0, 1}, {1, 1, 1}, {0, -5, 2}};
    for (const Vec3 direction : directions) {
        const Quat look = Quat::LookRotation(direction);
        EXPECT_THAT((look * Vec3{0, 0, 1}), Near(Normalized(direction)));
        // A level right axis rules out tilt but would also accept an upside-down result, which the
        // next check excludes.
        EXPECT_NEAR((look * Vec3{1, 0, 0}).y, 0, kNear) << "no roll";
        EXPECT_GT((look * Vec3{0, 1, 0}).y, 0) << "up stays up";
    }
    // A default vector gives no direction to face, and the result is exactly the identity rather
    // than NaN.
    EXPECT_EQ(Quat::LookRotation({}), Quat::Identity());
}

TEST(VectorMath, LengthAndLerp)
{
    // 9 + 16 + 144 = 169, whose root is 13.
    EXPECT_FLOAT_EQ(Length({3, 4, 12}), 13);
    EXPECT_THAT((Lerp({0, 0, 0}, {2, 4, -6}, 0.25f)), Near(Vec3{0.5f, 1, -1.5f}));
    EXPECT_THAT((Lerp({1, 1, 1}, {3, 3, 3}, 1)), Near(Vec3{3, 3, 3}));
}

// --- transform --------------------------------------------------------------------------

TEST(Transform, ChildrenFollowTheirParent)
{
    GameObject root("");
    GameObject& parent = AddObject(root, "Parent");
    parent.SetLocalPosition({1, 0, 0});
    parent.SetLocalRotation(Quat::FromEuler({0, 90, 0}));
    GameObject& child = AddObject(parent, "Child");
    child.SetLocalPosition({0, 0, 2});

    // The parent's yaw of 90 turns the local offset (0, 0, 2) into (2, 0, 0), and its position
    // adds 1 on x.
    EXPECT_THAT(child.position(), Near(Vec3{3, 0, 0}));
    EXPECT_THAT((child.rotation() * Vec3{0, 0, 1}), Near(Vec3{1, 0, 0}));

    child.SetPosition({1, 5, -4});
    EXPECT_THAT(child.position(), Near(Vec3{1, 5, -4}));
    // The world offset from the parent is (0, 5, -4). Undoing the yaw of 90 takes -z to +x, which
    // gives (4, 5, 0).
    EXPECT_THAT(child.localPosition(), Near(Vec3{4, 5, 0}));

    child.SetRotation(Quat::Identity());
    EXPECT_THAT((child.rotation() * Vec3{0, 0, 1}), Near(Vec3{0, 0, 1}));
    // To face world +z under a parent yawed by 90, the local rotation must be a yaw of -90, which
    // sends +z to -x.
    EXPECT_THAT((child.localRotation() * Vec3{0, 0, 1}), Near(Vec3{-1, 0, 0}));

    // Moving the parent carries the child along.
    parent.SetPosition({0, 10, 0});
    // The child keeps its local (4, 5, 0); the yaw makes that (0, 5, -4), and the parent's new
    // position adds 10 on y.
    EXPECT_THAT(child.position(), Near(Vec3{0, 15, -4}));
}

// A grandchild read after every kind of change on the way up: the world
// transforms worked out before must not outlive a move or a new parent.
TEST(Transform, AMoveAnywhereUpTheChainReachesTheGrandchild)
{
    GameObject root("");
    GameObject& top = AddObject(root, "Top");
    GameObject& other = AddObject(root, "Other");
    other.SetLocalPosition({100, 0, 0});
    GameObject& middle = AddObject(top, "Middle");
    middle.SetLocalPosition({0, 1, 0});
    GameObject& leaf = AddObject(middle, "Leaf");
    leaf.SetLocalPosition({0, 0, 1});
    EXPECT_THAT(leaf.position(), Near(Vec3{0, 1, 1}));

    top.SetLocalPosition({5, 0, 0});
    EXPECT_THAT(leaf.position(), Near(Vec3{5, 1, 1}));
    top.SetLocalRotation(Quat::FromEuler({0, 90, 0}));
    // The leaf's offset from the top object, (0, 1, 1), turns into (1, 1, 0) before the 5 on x is
    // added.
    EXPECT_THAT(leaf.position(), Near(Vec3{6, 1, 0}));
    top.SetRotation(Quat::Identity());
    EXPECT_THAT(leaf.position(), Near(Vec3{5, 1, 1}));
    // Setting a world position rewrites the local one: with the top object at x = 5, the local
    // position becomes (-5, 0, 0). The two reparenting checks below depend on it.
    middle.SetPosition({0, 0, 0});
    EXPECT_THAT(leaf.position(), Near(Vec3{0, 0, 1}));
    root.SetLocalPosition({0, -3, 0});
    EXPECT_THAT(leaf.position(), Near(Vec3{0, -3, 1}));

    // A new parent, then none.
    other.AddChild(top.DetachChild(middle));
    // Reparenting keeps the local position, not the world one: 100 - 5 = 95 on x, with the root's
    // -3 on y still applied.
    EXPECT_THAT(leaf.position(), Near(Vec3{95, -3, 1}));
    // The returned pointer now owns the middle object and the leaf under it, so it has to live
    // until the last read of the leaf.
    std::unique_ptr<GameObject> loose = other.DetachChild(middle);
    EXPECT_THAT(leaf.position(), Near(Vec3{-5, 0, 1}));
    leaf.SetPosition({1, 2, 3});
    EXPECT_THAT(leaf.position(), Near(Vec3{1, 2, 3}));
}

TEST(Transform, LookAtTurnsTheHeadingTowardsTheTarget)
{
    GameObject root("");
    GameObject& parent = AddObject(root, "Parent");
    // The turned parent shows that the heading is set in world space; writing it as a local
    // rotation would leave each result 30 degrees off.
    parent.SetLocalRotation(Quat::FromEuler({0, 30, 0}));
    parent.SetLocalPosition({2, 0, 2});
    GameObject& fan = AddObject(parent, "Fan");
    fan.SetLocalPosition({0, 0, 1});
    const Vec3 from = fan.position();

    // Height is dropped before the heading is taken: the offset (3, 7, 3) counts as (3, 0, 3), or
    // about 0.707 on x and z.
    const struct {
        Vec3 target;
        Vec3 heading;
    } cases[] = {
        {from + Vec3{0, 0, 5}, {0, 0, 1}},
        {from + Vec3{-3, 0, 0}, {-1, 0, 0}},
        {from + Vec3{3, 7, 3}, Normalized({1, 0, 1})},  // higher up: stays upright
        {from + Vec3{0, -2, -1}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        fan.LookAt(c.target);
        EXPECT_THAT((fan.rotation() * Vec3{0, 0, 1}), Near(c.heading));
        EXPECT_THAT((fan.rotation() * Vec3{0, 1, 0}), Near(Vec3{0, 1, 0}));
    }

    // A target straight above or below gives no heading; the fan keeps its own.
    const Quat before = fan.rotation();
    fan.LookAt(from + Vec3{0, 4, 0});
    EXPECT_THAT((fan.rotation() * Vec3{0, 0, 1}), Near(before * Vec3{0, 0, 1}));
}

// --- hierarchy ---------------------------------------------------------------------------

TEST(Hierarchy, PathsNameTheObjectsBelowTheSceneRoot)
{
    GameObject root("");
    GameObject& canvas = AddObject(root, "Canvas");
    GameObject& row = AddObject(AddObject(canvas, "Shop"), "Row");

    EXPECT_EQ(row.Path(), "/Canvas/Shop/Row");
    EXPECT_EQ(canvas.Path(), "/Canvas");
    EXPECT_EQ(root.Path(), "");
    EXPECT_EQ(canvas.GetChild(0)->name(), "Shop");
    // An index past the last child yields null.
    EXPECT_EQ(canvas.GetChild(1), nullptr);
    EXPECT_EQ(canvas.FindChild("Row"), nullptr) << "children only, not grandchildren";

    GameObject stranger("Stranger");
    // Detaching an object that is not a child returns null.
    EXPECT_EQ(root.DetachChild(stranger), nullptr);
    // Ownership moves to this pointer, which keeps the references to the canvas and the row valid
    // for the checks below.
    const std::unique_ptr<GameObject> detached = root.DetachChild(canvas);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->parent(), nullptr);
    EXPECT_EQ(root.childCount(), 0u);
    EXPECT_EQ(row.Path(), "/Canvas/Shop/Row");
}

TEST(Hierarchy, ActiveInHierarchyNeedsEveryAncestorActive)
{
    GameObject root("");
    GameObject& window = AddObject(root, "Window");
    GameObject& panel = AddObject(window, "Panel");
    GameObject& button = AddObject(panel, "Button");

    panel.SetActive(false);
    EXPECT_TRUE(window.activeInHierarchy());
    EXPECT_FALSE(panel.activeInHierarchy());
    EXPECT_FALSE(button.activeInHierarchy());
    // The object's own flag is untouched by an inactive ancestor.
    EXPECT_TRUE(button.activeSelf());

    panel.SetActive(true);
    // The panel is active again by now, so the inactive root alone must account for the result.
    root.SetActive(false);
    EXPECT_FALSE(button.activeInHierarchy());
}

TEST(Hierarchy, OnEnableReachesWhatBecameActiveAndNothingElse)
{
    // Declared before the root, so it is destroyed after the probes that write to it.
    Journal journal;
    GameObject root("");
    GameObject& window = AddObject(root, "Window");
    AddComponent<Probe>(window, journal, "window");
    GameObject& panel = AddObject(window, "Panel");
    AddComponent<Probe>(panel, journal, "panel");
    AddComponent<Probe>(panel, journal, "panelOff").enabled = false;
    GameObject& closed = AddObject(panel, "Closed");
    AddComponent<Probe>(closed, journal, "closed");
    AddComponent<Probe>(AddObject(closed, "UnderClosed"), journal, "underClosed");
    closed.SetActive(false);
    window.SetActive(false);

    window.SetActive(true);
    // Parents report before children. The disabled probe and the closed branch stay silent, and
    // since the journal was not cleared first, the setup above must have written nothing either.
    EXPECT_THAT(journal, ElementsAre("window OnEnable", "panel OnEnable"));

    journal.clear();
    window.SetActive(true);  // no change
    EXPECT_TRUE(journal.empty());

    // Inside an inactive parent nothing becomes active in the hierarchy.
    window.SetActive(false);
    closed.SetActive(true);
    closed.SetActive(false);
    // Ends with the object switched on, so the next activation of the window has to reach it and
    // the object below it.
    closed.SetActive(true);
    EXPECT_TRUE(journal.empty());
    window.SetActive(true);
    EXPECT_THAT(journal,
                ElementsAre("window OnEnable", "panel OnEnable", "closed OnEnable", "underClosed OnEnable"));
}

// --- Prototype --------------------------------------------------------------------------

TEST(CloneTree, TheCopyKeepsEverySettingAndRemapsItsOwnReferences)
{
    Journal journal;
    GameObject root("");
    GameObject& outside = AddObject(root, "Outside");
    GameObject& pop = AddObject(root, "Pop");
    pop.SetLocalPosition({1, 2, 3});
    pop.SetLocalRotation(Quat::FromEuler({0, 45, 0}));
    pop.alpha = 0.5f;
    pop.scale = 2;
    pop.width = 120;
    pop.height = 40;
    GameObject& text = AddObject(pop, "Text");
    text.SetActive(false);
    text.SetLocalPosition({0, 1, 0});
    Badge& badge = AddComponent<Badge>(text);
    badge.text = "+5";
    Linker& links = AddComponent<Linker>(pop);
    // One target lies outside the cloned tree and one inside, and the list mixes both, so a clone
    // that remaps everything or nothing fails.
    links.target = &outside;
    links.badge = &badge;
    links.marks = {&text, &outside};
    Probe& probe = AddComponent<Probe>(pop, journal, "pop");
    probe.enabled = false;

    const std::unique_ptr<GameObject> copy = pop.CloneTree();

    EXPECT_EQ(copy->name(), "Pop");
    EXPECT_EQ(copy->parent(), nullptr);
    // Exact equality, because the local values are expected to be copied and not worked out again.
    EXPECT_EQ(copy->localPosition(), pop.localPosition());
    EXPECT_EQ(copy->localRotation(), pop.localRotation());
    EXPECT_EQ(copy->alpha, 0.5f);
    EXPECT_EQ(copy->scale, 2);
    EXPECT_EQ(copy->width, 120);
    EXPECT_EQ(copy->height, 40);
    // Stops the test on a wrong count, before the first child is dereferenced.
    ASSERT_EQ(copy->childCount(), 1u);
    GameObject& copyText = *copy->GetChild(0);
    EXPECT_EQ(copyText.name(), "Text");
    EXPECT_FALSE(copyText.activeSelf());
    EXPECT_EQ(copyText.localPosition(), (Vec3{0, 1, 0}));
    const Badge* const copyBadge = copyText.GetComponent<Badge>();
    ASSERT_NE(copyBadge, nullptr);
    EXPECT_NE(copyBadge, &badge);
    EXPECT_EQ(copyBadge->text, "+5");
    // The copied component must name the copied object as its owner, not the original.
    EXPECT_EQ(&copyBadge->gameObject(), &copyText);
    EXPECT_FALSE(copy->GetComponent<Probe>()->enabled);

    const Linker& copied = *copy->GetComponent<Linker>();
    EXPECT_EQ(copied.target, &outside);
    EXPECT_EQ(copied.badge, copyBadge);
    // The order of the list is kept: the inside entry now points to the copied text, while the
    // outside entry is unchanged.
    EXPECT_THAT(copied.marks, ElementsAre(&copyText, &outside));
    EXPECT_EQ(links.badge, &badge) << "the original is untouched";
}

}  // namespace
}  // namespace encore

/*
 * Steps the tween service by hand with fixed frame times and checks what its callbacks see, update
 * by update. The first tests make float, integer and move tweens directly on a Tweens object, with
 * lambdas that log each call against a counter kept by the test. The fixture near the end goes
 * through a TestEngine instead, where preset components on scene objects are started by id, by
 * object or by being shown, and then stepped with Frames. In both halves the first update after a
 * start sets the clock to zero, so a tween of n seconds without a delay ends on update 60n + 1.
 */
#include "platform/scene/Tweens.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace encore {
namespace {

using test::Add;
using test::AddObject;
using test::TestEngine;

constexpr double kFrame = 1.0 / 60;

// Tween options set by name.
class Options {
public:
    // Each setter returns the object itself, so the calls can be chained in one expression, and an
    // option that is not named keeps its TweenOptions default.
    Options& Delay(float delay)
    {
        options_.delay = delay;
        return *this;
    }
    Options& With(Ease ease)
    {
        options_.ease = ease;
        return *this;
    }
    Options& Id(std::string id)
    {
        options_.id = std::move(id);
        return *this;
    }
    Options& OnStart(std::function<void()> onStart)
    {
        options_.onStart = std::move(onStart);
        return *this;
    }
    Options& OnComplete(std::function<void()> onComplete)
    {
        options_.onComplete = std::move(onComplete);
        return *this;
    }
    // Implicit on purpose: a whole chain of setters can stand where a TweenOptions argument is
    // expected. It returns a copy, so the temporary Options may end with the statement.
    operator TweenOptions() const { return options_; }

private:
    TweenOptions options_;
};

// --- Float and integer tweens -----------------------------------------------------

TEST(Tweens, StartUpdatesAndCompletionFollowTheDelayAndDuration)
{
    // Updates are numbered from the first one after the tween was made; that
    // one only starts its clock.
    struct Case {
        float delay, duration;
        int firstUpdate, lastUpdate;
    };
    // Half a second is 30 updates. With the clock started on update 1, a delay of 0.5 s ends on
    // update 31, and the 2 s after it are 120 updates more, ending on 151. A delay of 0.25 s
    // without a duration starts and completes on update 1 + 15 = 16.
    const Case cases[] = {
        {0, 1, 1, 61},       // the level bar
        {0.5f, 2, 31, 151},  // the reward count-up: 2.5 s after the collection
        {0, 6, 1, 361},      // the popup ring
        {0, 0, 1, 1},        // no duration: start, end value and completion at once
        {0.25f, 0, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " duration " << c.duration);
        Tweens tweens;
        // Declared outside the loop that counts it because the callbacks capture it by reference
        // and stamp their events with the number of the update in progress.
        int update = 0;
        std::vector<std::string> events;
        std::vector<int> updates;
        float last = -1;
        tweens.Float(
            2, 5, c.duration,
            [&](float value) {
                updates.push_back(update);
                last = value;
                events.push_back("update");
            },
            Options()
                .Delay(c.delay)
                .OnStart([&] { events.push_back("start@" + std::to_string(update)); })
                .OnComplete([&] { events.push_back("complete@" + std::to_string(update)); }));
        // Runs one second past the expected end, so a callback made after completion would show up
        // in the counts below.
        for (update = 1; update <= c.lastUpdate + 60; ++update) tweens.Update(kFrame);

        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.front(), c.firstUpdate);
        EXPECT_EQ(updates.back(), c.lastUpdate);
        // Delay 0.5 with duration 2 gives 151 - 31 + 1 = 121 calls. A skipped or repeated call
        // would change the size even with the right first and last numbers.
        EXPECT_EQ(updates.size(), static_cast<size_t>(c.lastUpdate - c.firstUpdate + 1))
            << "one call per update";
        EXPECT_EQ(last, 5.0f);
        // A tween without a duration produces exactly three events: start, update, complete. The
        // size is asserted before events[1] is read.
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front(), "start@" + std::to_string(c.firstUpdate));
        EXPECT_EQ(events[1], "update") << "onStart comes before the first update";
        EXPECT_EQ(events.back(), "complete@" + std::to_string(c.lastUpdate)) << "after the last update";
        EXPECT_EQ(tweens.RunningCount(), 0u);
    }
}

TEST(Tweens, EasingCurves)
{
    struct Case {
        const char* name;
        Ease ease;
        float atHalf;
    };
    // The values at one half follow from the curves: inQuad is 0.5 squared, outQuad is 1 - 0.25,
    // outCubic is 1 - 0.125. The outBack value lies above 1 because that curve overshoots its end
    // before settling on it.
    const Case cases[] = {
        {"linear", Ease::Linear, 0.5f},       {"inQuad", Ease::InQuad, 0.25f},
        {"outQuad", Ease::OutQuad, 0.75f},    {"inOutQuad", Ease::InOutQuad, 0.5f},
        {"outCubic", Ease::OutCubic, 0.875f}, {"outBack", Ease::OutBack, 1.0876975f},
        {"inOutSine", Ease::InOutSine, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(c.name, parsed));
        EXPECT_EQ(parsed, c.ease);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 1e-6);
    }
    // One half is the same for linear and inOutQuad, so the quarter points tell them apart: 2 *
    // 0.25 * 0.25 = 0.125, and its mirror image 1 - 0.125 = 0.875.
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.75f), 0.875f, 1e-6);

    // Names are case sensitive, and a failed parse must leave the output alone. Starting from
    // InQuad makes a stray write of Linear or OutQuad visible.
    Ease untouched = Ease::InQuad;
    EXPECT_FALSE(ParseEase("OutQuad", untouched));
    EXPECT_FALSE(ParseEase("", untouched));
    EXPECT_EQ(untouched, Ease::InQuad);
}

TEST(Tweens, DefaultEasingIsOutQuad)
{
    Tweens tweens;
    std::vector<float> values;
    tweens.Float(0, 100, 1, [&](float v) { values.push_back(v); });
    // The first of the 31 updates starts the clock, so the last one is at 30 / 60 = 0.5 s. There
    // outQuad gives 1 - 0.5 * 0.5 = 0.75, which is 75 on the way from 0 to 100.
    for (int i = 0; i <= 30; ++i) tweens.Update(kFrame);
    ASSERT_EQ(values.size(), 31u);
    EXPECT_NEAR(values.back(), 75, 1e-3);
}

TEST(Tweens, LastUpdateIsExactlyTheEndValue)
{
    // Ends that the in-between arithmetic would miss by a rounding error,
    // frames that step past the end, and curves that overshoot.
    struct Case {
        float from, to;
        double frame;
        Ease ease;
    };
    const Case cases[] = {
        {0.1f, 0.7f, kFrame, Ease::Linear},      {0.1f, 0.7f, 0.3, Ease::OutQuad},
        {1, 0, kFrame, Ease::InOutSine},         {0.3f, 1e7f, 0.07, Ease::OutBack},
        {-3.3f, 0.9f, 1.0 / 30, Ease::OutCubic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " frame " << c.frame);
        Tweens tweens;
        std::vector<float> values;
        tweens.Float(
            c.from, c.to, 1, [&](float v) { values.push_back(v); }, Options().With(c.ease));
        for (int i = 0; i < 200; ++i) tweens.Update(c.frame);
        ASSERT_FALSE(values.empty());
        // Compared exactly, not with a tolerance: the end value has to be delivered as it was
        // given, not as from plus a scaled difference.
        EXPECT_EQ(values.back(), c.to);
        // One call starts the clock, and the rest are the frames needed to reach 1 s, rounded up:
        // a frame of 0.3 needs 4, so 5 calls. The small 1e-6 keeps a quotient a hair above 60 from
        // being rounded up to 61.
        EXPECT_EQ(values.size(), static_cast<size_t>(std::ceil(1 / c.frame - 1e-6)) + 1);
    }
}

TEST(Tweens, IntegerTweensRoundToTheNearestWholeNumber)
{
    Tweens tweens;
    std::vector<int32_t> values;
    tweens.Int(
        0, 10, 1, [&](int32_t v) { values.push_back(v); }, Options().With(Ease::Linear));
    // Steps of 0.04 s move a linear tween from 0 to 10 by 0.4 each. The end comes after 25 steps,
    // which with the starting call makes 26 values.
    for (int i = 0; i < 40; ++i) tweens.Update(0.04);
    // 0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2, 3.6 ...
    ASSERT_EQ(values.size(), 26u);
    EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 10),
              (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 2, 3, 3, 4}));
    EXPECT_EQ(values.back(), 10);

    struct Case {
        int32_t from, to;
    };
    // The span from INT32_MIN to 7 does not fit 32 bits, and a float cannot hold INT32_MAX
    // exactly, so these ends fail if the arithmetic is done in either type. The last case counts
    // downwards.
    for (const Case c : {Case{0, INT32_MAX}, Case{INT32_MIN, 7}, Case{10, -10}}) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Tweens extremes;
        std::vector<int32_t> seen;
        extremes.Int(c.from, c.to, 1, [&](int32_t v) { seen.push_back(v); });
        for (int i = 0; i < 70; ++i) extremes.Update(kFrame);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.from);
        EXPECT_EQ(seen.back(), c.to);
    }
}

TEST(Tweens, CountUpRisesAddUpToTheAmount)
{
    // The reward count-up adds the rise of each update to the coins.
    Tweens tweens;
    int32_t counted = 0, coins = 1000;
    bool done = false;
    tweens.Int(
        0, 550, 2,
        [&](int32_t value) {
            // The default curve rises without overshooting, so no update may take coins back.
            EXPECT_GE(value, counted);
            // The rises telescope: whatever the rounding in between, their sum is the last value
            // minus the first, 550 - 0, and 1000 becomes 1550.
            coins += value - counted;
            counted = value;
        },
        Options().Delay(0.5f).OnComplete([&] { done = true; }));
    for (int i = 0; i < 200; ++i) tweens.Update(kFrame);
    EXPECT_TRUE(done);
    EXPECT_EQ(coins, 1550);
}

// --- Ids --------------------------------------------------------------------------

TEST(Tweens, PausedByIdNeverCompletes)
{
    Tweens tweens;
    int ringUpdates = 0, ringDone = 0, otherDone = 0, nextRingDone = 0;
    float ring = 1;
    tweens.Float(
        1, 0, 6,
        [&](float v) {
            ring = v;
            ++ringUpdates;
        },
        Options().Id("Popup").OnComplete([&] { ++ringDone; }));
    tweens.Float(
        0, 1, 6, [](float) {}, Options().Id("bubbleMassage").OnComplete([&] { ++otherDone; }));
    for (int i = 0; i < 120; ++i) tweens.Update(kFrame);

    // A pause takes the tween out of the running count at once, which leaves the one with the
    // other id.
    tweens.PauseById("Popup");
    const float pausedAt = ring;
    const int updatesBefore = ringUpdates;
    EXPECT_EQ(tweens.RunningCount(), 1u);
    // The next ring, made after the pause with the same id, runs normally.
    tweens.Float(
        1, 0, 6, [](float) {}, Options().Id("Popup").OnComplete([&] { ++nextRingDone; }));
    // 1200 updates are 20 s, far beyond the 6 s that either tween needs, so the paused ring had
    // ample time to complete if it were still running.
    for (int i = 0; i < 1200; ++i) tweens.Update(kFrame);

    EXPECT_EQ(ringDone, 0);
    EXPECT_EQ(ringUpdates, updatesBefore);
    EXPECT_EQ(ring, pausedAt);
    EXPECT_EQ(otherDone, 1);
    EXPECT_EQ(nextRingDone, 1);
    // The id now belongs to the paused ring and to the later one that has completed. Only the
    // paused ring's own completion counter is checked after the restart.
    tweens.RestartById("Popup");
    for (int i = 0; i < 1200; ++i) tweens.Update(kFrame);
    EXPECT_EQ(ringDone, 0) << "a paused tween is not brought back by a restart";
}

TEST(Tweens, RestartByIdStartsOverDelayIncluded)
{
    Tweens tweens;
    int update = 0;
    std::vector<int> starts, completions;
    float value = -1, other = -1;
    tweens.Float(
        0, 1, 1, [&](float v) { value = v; },
        Options()
            .Delay(0.5f)
            .With(Ease::Linear)
            .Id("bubbleMassage")
            .OnStart([&] { starts.push_back(update); })
            .OnComplete([&] { completions.push_back(update); }));
    tweens.Float(
        0, 1, 2, [&](float v) { other = v; }, Options().With(Ease::Linear).Id("other"));

    // Update 61 is 1 s on the clock. Half a second of that was delay, so the linear value is at
    // 0.5 when the restart comes.
    for (update = 1; update <= 61; ++update) tweens.Update(kFrame);
    EXPECT_NEAR(value, 0.5, 1e-4);
    tweens.RestartById("bubbleMassage");
    // The clock starts over at the next update, then waits the delay again.
    for (update = 62; update <= 200; ++update) {
        tweens.Update(kFrame);
        // The restarted clock is zero on update 62, so on 91 it stands at 29 / 60 s, one update
        // short of the end of the delay. The old value stays until update 92 starts the tween
        // again.
        if (update == 91) {
            EXPECT_NEAR(value, 0.5, 1e-4) << "held during the delay";
        }
    }
    EXPECT_EQ(starts, (std::vector<int>{31, 92}));
    // There is one completion because the first run was cut off halfway. The second starts on 92
    // and needs 60 more updates.
    EXPECT_EQ(completions, (std::vector<int>{152}));
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(other, 1.0f) << "other ids run on untouched";
}

// --- Callbacks during an update ----------------------------------------------------

TEST(Tweens, CallbacksMayStartRestartAndPauseTweens)
{
    Tweens tweens;
    int update = 0;
    std::vector<int> followerUpdates;
    int restartedStarts = 0, selfPausedDone = 0, chained = 0;

    // A completion that starts a new tween: it begins on the next update.
    tweens.Float(
        0, 1, 0.5f, [](float) {}, Options().OnComplete([&] {
            // The outer tween completes on update 31. The new one must wait for update 32, and its
            // 0.05 s are 3 more updates, hence 32 to 35 below.
            tweens.Float(0, 1, 0.05f, [&](float) { followerUpdates.push_back(update); });
        }));
    // An update that restarts another tween.
    tweens.Float(
        0, 1, 1, [](float) {}, Options().Id("restarted").OnStart([&] { ++restartedStarts; }));
    tweens.Float(0, 1, 0.1f, [&](float) {
        // The other tween has already started on update 1, so restarting it here brings a second
        // onStart, which makes restartedStarts 2.
        if (update == 3) tweens.RestartById("restarted");
    });
    // A tween that pauses itself.
    tweens.Float(
        0, 1, 1,
        [&](float v) {
            // The pause comes from inside the tween's own update callback, and it must still
            // prevent the completion.
            if (v > 0.5f) tweens.PauseById("self");
        },
        Options().Id("self").OnComplete([&] { ++selfPausedDone; }));
    // Updates that each start another tween, growing the list while it is walked.
    tweens.Float(0, 1, 1, [&](float) {
        // A 1 s tween makes 61 updates, so 61 tweens are added during the walk. Each has to
        // complete exactly once, so none may be lost when the list grows.
        tweens.Float(
            0, 1, 0.1f, [](float) {}, Options().OnComplete([&] { ++chained; }));
    });

    for (update = 1; update <= 200; ++update) tweens.Update(kFrame);
    EXPECT_EQ(followerUpdates, (std::vector<int>{32, 33, 34, 35}));
    EXPECT_EQ(restartedStarts, 2);
    EXPECT_EQ(selfPausedDone, 0);
    EXPECT_EQ(chained, 61);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

// --- Moves ------------------------------------------------------------------------

TEST(Tweens, MoveStartsFromWhereTheObjectIsWhenItStarts)
{
    GameObject fan("Fan");
    fan.SetPosition({1, 2, 3});
    Tweens tweens;
    bool done = false;
    tweens.Move(fan, {11, 2, -7}, 3,
                Options().Delay(0.5f).With(Ease::Linear).OnComplete([&] { done = true; }));
    tweens.Update(kFrame);
    fan.SetPosition({-9, 2, 13});  // moved during the delay
    // These bring the count to 31 updates, where the delay has just run out. A move that takes its
    // start from the current position has not gone anywhere yet.
    for (int i = 0; i < 30; ++i) tweens.Update(kFrame);
    EXPECT_EQ(fan.position(), (Vec3{-9, 2, 13})) << "still waiting";
    // Now 2 s on the clock, 1.5 s into a 3 s move. Halfway from -9 to 11 is 1, and from 13 to -7
    // is 3. A start remembered from when the tween was made would give 6 and -2.
    for (int i = 0; i < 90; ++i) tweens.Update(kFrame);
    EXPECT_NEAR(fan.position().x, 1, 1e-4);
    EXPECT_NEAR(fan.position().z, 3, 1e-4);
    for (int i = 0; i < 200; ++i) tweens.Update(kFrame);
    EXPECT_TRUE(done);
    EXPECT_EQ(fan.position(), (Vec3{11, 2, -7}));
}

TEST(Tweens, MoveWorksInWorldSpaceAndForgetDropsTheSubtree)
{
    GameObject crowd("Crowd");
    crowd.SetPosition({100, 0, 0});
    GameObject& fan = crowd.AddChild(std::make_unique<GameObject>("Fan"));
    fan.SetLocalPosition({0, 0, 5});
    GameObject other("Other");

    Tweens tweens;
    tweens.Move(fan, {90, 0, 0}, 1);
    tweens.Move(other, {1, 1, 1}, 1);
    for (int i = 0; i < 61; ++i) tweens.Update(kFrame);
    EXPECT_EQ(fan.position(), (Vec3{90, 0, 0}));
    // The target was given in world space. Under a parent at x = 100, reaching x = 90 means a
    // local x of -10.
    EXPECT_EQ(fan.localPosition(), (Vec3{-10, 0, 0}));

    tweens.Move(fan, {0, 0, 0}, 1);
    tweens.Move(other, {2, 2, 2}, 1);
    // The first update starts the clock and the second moves the fan, so Forget catches it between
    // its start and its target.
    tweens.Update(kFrame);
    tweens.Update(kFrame);
    const Vec3 before = fan.position();
    // Forget is given the parent, not the fan that is moving, so the fan's tween must be found
    // through the tree. The other object's move is kept.
    tweens.Forget(crowd);
    EXPECT_EQ(tweens.RunningCount(), 1u);
    for (int i = 0; i < 61; ++i) tweens.Update(kFrame);
    EXPECT_EQ(fan.position(), before);
    EXPECT_EQ(other.position(), (Vec3{2, 2, 2}));
}

// --- Presets ----------------------------------------------------------------------

class RecordingCheck : public SceneCheck {
public:
    void Fail(std::string_view field, std::string_view what) override
    {
        // Copies both texts, since a string_view does not keep the characters it points to alive.
        failures.push_back(std::string(field) + ": " + std::string(what));
    }
    std::vector<std::string> failures;
};

TEST(TweenPreset, ChecksItsSceneValues)
{
    TweenPreset good;
    good.kind = "fade";
    good.ease = "inOutSine";
    RecordingCheck fine;
    good.Validate(fine);
    EXPECT_TRUE(fine.failures.empty());

    TweenPreset bad;
    bad.kind = "spin";
    bad.ease = "bounce";
    bad.duration = -1;
    RecordingCheck check;
    bad.Validate(check);
    ASSERT_EQ(check.failures.size(), 3u);
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The
    // wording after the field name is left free, but the order kind, ease, duration is fixed.
    EXPECT_EQ(check.failures[0].rfind("kind: ", 0), 0u);
    EXPECT_EQ(check.failures[1].rfind("ease: ", 0), 0u);
    EXPECT_EQ(check.failures[2].rfind("duration: ", 0), 0u);
}

class TweenPresetTest : public testing::Test {
protected:
    TweenPresetTest()
    {
        // The tree is built and the presets are filled in before Start takes ownership of the
        // root. Moving the unique_ptr does not move the objects, so the raw pointers kept here
        // stay valid.
        auto root = std::make_unique<GameObject>("Root");
        coin = &AddObject(*root, "Coin");
        rise = &Preset(*coin, "moveBy");
        // Duration and delay stay at their defaults, which the tests below rely on being 1 s and
        // none. The linear curve makes the halfway height easy to predict.
        rise->offsetY = 100;
        rise->ease = "linear";
        fade = &Preset(*coin, "fade");
        fade->from = 1;
        fade->to = 0;
        fade->hideOnComplete = true;
        for (const char* name : {"BubbleA", "BubbleB"}) {
            GameObject& bubble = AddObject(*root, name);
            TweenPreset& grow = Preset(bubble, "scale");
            grow.id = "bubbleMassage";
            grow.from = 0.25f;
            grow.to = 1;
            grow.delay = 0.5f;
            grow.duration = 0.5f;
            bubbles.push_back(&bubble);
        }
        other = &AddObject(*root, "Other");
        Preset(*other, "scale").id = "other";
        game.Start(std::move(root));
    }

    static TweenPreset& Preset(GameObject& object, std::string kind)
    {
        TweenPreset& preset = Add<TweenPreset>(object);
        preset.kind = std::move(kind);
        return preset;
    }

    Tweens& tweens() { return game.engine.tweens(); }

    TestEngine game;
    GameObject* coin = nullptr;
    TweenPreset* rise = nullptr;
    TweenPreset* fade = nullptr;
    std::vector<GameObject*> bubbles;
    GameObject* other = nullptr;
};

TEST_F(TweenPresetTest, RestartByIdRestartsEveryPresetWithThatIdDelayIncluded)
{
    // Neither bubble has played yet: a restart by id also starts presets that were idle. The start
    // value is applied at once, before any frame runs.
    tweens().RestartById("bubbleMassage");
    for (GameObject* bubble : bubbles) EXPECT_EQ(bubble->scale, 0.25f) << "waits at the start value";
    game.Frames(30);
    for (GameObject* bubble : bubbles) EXPECT_EQ(bubble->scale, 0.25f) << bubble->name();
    // Frame 45 is 44 / 60 s on the clock, about 0.23 s into the 0.5 s growth, so the scale is
    // strictly between its ends. Sixteen more frames make 61, the end.
    game.Frames(15);
    for (GameObject* bubble : bubbles) {
        EXPECT_GT(bubble->scale, 0.25f);
        EXPECT_LT(bubble->scale, 1);
    }
    game.Frames(16);
    for (GameObject* bubble : bubbles) EXPECT_EQ(bubble->scale, 1.0f);
    EXPECT_EQ(other->scale, 1.0f);
    EXPECT_FALSE(other->GetComponent<TweenPreset>()->playing());

    // Restarted halfway: back to the start, delay and all.
    tweens().RestartById("bubbleMassage");
    game.Frames(45);
    tweens().RestartById("bubbleMassage");
    // Thirty frames after the second restart the clock is at 29 / 60 s, still inside the delay.
    // Two running tweens, not four, show that the restart replaced the earlier runs.
    game.Frames(30);
    for (GameObject* bubble : bubbles) EXPECT_EQ(bubble->scale, 0.25f);
    EXPECT_EQ(tweens().RunningCount(), 2u);
}

TEST_F(TweenPresetTest, RestartPresetsPlaysTheObjectsOwnPresets)
{
    coin->SetPosition({10, 20, 0});
    tweens().RestartPresets(*coin);
    EXPECT_TRUE(rise->playing());
    EXPECT_TRUE(fade->playing());
    EXPECT_FALSE(bubbles[0]->GetComponent<TweenPreset>()->playing());
    EXPECT_EQ(coin->alpha, 1.0f);

    // Frame 31 is 0.5 s, half of the 100 to rise, so y is 20 + 50 = 70.
    game.Frames(31);
    EXPECT_NEAR(coin->position().y, 70, 1e-3);
    EXPECT_TRUE(coin->activeSelf());
    game.Frames(30);
    EXPECT_EQ(coin->position(), (Vec3{10, 120, 0}));
    EXPECT_EQ(coin->alpha, 0.0f);
    EXPECT_FALSE(coin->activeSelf()) << "hidden at the end";
    EXPECT_EQ(tweens().RunningCount(), 0u);

    // The next award puts the pop back and plays it from there.
    coin->SetPosition({-5, 0, 0});
    coin->SetActive(true);
    tweens().RestartPresets(*coin);
    EXPECT_EQ(coin->alpha, 1.0f);
    game.Frames(61);
    EXPECT_EQ(coin->position(), (Vec3{-5, 100, 0}));
}

TEST_F(TweenPresetTest, PausedPresetStaysWhereItIs)
{
    rise->id = "Popup";
    tweens().RestartPresets(*coin);
    game.Frames(20);
    tweens().PauseById("Popup");
    const Vec3 at = coin->position();
    // Long enough for the fade, which was started together with the rise, to finish and hide the
    // coin.
    game.Frames(120);
    EXPECT_EQ(coin->position(), at);
    EXPECT_FALSE(rise->playing());
    EXPECT_FALSE(coin->activeSelf()) << "the fade has no id and ran on";
}

TEST_F(TweenPresetTest, AutoPlayRestartsWheneverTheObjectIsShown)
{
    fade->autoPlay = true;
    coin->SetActive(false);
    // Neither end of the fade, so the 1.0 expected after showing proves that the start value was
    // applied at once.
    coin->alpha = 0.5f;
    EXPECT_FALSE(fade->playing());
    coin->SetActive(true);
    EXPECT_TRUE(fade->playing());
    EXPECT_FALSE(rise->playing());
    EXPECT_EQ(coin->alpha, 1.0f);
    game.Frames(61);
    EXPECT_EQ(coin->alpha, 0.0f);
    EXPECT_FALSE(coin->activeSelf());
    // The fade hid the coin itself on completion, and showing it again has to play the preset a
    // second time.
    coin->SetActive(true);
    EXPECT_TRUE(fade->playing());
}

TEST_F(TweenPresetTest, SpawnedCopyIsAFreshPresetOfItsOwn)
{
    tweens().RestartPresets(*coin);
    // The original is in mid-play when it is copied. The copy takes over settings such as offsetY,
    // but not the playing state.
    game.Frames(10);
    GameObject& copy = game.engine.Spawn(*coin, {0, 0, 0}, Quat::Identity());
    TweenPreset* copyRise = copy.GetComponent<TweenPreset>();
    ASSERT_NE(copyRise, nullptr);
    ASSERT_NE(copyRise, rise);
    EXPECT_FALSE(copyRise->playing());
    EXPECT_EQ(copyRise->offsetY, 100);

    // Registered by its own Awake: the service plays it, apart from the original.
    copy.SetPosition({0, 0, 0});
    tweens().RestartPresets(copy);
    game.Frames(61);
    EXPECT_EQ(copy.position(), (Vec3{0, 100, 0}));
    EXPECT_FALSE(rise->playing());

    // Destroyed: it leaves the service, which runs on without it.
    tweens().RestartPresets(copy);
    game.Frames(5);
    game.engine.Destroy(copy);
    game.Frames(5);
    tweens().RestartPresets(*coin);
    // The coin's rise and fade are the two. A higher count would mean that tweens of the destroyed
    // copy were still in the service.
    EXPECT_EQ(tweens().RunningCount(), 2u);
    game.Frames(61);
    EXPECT_EQ(tweens().RunningCount(), 0u);
}

}  // namespace
}  // namespace encore

#include "platform/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace encore {
namespace {

class Owner : public ComponentOf<Owner> {
public:
    static constexpr std::string_view kType = "Owner";
};

class SchedulerTest : public testing::Test {
protected:
    struct Ran {
        std::string call;  // "operation", or "b.operation" for the second owner
        double due;        // the scheduler's time while it ran
        double frame;      // the time passed to RunDue
    };

    // Runs frames of `step` seconds from the last frame up to `until`.
    void RunFrames(double until, double step)
    {
        const double start = frame_;
        for (int n = 1; start + n * step <= until + 1e-9; ++n) {
            frame_ = start + n * step;
            scheduler.RunDue(frame_);
        }
    }

    // Back to time 0 with nothing scheduled and nothing recorded.
    void Reset()
    {
        scheduler.CancelAll(a);
        scheduler.CancelAll(b);
        scheduler.SetNow(0);
        frame_ = 0;
        ran.clear();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Ran& r : ran) names.push_back(r.call);
        return names;
    }

    Owner a, b;
    // Extra work a call does when it runs, by operation name.
    std::map<std::string, std::function<void()>> effects;
    std::vector<Ran> ran;
    Scheduler scheduler{[this](Component& owner, const std::string& operation) {
        ran.push_back({(&owner == &b ? "b." : "") + operation, scheduler.now(), frame_});
        if (const auto effect = effects.find(operation); effect != effects.end()) effect->second();
    }};

private:
    double frame_ = 0;
};

TEST_F(SchedulerTest, DueCallsRunEarliestFirstAndTiesInSchedulingOrder)
{
    scheduler.Invoke(a, "late", 2);
    scheduler.Invoke(a, "early", 1);
    scheduler.Invoke(b, "tieFirst", 1.5);
    scheduler.Invoke(a, "tieSecond", 1.5);

    scheduler.RunDue(0.99);
    EXPECT_TRUE(ran.empty());

    scheduler.RunDue(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"early", "b.tieFirst", "tieSecond", "late"}));
    scheduler.RunDue(10);
    EXPECT_EQ(ran.size(), 4u) << "one-shot calls run once";
}

TEST_F(SchedulerTest, SixtyFramesOfASixtiethReachOneSecond)
{
    scheduler.Invoke(a, "tick", 1.0);
    double time = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        time += 1.0 / 60;
        scheduler.RunDue(time);
        EXPECT_EQ(ran.size(), frame < 60 ? 0u : 1u) << "frame " << frame;
    }
}

// A repeating show that schedules a hide one period later: at every later
// show the hide (scheduled during the previous show's run) goes first, so
// the new bubble stays up, whatever the frame length.
TEST_F(SchedulerTest, CallScheduledDuringARepeatRunsBeforeTheRepeatItTiesWith)
{
    struct Case {
        double first, period, step;
    };
    const Case cases[] = {
        {5, 10, 1.0 / 60}, {5, 10, 0.7}, {5, 10, 20}, {0.1, 0.1, 1.0 / 60}, {0.1, 0.1, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "first " << c.first << " period " << c.period << " frame " << c.step);
        Reset();
        effects["ShowBubble"] = [&] { scheduler.Invoke(a, "deactive", c.period); };
        scheduler.InvokeRepeating(a, "ShowBubble", c.first, c.period);
        RunFrames(c.first + 3 * c.period, c.step);
        scheduler.RunDue(c.first + 3.5 * c.period);

        EXPECT_EQ(Names(), (std::vector<std::string>{"ShowBubble", "deactive", "ShowBubble", "deactive",
                                                     "ShowBubble", "deactive", "ShowBubble"}));
    }
}

TEST_F(SchedulerTest, RepeatsKeepTheirTimesOverLongRuns)
{
    // An hour of a tenth-second repeat at sixty frames a second: call k
    // falls in the frame of k tenths, never a frame late.
    scheduler.InvokeRepeating(a, "tick", 0.1, 0.1);
    RunFrames(3600, 1.0 / 60);
    ASSERT_EQ(ran.size(), 36000u);
    for (size_t k = 0; k < ran.size(); k += 997) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(ran[k].due, 0.1 * static_cast<double>(k + 1), 1e-9);
        EXPECT_NEAR(ran[k].frame, ran[k].due, 1e-9);
    }
}

TEST_F(SchedulerTest, LongFramesCatchUpOnEveryRepeat)
{
    // Frames of 0.7 s: the income tick still pays once per second of game time.
    scheduler.InvokeRepeating(a, "CoinsEarn", 1, 1);
    scheduler.InvokeRepeating(a, "FansCounters", 15, 20);
    RunFrames(70, 0.7);
    size_t coins = 0, fans = 0;
    for (const Ran& r : ran) (r.call == "CoinsEarn" ? coins : fans)++;
    EXPECT_EQ(coins, 70u);
    EXPECT_EQ(fans, 3u);  // 15, 35, 55
}

TEST_F(SchedulerTest, RunningCallCancelsAndRearmsItself)
{
    // The popup timer restarted from inside its own tick: the old repeat is
    // gone, the new one counts from the tick.
    effects["popupringNotification"] = [this] {
        if (ran.size() > 1) return;
        scheduler.CancelInvoke(a, "popupringNotification");
        scheduler.InvokeRepeating(a, "popupringNotification", 45, 30);
    };
    scheduler.InvokeRepeating(a, "popupringNotification", 30, 30);
    RunFrames(150, 0.5);
    std::vector<double> times;
    for (const Ran& r : ran) times.push_back(r.due);
    EXPECT_EQ(times, (std::vector<double>{30, 75, 105, 135}));
}

TEST_F(SchedulerTest, RunningCallCancelsItsOwnRepeat)
{
    effects["ShowBubble"] = [this] {
        EXPECT_TRUE(scheduler.IsInvoking(a, "ShowBubble")) << "its repeat is pending while it runs";
        scheduler.CancelInvoke(a, "ShowBubble");
        EXPECT_FALSE(scheduler.IsInvoking(a, "ShowBubble"));
    };
    scheduler.InvokeRepeating(a, "ShowBubble", 5, 10);
    RunFrames(60, 1);
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(SchedulerTest, CancelDropsEveryPendingCallOfThatNameAndOwnerOnly)
{
    scheduler.Invoke(a, "deactive", 1);
    scheduler.Invoke(a, "deactive", 2);
    scheduler.InvokeRepeating(a, "deactive", 1, 1);
    scheduler.Invoke(a, "ShowBubble", 1);
    scheduler.Invoke(b, "deactive", 1);
    EXPECT_TRUE(scheduler.IsInvoking(a, "deactive"));

    scheduler.CancelInvoke(a, "deactive");
    EXPECT_FALSE(scheduler.IsInvoking(a, "deactive"));
    EXPECT_TRUE(scheduler.IsInvoking(b, "deactive"));
    scheduler.RunDue(5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ShowBubble", "b.deactive"}));

    scheduler.InvokeRepeating(a, "CoinsEarn", 1, 1);
    scheduler.Invoke(a, "deactive", 1);
    scheduler.Invoke(b, "FansCounters", 1);
    scheduler.CancelAll(a);
    ran.clear();
    scheduler.RunDue(10);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.FansCounters"}));
}

TEST_F(SchedulerTest, CallsDueAtOnceRunInTheSameRun)
{
    // A call made due by another call runs before RunDue returns, after the
    // calls already due at that time; one made between runs waits for the next.
    effects["first"] = [this] { scheduler.Invoke(a, "now", 0); };
    scheduler.Invoke(a, "first", 1);
    scheduler.Invoke(a, "alsoAtOne", 1);
    scheduler.Invoke(a, "later", 1.5);
    scheduler.RunDue(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "alsoAtOne", "now", "later"}));
    EXPECT_EQ(ran[2].due, 1.0);

    ran.clear();
    scheduler.Invoke(a, "fromUpdate", 0);
    EXPECT_TRUE(ran.empty());
    scheduler.RunDue(2 + 1.0 / 60);
    EXPECT_EQ(Names(), (std::vector<std::string>{"fromUpdate"}));
}

}  // namespace
}  // namespace encore

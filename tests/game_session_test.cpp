/*
 * Drives a game session frame by frame with a hand-moved clock and an in-memory store, and checks
 * what a restart does to the running game and its save. A rig wires the session to its services;
 * the tests begin a run, play frames of 1/60 s and read the results back from the store. They
 * cover a restart whose replace step succeeds and one whose step throws.
 */
#include <gtest/gtest.h>

#include "platform/load/SceneLoader.h"
#include "platform/save/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/GameSession.h"
#include "platform/services/Clock.h"
#include "tests/support/DemoCounter.h"

namespace encore {
namespace {

// The demo counter adds one to "DemoCount" every second of game time, counts
// its creation steps in "DemoRuns" and its quit steps in "DemoQuits".
constexpr const char* kScene =
    R"({"objects": [{"name": "Counter", "components": [{"type": "DemoCounter"}]}]})";

struct SessionRig {
    SessionRig()
        : session({7, false, RuntimePlatform::Other, {}},
                  [] { return LoadSceneText(kScene, "test scene", DemoFactory()); })
    {
        session.UseStore(store);
        session.Connect(clock, audio, haptics);
    }
    // Abandon is called here while the store, clock and audio still exist; they are declared after
    // the session, so they are destroyed before it.
    ~SessionRig() { session.Abandon(); }

    void Play(int frames)
    {
        for (int i = 0; i < frames; ++i) session.Frame(1.0 / 60, false);
    }
    int32_t Saved(const char* key) const { return store.GetInt(key, 0); }

    GameSession session;
    MemoryStore store;
    ManualClock clock{WallTime{}};
    SilentAudio audio;
    RecordedHaptics haptics{session.services().events};
};

TEST(GameSession, ARestartQuitsThenReplacesThenBeginsARunOfItsOwnClock)
{
    SessionRig rig;
    rig.session.Begin();
    // 150 frames are 2.5 s, so half a second is left over that must not carry into the new run.
    rig.Play(150);
    ASSERT_EQ(rig.Saved("DemoCount"), 2);
    bool replacedBetweenRuns = false;
    rig.session.Restart([&] {
        replacedBetweenRuns = !rig.session.running() && rig.Saved("DemoQuits") == 1;
        rig.store.SetInt("DemoCount", 100);
    });
    EXPECT_TRUE(replacedBetweenRuns);
    EXPECT_EQ(rig.Saved("DemoRuns"), 2);
    EXPECT_EQ(rig.session.time(), 0);
    // The new run's ticks count from its own start, not the run before's.
    rig.Play(59);
    EXPECT_EQ(rig.Saved("DemoCount"), 100);
    rig.Play(1);
    EXPECT_EQ(rig.Saved("DemoCount"), 101);
}

TEST(GameSession, AReplaceThatFailsIsThrownOnceTheGamePlaysOnTheSaveAsItWas)
{
    SessionRig rig;
    rig.session.Begin();
    rig.Play(60);
    EXPECT_THROW(rig.session.Restart([] { throw SaveError("the disk is full"); }), SaveError);
    ASSERT_TRUE(rig.session.running());
    EXPECT_EQ(rig.Saved("DemoRuns"), 2);
    EXPECT_EQ(rig.Saved("DemoCount"), 1);
    rig.Play(60);
    EXPECT_EQ(rig.Saved("DemoCount"), 2);
}

}  // namespace
}  // namespace encore

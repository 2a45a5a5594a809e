/*
 * Drives audio sources through a small scene and checks two outcomes: the events that Play and
 * Pause record, and whether a source still counts as playing after frames have moved the time on.
 * Objects and sources are set up first, Begin starts the scene, and each Frame call then advances
 * it by the given seconds. The last case replaces the rig with a hand-assembled engine and a
 * recording backend, to see which sources are dropped when an object is destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/SceneRig.h"

namespace encore {
namespace {

using testing::AddComponent;
using testing::AddObject;
using ::testing::ElementsAre;
using testing::SceneRig;

TEST(AudioSource, PlayAndPauseAreRecordedUnderTheBoundNameOrThePath)
{
    SceneRig rig;
    GameObject& sounds = AddObject(rig.root(), "Sounds");
    AudioSource& click = AddComponent<AudioSource>(AddObject(sounds, "Click"));
    AudioSource& music = AddComponent<AudioSource>(AddObject(sounds, "Music"));
    // A bound name replaces the scene path in the events; Click has none and is reported as
    // /Sounds/Click.
    music.boundName = "AudioManager.BackgroundMusic";
    rig.Begin();

    click.Play();
    music.Play();
    music.Pause();

    EXPECT_THAT(rig.events.Take(),
                ElementsAre(R"({"kind":"audio","source":"/Sounds/Click","action":"play"})",
                            R"({"kind":"audio","source":"AudioManager.BackgroundMusic","action":"play"})",
                            R"({"kind":"audio","source":"AudioManager.BackgroundMusic","action":"pause"})"));
    EXPECT_TRUE(click.IsPlaying());
    EXPECT_FALSE(music.IsPlaying());
}

// One frame of `step` seconds per entry; whether the source plays after each.
std::vector<bool> PlayingAfter(SceneRig& rig, const AudioSource& source, int frames, double step)
{
    std::vector<bool> playing;
    for (int i = 0; i < frames; ++i) {
        rig.Frame(step);
        playing.push_back(source.IsPlaying());
    }
    return playing;
}

TEST(SilentAudio, OneShotsPlayForTheirLengthAndLoopsUntilPaused)
{
    SceneRig rig;
    AudioSource& coin = AddComponent<AudioSource>(AddObject(rig.root(), "Coin"));
    coin.length = 0.5f;
    AudioSource& track = AddComponent<AudioSource>(AddObject(rig.root(), "Track"));
    track.loop = true;
    rig.Begin();

    coin.Play();
    track.Play();
    // With a length of 0.5 the coin has played 0.2 and 0.4 seconds after two frames and is over at
    // 0.6.
    EXPECT_THAT(PlayingAfter(rig, coin, 4, 0.2), ElementsAre(true, true, false, false));
    EXPECT_TRUE(track.IsPlaying());

    // Playing again starts the clip over.
    coin.Play();
    rig.Frame(0.4);
    coin.Play();
    // Counted from the second Play, the frames end at 0.2, 0.4 and 0.6. Had the clip carried on
    // from 0.4, it would already be over after the first of them.
    EXPECT_THAT(PlayingAfter(rig, coin, 3, 0.2), ElementsAre(true, true, false));

    track.Pause();
    rig.Frame(1);
    EXPECT_FALSE(track.IsPlaying());
    track.Play();
    EXPECT_TRUE(track.IsPlaying());
}

TEST(SilentAudio, APausedOneShotResumesWhereItStopped)
{
    SceneRig rig;
    AudioSource& cheer = AddComponent<AudioSource>(AddObject(rig.root(), "Cheer"));
    cheer.length = 1;
    rig.Begin();

    cheer.Play();
    rig.Frame(0.6);
    cheer.Pause();
    rig.Frame(5);
    EXPECT_FALSE(cheer.IsPlaying());

    cheer.Play();
    // The clip goes on from 0.6 of its 1 second: 0.9 still plays and 1.2 is past the end. The 5
    // seconds spent paused do not count, and a restart would have given true twice.
    EXPECT_THAT(PlayingAfter(rig, cheer, 2, 0.3), ElementsAre(true, false));
}

// Notes which sources the engine tells it to forget.
class ForgetfulAudio final : public AudioBackend {
public:
    void Play(AudioSource&) override {}
    void Pause(AudioSource&) override {}
    bool IsPlaying(const AudioSource&) const override { return false; }
    void Update(double) override {}
    // Reads the name through the owning object, so the engine has to call this while that object
    // still exists.
    void Forget(const AudioSource& source) override { forgotten.push_back(source.gameObject().name()); }
    std::vector<std::string> forgotten;
};

TEST(AudioSource, DestroyingAnObjectForgetsTheSourcesInItsSubtree)
{
    // The services are declared before the engine, so they are destroyed after it and its pointers
    // to them stay valid for its whole life.
    MemoryStore store;
    ForgetfulAudio audio;
    EventLog events;
    Log log{events};
    Services services;
    services.store = &store;
    services.audio = &audio;
    services.log = &log;
    services.events = &events;
    Engine engine(services);
    Scene scene{std::make_unique<GameObject>(""), nullptr};
    GameObject& fan = AddObject(*scene.root, "Fan");
    AddComponent<AudioSource>(fan);
    AddComponent<AudioSource>(AddObject(fan, "Voice"));
    AddComponent<AudioSource>(AddObject(*scene.root, "Music"));
    engine.Load(std::move(scene));
    engine.Begin();

    engine.Destroy(fan);

    // The parent's source comes before the child's, Music lies outside the subtree, and no frame
    // has to pass after Destroy for the calls to arrive.
    EXPECT_THAT(audio.forgotten, ElementsAre("Fan", "Voice"));
}

}  // namespace
}  // namespace encore

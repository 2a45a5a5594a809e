// Sound, music and vibration settings: the stored settings at start, the
// three toggles, the click sound and the haptic pulse.

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "tests/support/GameFixture.h"
#include "venue/AudioManager.h"

namespace encore {
namespace {

using testing::CoreScene;
using testing::CountAudio;
using testing::CountHaptics;
using testing::GameFixture;

// The source name under which the click appears in the recorded audio events.
constexpr const char* kClick = "AudioManager.Button";

Toggle& SettingsToggle(const GameFixture& game, const std::string& name)
{
    return game.Widget<Toggle>("/Canvas/Settings/" + name);
}

TEST(Settings, StoredSettingsSwitchTheTogglesAndTheMusicAtStart)
{
    struct Case {
        const char* vibration;  // nullptr: never stored
        const char* sound;
        const char* music;
        bool vibrationOn, soundOn, musicOn;
    };
    // A setting that was never stored counts as on. Each one is switched off alone and then all
    // together, so that a mix-up between two of them would show.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true, true, true}, {"Yes", "Yes", "Yes", true, true, true},
        {"No", nullptr, nullptr, false, true, true},   {nullptr, "No", nullptr, true, false, true},
        {nullptr, nullptr, "No", true, true, false},   {"No", "No", "No", false, false, false},
    };
    for (const Case& c : cases) {
        // A new game for each case, so no setting is carried over. The store has to be filled
        // before Launch, because the start reads it.
        GameFixture game;
        if (c.vibration) game.store.SetString("Vibration", c.vibration);
        if (c.sound) game.store.SetString("IsSoundOn", c.sound);
        if (c.music) game.store.SetString("IsMusicOn", c.music);
        // The drummer must have joined for his part to play at all; without this line the check on
        // him would fail whenever music is on.
        game.store.SetString("IsDrummerOn", "Yes");
        game.Launch(CoreScene());
        const auto started = game.TakeEvents();
        const AudioManager& audio = game.Controller<AudioManager>();

        SCOPED_TRACE(std::string("vibration ") + (c.vibration ? c.vibration : "-") + ", sound " +
                     (c.sound ? c.sound : "-") + ", music " + (c.music ? c.music : "-"));
        EXPECT_EQ(SettingsToggle(game, "Vibration").isOn(), c.vibrationOn);
        EXPECT_EQ(SettingsToggle(game, "Sound").isOn(), c.soundOn);
        EXPECT_EQ(SettingsToggle(game, "Music").isOn(), c.musicOn);
        EXPECT_EQ(audio.MusicVocalist->IsPlaying(), c.musicOn);
        EXPECT_EQ(audio.MusicDrammer->IsPlaying(), c.musicOn) << "a joined member follows the music setting";
        // A toggle switched off at start stores the same setting again, and
        // neither clicks nor pulses.
        EXPECT_EQ(game.store.GetString("Vibration", ""), c.vibrationOn ? (c.vibration ? "Yes" : "") : "No");
        // The start writes nothing for a toggle that stays on: a setting never stored still reads
        // as the default "", and a stored "Yes" stays "Yes".
        EXPECT_EQ(game.store.GetString("IsSoundOn", ""), c.soundOn ? (c.sound ? "Yes" : "") : "No");
        EXPECT_EQ(CountAudio(started, kClick, "play"), 0u);
        EXPECT_EQ(CountHaptics(started), 0u);
    }
}

// Follows words that are neither "No" nor "Yes". Lower-case "yes" is not "No", so the toggle stays
// on, and it is not "Yes" either, so the manager neither clicks nor pulses. An empty string that
// was saved behaves like any other such word, unlike a setting that was never stored.
TEST(Settings, ASettingSavedAsAnotherWordKeepsItsToggleOnButOnlyYesSwitchesItOn)
{
    // The start tests for "No", the click and the pulse for "Yes".
    for (const char* word : {"yes", "", "Off"}) {
        SCOPED_TRACE(std::string("saved \"") + word + "\"");
        GameFixture game;
        game.store.SetString("IsSoundOn", word);
        game.store.SetString("Vibration", word);
        game.Launch(CoreScene());
        EXPECT_TRUE(SettingsToggle(game, "Sound").isOn());
        EXPECT_TRUE(SettingsToggle(game, "Vibration").isOn());
        // Drops the events of the start, so the counts below belong to the two direct calls alone.
        game.TakeEvents();

        GameManager& manager = game.Controller<GameManager>();
        manager.ButtonSoundPlay();
        manager.Vibrate();
        const auto events = game.TakeEvents();
        EXPECT_EQ(CountAudio(events, kClick, "play"), 0u);
        EXPECT_EQ(CountHaptics(events), 0u);
    }
}

TEST(Settings, SwitchingSoundOnClicksOnceAndSwitchingItOffIsSilent)
{
    GameFixture game;
    game.store.SetString("IsSoundOn", "No");
    game.Launch(CoreScene());
    game.TakeEvents();

    // The click comes although the stored setting was "No" until this moment, so it has to follow
    // the new setting and not the old one.
    SettingsToggle(game, "Sound").SetIsOn(true);
    EXPECT_EQ(game.store.GetString("IsSoundOn", ""), "Yes");
    EXPECT_EQ(CountAudio(game.TakeEvents(), kClick, "play"), 1u);

    SettingsToggle(game, "Sound").SetIsOn(false);
    EXPECT_EQ(game.store.GetString("IsSoundOn", ""), "No");
    EXPECT_EQ(CountAudio(game.TakeEvents(), kClick, "play"), 0u);

    // Asks the manager directly, since the toggle's own silence does not show that other callers
    // are silenced too.
    game.Controller<GameManager>().ButtonSoundPlay();
    EXPECT_EQ(CountAudio(game.TakeEvents(), kClick, "play"), 0u) << "no click while sound is off";
}

TEST(Settings, SwitchingVibrationOnPulsesOnceAndWhileOffNothingPulses)
{
    GameFixture game;
    game.store.SetString("Vibration", "No");
    game.Launch(CoreScene());
    game.Run(3);  // coin awards pulse while vibration is on
    game.Controller<GameManager>().Vibrate();
    // No events were taken since the launch, so this zero covers the start, the coin awards and
    // the direct call together.
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 0u);

    SettingsToggle(game, "Vibration").SetIsOn(true);
    EXPECT_EQ(game.store.GetString("Vibration", ""), "Yes");
    // Taking the events here also clears the toggle's own pulse, so that the one counted after the
    // next run is the award's.
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 1u);

    game.Run(1);
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 1u) << "the next coin award pulses";

    SettingsToggle(game, "Vibration").SetIsOn(false);
    EXPECT_EQ(game.store.GetString("Vibration", ""), "No");
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 0u);
}

TEST(Settings, ThePulseIsASelectionOnAndroidAndAPopElsewhere)
{
    struct Case {
        RuntimePlatform platform;
        const char* pulse;
    };
    for (const Case c : {Case{RuntimePlatform::Android, "selection"}, Case{RuntimePlatform::Other, "pop"}}) {
        // No vibration setting is stored in this test, so the pulse also shows that a missing
        // setting counts as on for the manager, not just for the toggle.
        GameFixture game(c.platform);
        game.Launch(CoreScene());
        game.TakeEvents();
        game.Controller<GameManager>().Vibrate();
        const auto events = game.TakeEvents();
        EXPECT_EQ(CountHaptics(events), 1u) << c.pulse;
        // The total above and the count by kind here must both be one; together they rule out a
        // second pulse of the other kind.
        EXPECT_EQ(CountHaptics(events, c.pulse), 1u) << c.pulse;
    }
}

TEST(Settings, SwitchingMusicStoresItAndMovesTheVocalistAndTheBand)
{
    GameFixture game;
    // Only the guitarist has joined. The drummer stays out and serves as the counterexample at the
    // end.
    game.store.SetString("IsGuitaristOn", "Yes");
    game.Launch(CoreScene());
    const AudioManager& audio = game.Controller<AudioManager>();
    // Both parts must be playing first, or their silence after the switch would prove nothing.
    ASSERT_TRUE(audio.MusicVocalist->IsPlaying());
    ASSERT_TRUE(audio.MusicGuaitar->IsPlaying());

    SettingsToggle(game, "Music").SetIsOn(false);
    EXPECT_EQ(game.store.GetString("IsMusicOn", ""), "No");
    EXPECT_FALSE(audio.MusicVocalist->IsPlaying());
    EXPECT_FALSE(audio.MusicGuaitar->IsPlaying());

    // Switching back on must restart the vocalist and the joined members only, so it has to look
    // at who has joined and not start every part.
    SettingsToggle(game, "Music").SetIsOn(true);
    EXPECT_EQ(game.store.GetString("IsMusicOn", ""), "Yes");
    EXPECT_TRUE(audio.MusicVocalist->IsPlaying());
    EXPECT_TRUE(audio.MusicGuaitar->IsPlaying());
    EXPECT_FALSE(audio.MusicDrammer->IsPlaying()) << "a member not bought stays silent";
}

}  // namespace
}  // namespace encore

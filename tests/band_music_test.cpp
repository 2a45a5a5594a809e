// Band music and sounds: the members' tracks join as members are bought and
// follow the music setting; purchase sounds follow the sound setting.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/GameManager.h"
#include "tests/support/GameFixture.h"
#include "venue/AudioManager.h"

namespace encore {
namespace {

using testing::CoreScene;
using testing::CountAudio;
using testing::GameFixture;

// The four tracks are compared as one value, so a check also fails when a track plays that should
// be silent.
struct Tracks {
    bool vocalist, guitar, bass, drums;
    friend bool operator==(const Tracks&, const Tracks&) = default;
};

// Asks the sources themselves and not the saved flags, so the result is what is playing at this
// moment.
Tracks Playing(const AudioManager& audio)
{
    return {audio.MusicVocalist->IsPlaying(), audio.MusicGuaitar->IsPlaying(),
            audio.MusicBaseGuaitar->IsPlaying(), audio.MusicDrammer->IsPlaying()};
}

// Lets a failed comparison print the tracks by name; it stands in the namespace of Tracks so that
// the test library finds it by argument lookup.
std::ostream& operator<<(std::ostream& out, const Tracks& t)
{
    return out << "vocalist " << t.vocalist << ", guitar " << t.guitar << ", bass " << t.bass << ", drums "
               << t.drums;
}

TEST(BandMusic, AFreshGamePlaysTheVocalistAlone)
{
    GameFixture game;
    game.Launch(CoreScene());
    EXPECT_EQ(Playing(game.Controller<AudioManager>()), (Tracks{true, false, false, false}));
    // The start must not write the flags of members who have not joined, not even as "No".
    for (const char* flag : {"IsGuitaristOn", "IsBaseGuitaristOn", "IsDrummerOn"})
        EXPECT_FALSE(game.store.HasKey(flag)) << flag;
}

TEST(BandMusic, JoinedMembersPauseWithTheMusicAndPlayAgainWithIt)
{
    GameFixture game;
    // The flags are saved before the launch, since the start decides from them which tracks join.
    game.store.SetString("IsBaseGuitaristOn", "Yes");
    game.store.SetString("IsDrummerOn", "Yes");
    game.store.SetString("IsGuitaristOn", "yes");  // only the exact word counts
    game.Launch(CoreScene());
    const AudioManager& audio = game.Controller<AudioManager>();
    EXPECT_EQ(Playing(audio), (Tracks{true, false, true, true}));

    Toggle& music = game.Widget<Toggle>("/Canvas/Settings/Music");
    music.SetIsOn(false);
    EXPECT_EQ(Playing(audio), (Tracks{false, false, false, false}));
    music.SetIsOn(true);
    // Switching back on restores the same set as before: the guitar stays out, and the two saved
    // members come back with the vocalist.
    EXPECT_EQ(Playing(audio), (Tracks{true, false, true, true}));
}

TEST(BandMusic, BuyingAMemberJoinsItsTrackEvenWithMusicOff)
{
    struct Case {
        int32_t row;
        const char* flag;  // nullptr: no member with a track
        Tracks joined;
    };
    // Rows 1 to 3 carry a joining track. Row 0 is the vocalist, who needs no flag, and rows 4 and
    // -1 lie on either side of the rows with tracks; these three must change nothing.
    const Case cases[] = {
        {1, "IsGuitaristOn", {false, true, false, false}},
        {2, "IsBaseGuitaristOn", {false, false, true, false}},
        {3, "IsDrummerOn", {false, false, false, true}},
        {0, nullptr, {}},
        {4, nullptr, {}},
        {-1, nullptr, {}},
    };
    for (const Case& c : cases) {
        GameFixture game;
        // With music off the vocalist is silent too, so whatever plays after the call was started
        // by the call.
        game.store.SetString("IsMusicOn", "No");
        game.Launch(CoreScene());
        // Clears the events of the launch; otherwise the check for an empty list below would see
        // them.
        game.TakeEvents();
        AudioManager& audio = game.Controller<AudioManager>();

        audio.MusicBandPlay(c.row);
        EXPECT_EQ(Playing(audio), c.joined) << "row " << c.row;
        for (const char* flag : {"IsGuitaristOn", "IsBaseGuitaristOn", "IsDrummerOn"}) {
            const bool set = c.flag != nullptr && std::string(flag) == c.flag;
            // The fallback "absent" tells a missing key from a stored value, so a stray write of
            // "No" would fail here.
            EXPECT_EQ(game.store.GetString(flag, "absent"), set ? "Yes" : "absent")
                << "row " << c.row << " " << flag;
        }
        if (c.flag == nullptr) {
            EXPECT_TRUE(game.TakeEvents().empty()) << "row " << c.row;
        }

        // The setting applies to the new track at the next check.
        audio.CheckMusicOn();
        EXPECT_EQ(Playing(audio), (Tracks{})) << "row " << c.row;
    }
}

TEST(BandMusic, PurchaseSoundsPlayOnlyWhileSoundIsOn)
{
    for (const char* sound : {"Yes", "No"}) {
        GameFixture game;
        game.store.SetString("IsSoundOn", sound);
        game.Launch(CoreScene());
        game.TakeEvents();
        AudioManager& audio = game.Controller<AudioManager>();
        audio.playSound(audio.InstrumentItem);
        audio.playSound(audio.BandMember);
        // A null sound must be accepted quietly; the counts below show that it does not disturb
        // the two sounds before it.
        audio.playSound(nullptr);
        const auto events = game.TakeEvents();
        // One play for each sound when the setting is "Yes" and none when it is "No"; the setting
        // is saved before the launch.
        const size_t expected = std::string(sound) == "Yes" ? 1 : 0;
        EXPECT_EQ(CountAudio(events, "AudioManager.InstrumentItem", "play"), expected) << sound;
        EXPECT_EQ(CountAudio(events, "AudioManager.BandMember", "play"), expected) << sound;
    }
}

}  // namespace
}  // namespace encore

#include "venue/AudioManager.h"

#include "common/GameManagerServices.h"
#include "common/SceneEdits.h"

namespace encore {

void AudioManager::Reflect(FieldVisitor& v)
{
    Visit(v, "MusicVocalist", MusicVocalist);
    Visit(v, "MusicDrammer", MusicDrammer);
    Visit(v, "MusicGuaitar", MusicGuaitar);
    Visit(v, "MusicBaseGuaitar", MusicBaseGuaitar);
    Visit(v, "Counter", Counter);
    Visit(v, "Button", Button);
    Visit(v, "InstrumentItem", InstrumentItem);
    Visit(v, "BandMember", BandMember);
}

void AudioManager::DeclareOperations(OperationTable& table)
{
    table.Add("CheckMusicOn", &AudioManager::CheckMusicOn);
    table.Add("MusicBandPlay", &AudioManager::MusicBandPlay);
}

// --- saved member tracks ----------------------------------------------------------

namespace {

constexpr std::string_view kGuitaristKey = "IsGuitaristOn";
constexpr std::string_view kBaseGuitaristKey = "IsBaseGuitaristOn";
constexpr std::string_view kDrummerKey = "IsDrummerOn";

// The settings live with the central controller (Service Locator); a scene
// without one plays as a fresh install would, with music and sound on.
bool MusicOn()
{
    const GameManagerServices* const game = GameManagerServices::Instance;
    return game == nullptr || game->IsMusicOn() == "Yes";
}
bool SoundOn()
{
    const GameManagerServices* const game = GameManagerServices::Instance;
    return game == nullptr || game->IsSoundOn() == "Yes";
}

}  // namespace

std::string AudioManager::IsGuitaristOn() const
{
    return engine().store().GetString(kGuitaristKey, "No");
}
void AudioManager::SetIsGuitaristOn(const std::string& value)
{
    engine().store().SetString(kGuitaristKey, value);
}
std::string AudioManager::IsBaseGuitaristOn() const
{
    return engine().store().GetString(kBaseGuitaristKey, "No");
}
void AudioManager::SetIsBaseGuitaristOn(const std::string& value)
{
    engine().store().SetString(kBaseGuitaristKey, value);
}
std::string AudioManager::IsDrummerOn() const
{
    return engine().store().GetString(kDrummerKey, "No");
}
void AudioManager::SetIsDrummerOn(const std::string& value)
{
    engine().store().SetString(kDrummerKey, value);
}

// --- the band's music -----------------------------------------------------------------

void AudioManager::Start()
{
    CheckMusicOn();
}

// The vocalist's track is the settings' own; this follows the members'.
void AudioManager::CheckMusicOn()
{
    if (MusicOn()) {
        if (IsBaseGuitaristOn() == "Yes") Play(MusicBaseGuaitar);
        if (IsDrummerOn() == "Yes") Play(MusicDrammer);
        if (IsGuitaristOn() == "Yes") Play(MusicGuaitar);
    } else {
        Pause(MusicBaseGuaitar);
        Pause(MusicDrammer);
        Pause(MusicGuaitar);
    }
}

void AudioManager::playSound(AudioSource* source)
{
    if (SoundOn()) Play(source);
}

// A new member joins in at once, music setting or not; the next CheckMusicOn
// applies the setting to it.
void AudioManager::MusicBandPlay(int32_t index)
{
    switch (index) {
        case 1:
            SetIsGuitaristOn("Yes");
            Play(MusicGuaitar);
            break;
        case 2:
            SetIsBaseGuitaristOn("Yes");
            Play(MusicBaseGuaitar);
            break;
        case 3:
            SetIsDrummerOn("Yes");
            Play(MusicDrammer);
            break;
        default:
            break;
    }
}

}  // namespace encore

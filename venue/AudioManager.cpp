#include "venue/AudioManager.h"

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

// --- placeholders, filled in by the game core work --------------------------

std::string AudioManager::IsGuitaristOn() const { return "No"; }
void AudioManager::SetIsGuitaristOn(const std::string&) {}
std::string AudioManager::IsBaseGuitaristOn() const { return "No"; }
void AudioManager::SetIsBaseGuitaristOn(const std::string&) {}
std::string AudioManager::IsDrummerOn() const { return "No"; }
void AudioManager::SetIsDrummerOn(const std::string&) {}
void AudioManager::Start() {}
void AudioManager::CheckMusicOn() {}
void AudioManager::playSound(AudioSource*) {}
void AudioManager::MusicBandPlay(int32_t) {}
void AudioManager::DeclareOperations(OperationTable&) {}

}  // namespace encore

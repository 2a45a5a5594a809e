#pragma once

// The game's audio sources: a track per band member and four short sounds.
// The band's music grows with the band.

#include <string>

#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"

namespace encore {

class AudioManager : public ComponentOf<AudioManager> {
public:
    static constexpr std::string_view kType = "AudioManager";

    AudioSource* MusicVocalist = nullptr;
    AudioSource* MusicDrammer = nullptr;
    AudioSource* MusicGuaitar = nullptr;
    AudioSource* MusicBaseGuaitar = nullptr;
    AudioSource* Counter = nullptr;
    AudioSource* Button = nullptr;
    AudioSource* InstrumentItem = nullptr;
    AudioSource* BandMember = nullptr;

    std::string IsGuitaristOn() const;
    void SetIsGuitaristOn(const std::string& value);
    std::string IsBaseGuitaristOn() const;
    void SetIsBaseGuitaristOn(const std::string& value);
    std::string IsDrummerOn() const;
    void SetIsDrummerOn(const std::string& value);

    void Start() override;  // CheckMusicOn

    void CheckMusicOn();
    // Plays the source only while sound is on.
    void playSound(AudioSource* source);
    void MusicBandPlay(int32_t index);

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
};

}  // namespace encore

#pragma once

// Changes to scene widgets and sounds that skip a reference the scene left
// unset, so a missing widget never stops a controller.

#include <string>

#include "platform/draw/Widgets.h"
#include "platform/scene/Audio.h"
#include "platform/scene/GameObject.h"

namespace encore {

inline void SetShown(GameObject* object, bool shown)
{
    if (object != nullptr) object->SetActive(shown);
}

inline void SetText(Label* label, std::string text)
{
    if (label != nullptr) label->text = std::move(text);
}

inline void SetFill(Image* image, float fill)
{
    if (image != nullptr) image->fill = fill;
}

inline void SetPicture(Image* image, const Picture& picture)
{
    if (image != nullptr) image->sprite = picture;
}

inline void Play(AudioSource* source)
{
    if (source != nullptr) source->Play();
}

inline void Pause(AudioSource* source)
{
    if (source != nullptr) source->Pause();
}

}  // namespace encore

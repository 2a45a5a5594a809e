#pragma once

// Slides the main texture of its object's own material with the game clock.

#include "platform/draw/Visuals.h"
#include "platform/scene/Engine.h"

namespace encore {

class UvScroll : public ComponentOf<UvScroll> {
public:
    static constexpr std::string_view kType = "UvScroll";

    float scrollSpeed_u = 0.5f;  // texture widths per second
    float scrollSpeed_v = 0.5f;  // texture heights per second
    Renderer* rend = nullptr;    // taken from the object at start-up

    void Start() override;
    void Update() override;
    // Read off the clock: any number of frames is caught up at once.
    int64_t QuietFrames(double, int64_t limit) const override { return limit; }
    void SkipFrames(int64_t, double) override { Update(); }

    void Reflect(FieldVisitor& v) override;

private:
    // The renderer's "_MainTex" offset, found once for each renderer: looked
    // up by name at every frame it was a tenth of an idle day.
    Renderer* slotOf_ = nullptr;
    std::pair<float, float>* slot_ = nullptr;
};

}  // namespace encore

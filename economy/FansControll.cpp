/*
 * Keeps a crowd whose size lives in the saved count, while the figures themselves are spawned anew
 * in each run. Start puts the saved figures straight at their final positions and then schedules
 * ShowBubble; after that, a FansShow call adds at most one figure, which walks in. One slot number
 * ties together a figure's template, its two positions and its bubble renderer, so those lists
 * must stay in step. Start has to run before FansShow, because it brings index level with the
 * saved count.
 */
#include "economy/FansControll.h"

#include <algorithm>

#include "common/Saturating.h"
#include "economy/CoinsManager.h"

namespace encore {

namespace {

constexpr float kWalkSeconds = 3;
constexpr double kBubbleFirst = 5;
constexpr double kBubbleEvery = 10;
constexpr double kBubbleShown = 10;

}  // namespace

void FansControll::Reflect(FieldVisitor& v)
{
    Visit(v, "fans", fans);
    Visit(v, "fansFinalPosition", fansFinalPosition);
    Visit(v, "fansStartingPosition", fansStartingPosition);
    Visit(v, "StagePosition", StagePosition);
    Visit(v, "coinsmanager", coinsmanager);
    Visit(v, "spriteRendererBubble", spriteRendererBubble);
    Visit(v, "spriteBubble", spriteBubble);
    Visit(v, "lastbubbleindex", lastbubbleindex);
    Visit(v, "index", index);
}

void FansControll::DeclareOperations(OperationTable& table)
{
    // Start and ShowBubble schedule calls by these strings, so a name changed here must change
    // there too.
    table.Add("FansShow", &FansControll::FansShow);
    table.Add("ShowBubble", &FansControll::ShowBubble);
    table.Add("deactive", &FansControll::deactive);
}

void FansControll::Validate(SceneCheck& check) const
{
    check.AtLeast("fansFinalPosition", fansFinalPosition.size(), fans.size());
    check.AtLeast("fansStartingPosition", fansStartingPosition.size(), fans.size());
    check.NotNull("StagePosition", StagePosition);
    check.NotNull("coinsmanager", coinsmanager);
    for (size_t k = 0; k < fans.size(); ++k) {
        const std::string slot = "[" + std::to_string(k) + "]";
        check.NotNull("fans" + slot, fans[k]);
        // The position lists may be longer than fans but not shorter. The size is tested again
        // here so that a short list is not read past its end if Fail returns.
        if (k < fansFinalPosition.size()) check.NotNull("fansFinalPosition" + slot, fansFinalPosition[k]);
        if (k < fansStartingPosition.size())
            check.NotNull("fansStartingPosition" + slot, fansStartingPosition[k]);
    }
    if (!fans.empty()) check.AtLeast("spriteBubble", spriteBubble.size(), 1);
}

int32_t FansControll::TotalNumbersOfFansShow() const
{
    return engine().store().GetInt("TotalNumbersOfFansShow", 0);
}

void FansControll::SetTotalNumbersOfFansShow(int32_t value)
{
    engine().store().SetInt("TotalNumbersOfFansShow", value);
}

void FansControll::Start()
{
    FansModelInitialize();
    engine().scheduler().InvokeRepeating(*this, "ShowBubble", kBubbleFirst, kBubbleEvery);
}

void FansControll::FansShow()
{
    const int32_t placed = TotalNumbersOfFansShow();
    if (placed >= static_cast<int32_t>(fans.size())) return;  // the crowd is full
    // Only an even total lets a figure in: a call at 4 fans adds one, a call at 5 adds none.
    if (coinsmanager->TotalFans() % 2 != 0) return;
    // A figure counts from the moment it sets off, not from its arrival.
    SetTotalNumbersOfFansShow(SaturatingAdd(placed, 1));

    const auto k = static_cast<size_t>(index);
    GameObject& fan =
        engine().Spawn(*fans[k], fansStartingPosition[k]->position(), StagePosition->rotation());
    Animator* const animator = fan.GetComponent<Animator>();
    if (animator != nullptr) animator->Play("walk");
    fan.LookAt(StagePosition->position());

    TweenOptions walk;
    walk.onComplete = [animator] {
        if (animator != nullptr) animator->SetTrigger("idle");
    };
    engine().tweens().Move(fan, fansFinalPosition[k]->position(), kWalkSeconds, std::move(walk));
    KeepBubble(k, fan);
    index = static_cast<int32_t>(k) + 1;
}

void FansControll::FansModelInitialize()
{
    // A crowd saved with more figures than there are templates (the list was
    // shortened) rebuilds as many as there are; the saved count is left alone.
    const int32_t saved = std::min<int32_t>(TotalNumbersOfFansShow(), static_cast<int32_t>(fans.size()));
    for (int32_t k = 0; k < saved; ++k) {
        const auto slot = static_cast<size_t>(k);
        GameObject& fan = engine().Spawn(*fans[slot], fansFinalPosition[slot]->position(), Quat::Identity());
        if (Animator* const animator = fan.GetComponent<Animator>()) animator->Play("idle");
        fan.LookAt(StagePosition->position());
        KeepBubble(slot, fan);
        // With index at 0 beforehand, 3 rebuilt figures leave it at 3, the slot the next FansShow
        // fills.
        ++index;
    }
}

void FansControll::KeepBubble(size_t slot, GameObject& fan)
{
    // A figure without a bubble still gets a slot, holding null, so slot k stays with figure k and
    // readers must test for null.
    if (spriteRendererBubble.size() <= slot) spriteRendererBubble.resize(slot + 1, nullptr);
    GameObject* const bubble = fan.GetChild(0);
    spriteRendererBubble[slot] = bubble != nullptr ? bubble->GetComponent<SpriteRenderer>() : nullptr;
}

int32_t FansControll::FiguresStanding() const
{
    // Normally the saved count; a count saved for a longer template list only
    // has as many figures as there are templates.
    const size_t figures = std::min(fans.size(), spriteRendererBubble.size());
    // The limit also covers the bubble slots, so callers may index spriteRendererBubble with any
    // non-negative number below the result.
    return std::min(TotalNumbersOfFansShow(), static_cast<int32_t>(figures));
}

void FansControll::ShowBubble()
{
    const int32_t placed = FiguresStanding();
    if (placed <= 0 || spriteBubble.empty()) return;

    // The fan placed last is never drawn while there are two or more.
    const auto fan = static_cast<size_t>(engine().random().Range(0, placed - 1));
    if (SpriteRenderer* const bubble = spriteRendererBubble[fan]) {
        bubble->gameObject().SetActive(true);
        // The counter keeps running and the remainder picks the picture: with 3 pictures, counts 0
        // to 4 give 0, 1, 2, 0, 1. It moves on even when the chosen fan has no bubble.
        bubble->sprite = spriteBubble[static_cast<size_t>(lastbubbleindex) % spriteBubble.size()];
    }
    engine().tweens().RestartById("bubbleMassage");
    engine().scheduler().Invoke(*this, "deactive", kBubbleShown);
    ++lastbubbleindex;
}

void FansControll::deactive()
{
    const int32_t placed = FiguresStanding();
    // Which figure spoke is not remembered, so the bubbles of all standing figures are switched
    // off.
    for (int32_t k = 0; k < placed; ++k)
        if (SpriteRenderer* const bubble = spriteRendererBubble[static_cast<size_t>(k)])
            bubble->gameObject().SetActive(false);
}

}  // namespace encore

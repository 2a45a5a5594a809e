// The timed bonus offers: every 30 s while no window is open, the next kind
// of the popup sequence is offered, a quiz at once, a sponsor or donation
// through the popup ring that empties over 6 s.

#include "common/Saturating.h"
#include "common/SceneEdits.h"
#include "core/GameManager.h"

namespace encore {

namespace {

constexpr const char* kRingTweenId = "Popup";
constexpr float kRingSeconds = 6;

// Slot of the sequence for an offer count; the count only grows, but a save
// edited by hand may hold a negative number.
size_t SlotOf(int32_t offers, size_t kinds)
{
    const auto length = static_cast<int64_t>(kinds);
    return static_cast<size_t>(((static_cast<int64_t>(offers) % length) + length) % length);
}

}  // namespace

void GameManager::popupringNotification()
{
    if (IsPopUpWindowShow() != "No") return;
    if (stringpopup.empty()) return;

    const size_t slot = SlotOf(popupIndex(), stringpopup.size());
    if (stringpopup[slot] == "Question") {
        OpenQuesitonWindow();
        SetpopupIndex(SaturatingAdd(popupIndex(), 1));
        return;
    }

    SetShown(panalPopupRing, true);
    if (iconRingPopupBar != nullptr && slot < spritRingPop.size())
        iconRingPopupBar->sprite = spritRingPop[slot];
    if (ringPopupBar != nullptr) ringPopupBar->fill = 1;

    TweenOptions options;
    options.id = kRingTweenId;
    // The ring ran out: the offer is lost.
    options.onComplete = [this] {
        SetpopupIndex(SaturatingAdd(popupIndex(), 1));
        SetShown(panalPopupRing, false);
    };
    engine().tweens().Float(
        1, 0, kRingSeconds,
        [this](float left) {
            if (ringPopupBar != nullptr) ringPopupBar->fill = left;
        },
        std::move(options));
}

void GameManager::PopupWindowopen()
{
    // The ring stops here; its completion never runs.
    engine().tweens().PauseById(kRingTweenId);
    SetIsPopUpWindowShow("Yes");
    SetShown(panalPopupRing, false);

    const std::string kind = stringpopup.empty() ? "" : stringpopup[SlotOf(popupIndex(), stringpopup.size())];
    engine().log().Write("popup " + kind);

    if (kind == "Donation") {
        SetShown(donation.panelDonation, true);
        if (!donation.strName.empty()) {
            const auto donor = static_cast<size_t>(
                engine().random().Range(0, static_cast<int32_t>(donation.strName.size())));
            if (donation.textname != nullptr) donation.textname->text = donation.strName[donor];
            if (donation.imageDonationIcon != nullptr && donor < donation.sprtDonationIcon.size())
                donation.imageDonationIcon->sprite = donation.sprtDonationIcon[donor];
        }
    } else if (kind == "Sponser") {
        SetShown(panalSponser, true);
    }
    SetpopupIndex(SaturatingAdd(popupIndex(), 1));
}

void GameManager::SetPopUpWindowState(const std::string& state)
{
    SetIsPopUpWindowShow(state);
    if (state != "No") InvokeResetPopupringNotification();
}

}  // namespace encore

// The main screen's window buttons: the three shops and the info panel. Each
// marks a window open, so no offer interrupts it, and prepares its contents.

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"

namespace encore {

void GameManager::OpenBandGroupWindow()
{
    // Set even when the shop is not wired; offers then stay held back until something sets the
    // state to "No".
    SetIsPopUpWindowShow("Yes");
    if (shop.shopBandModels != nullptr) {
        shop.shopBandModels->OpenList();
        shop.shopBandModels->SetButtonState();
    }
    ButtonSoundPlay();
    Vibrate();
}

void GameManager::OpenInstrumentWindow()
{
    SetIsPopUpWindowShow("Yes");
    if (shop.shopInstrument != nullptr) {
        shop.shopInstrument->OpenList();
        shop.shopInstrument->SetButtonState();
    }
    ButtonSoundPlay();
    Vibrate();
}

void GameManager::OpenDecorationWindow()
{
    SetIsPopUpWindowShow("Yes");
    const bool firstVenue = CurrentScene() == "Scene_1";
    // The two shops are different types, so one branch is cast to the shared base to give the
    // conditional a common type. Every scene other than "Scene_1" gets the second shop.
    DecorationShop* const decorations =
        firstVenue ? static_cast<DecorationShop*>(shop.shopDecoration1) : shop.shopDecoration2;
    // Chosen apart from the shop object, so the panel still opens when its shop is null.
    GameObject* const panel = firstVenue ? shop.PanelShopScene1 : shop.PanelShopScene2;
    if (decorations != nullptr) {
        decorations->OpenList();
        decorations->SetButtonState();
    }
    if (panel != nullptr) panel->SetActive(true);
    ButtonSoundPlay();
    Vibrate();
}

void GameManager::OpenInfoWindow()
{
    SetIsPopUpWindowShow("Yes");
    ButtonSoundPlay();
    Vibrate();
    // Without a coins manager the window still counts as open and the button still responds; the
    // labels just keep their earlier text.
    if (coinsManager == nullptr) return;
    // The totals are copied once here, so the labels all show the same moment.
    const std::pair<Label*, int32_t> totals[] = {
        {info.textTotalCoins, coinsManager->TotalCoins()},
        {info.textTotalFans, coinsManager->TotalFans()},
        {info.textTotalSponser, coinsManager->TotalSponser()},
        {info.textTicketPrice, coinsManager->TicketPrice()},
    };
    for (const auto& [label, amount] : totals)
        if (label != nullptr) label->text = PriceToString(amount);
}

}  // namespace encore

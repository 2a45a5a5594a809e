/*
 * Sells one-off props: a saved Yes or No under each prop's name decides what its row offers and
 * whether the prop stands in the venue. Start binds the row widgets and shows the props already
 * bought, OpenList fills the rows, and RestyleButtons and CheckIndicator refresh what depends on
 * the balance. BuyModel saves the flag, shows the prop, pays, and then runs both refreshes. Row r
 * and record r are the same item throughout, so the scene's rows must follow the order of
 * modelInfo.
 */
#include "shops/DecorationShop.h"

#include <algorithm>

#include "common/Saturating.h"
#include "economy/CoinsManager.h"
#include "shops/ShopPattern.h"
#include "venue/AudioManager.h"

namespace encore {

namespace {

// Added to the AFK income once for each purchase, whatever the prop cost.
constexpr int32_t kAbsenceBonusPerProp = 100;

}  // namespace

void DecorationShop::ModelInfo::Reflect(FieldVisitor& v)
{
    Visit(v, "Logo", Logo);
    Visit(v, "name", name);
    Visit(v, "discription", discription);
    Visit(v, "DecorationProb", DecorationProb);
    Visit(v, "PriceModels", PriceModels);
}

void DecorationShop::Reflect(FieldVisitor& v)
{
    Visit(v, "ListItem", ListItem);
    Visit(v, "windowCongratulation", windowCongratulation);
    Visit(v, "Logo", Logo);
    Visit(v, "textTitle", textTitle);
    Visit(v, "textDiscription", textDiscription);
    Visit(v, "buyButton", buyButton);
    Visit(v, "DoneButton", DoneButton);
    Visit(v, "textPriceBuy", textPriceBuy);
    Visit(v, "indicatorDecoration", indicatorDecoration);
    Visit(v, "NormalSprite", NormalSprite);
    Visit(v, "DisableSprite", DisableSprite);
    Visit(v, "CurrentIndex", CurrentIndex);
    Visit(v, "modelInfo", modelInfo);
}

void DecorationShop::DeclareOperations(OperationTable& table)
{
    table.Add("OpenList", &DecorationShop::OpenList);
    table.Add("SetButtonState", &DecorationShop::SetButtonState);
    table.Add("IndicatorControll", &DecorationShop::IndicatorControll);
    table.Add("BuyModel", &DecorationShop::BuyModel);
}

void DecorationShop::Validate(SceneCheck& check) const
{
    check.NotNull("ListItem", ListItem);
    if (ListItem != nullptr) check.AtLeast("ListItem (rows)", ListItem->childCount(), modelInfo.size());
    for (size_t i = 0; i < modelInfo.size(); ++i)
        check.NotNull("modelInfo[" + std::to_string(i) + "].DecorationProb", modelInfo[i].DecorationProb);
}

std::string DecorationShop::IsModelBuyed(size_t item) const
{
    const std::string name = item < modelInfo.size() ? modelInfo[item].name : "";
    return engine().store().GetString(ItemKey(name, "IsModelBuyed"), "No");
}

void DecorationShop::SetIsModelBuyed(size_t item, const std::string& value)
{
    const std::string name = item < modelInfo.size() ? modelInfo[item].name : "";
    engine().store().SetString(ItemKey(name, "IsModelBuyed"), value);
}

void DecorationShop::Start()
{
    // The widget lists must be filled first: the indicator check is handed OpenList, which writes
    // through them.
    InitializeVariables();
    IndicatorControll();
}

void DecorationShop::InitializeVariables()
{
    // The lists are sized by the scene's rows, not by the records, so a row without a record still
    // gets its widgets bound.
    const size_t rows = ListItem != nullptr ? ListItem->childCount() : 0;
    Logo.assign(rows, nullptr);
    textTitle.assign(rows, nullptr);
    textDiscription.assign(rows, nullptr);
    buyButton.assign(rows, nullptr);
    DoneButton.assign(rows, nullptr);
    textPriceBuy.assign(rows, nullptr);
    for (size_t r = 0; r < rows; ++r) {
        CurrentIndex = static_cast<int32_t>(r);
        GameObject* const row = ListItem->GetChild(r);
        Logo[r] = WidgetAt<Image>(row, {0, 0, 0});
        textTitle[r] = WidgetAt<Label>(row, {0, 1});
        textDiscription[r] = WidgetAt<Label>(row, {0, 2});
        buyButton[r] = ChildAt(row, {1});
        textPriceBuy[r] = WidgetAt<Label>(row, {1, 1});
        DoneButton[r] = ChildAt(row, {2});
        // Props bought in earlier runs stand in the venue again; their own
        // children stay as the scene has them.
        if (r < modelInfo.size() && IsModelBuyed(r) == "Yes") SetShown(modelInfo[r].DecorationProb, true);
    }
}

void DecorationShop::OpenList()
{
    NoteEdit();
    // Stops at the shorter of the two: with 6 rows and 4 records, rows 4 and 5 keep what the scene
    // gave them.
    const size_t rows = std::min(ListItem != nullptr ? ListItem->childCount() : 0, modelInfo.size());
    for (size_t r = 0; r < rows; ++r) {
        CurrentIndex = static_cast<int32_t>(r);
        const ModelInfo& prop = modelInfo[r];
        SetPicture(At(Logo, r), prop.Logo);
        SetText(At(textTitle, r), prop.name);
        SetText(At(textDiscription, r), prop.discription);
        SetText(At(textPriceBuy, r), ShopPriceText(prop.PriceModels));
        // A price of 0 counts as already owned here, so such a row shows its done button even when
        // its flag is No.
        if (prop.PriceModels != 0 && IsModelBuyed(r) == "No") {
            SetShown(At(buyButton, r), true);
        } else {
            SetShown(At(buyButton, r), false);
            SetShown(At(DoneButton, r), true);
        }
    }
}

void DecorationShop::SetButtonState()
{
    NoteEdit();
    RestyleButtons();
}

void DecorationShop::IndicatorControll()
{
    NoteEdit();
    CheckIndicator();
}

CoinsBand DecorationShop::LookOnIncome()
{
    // Does the work of IndicatorControll and SetButtonState without their NoteEdit. The watch is
    // created before both and read after them, so it spans the price checks they make.
    const AffordWatch watch;
    CheckIndicator();
    RestyleButtons();
    return watch.band();
}

void DecorationShop::RestyleButtons()
{
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        CurrentIndex = static_cast<int32_t>(i);
        // A bought prop is skipped, so the buy button that BuyModel or OpenList hid stays hidden.
        if (IsModelBuyed(i) != "No") continue;
        SetShown(At(buyButton, i), true);
        StyleButton(At(buyButton, i), modelInfo[i].PriceModels, NormalSprite, DisableSprite);
    }
}

void DecorationShop::CheckIndicator()
{
    const auto qualifies = [this](size_t i) {
        CurrentIndex = static_cast<int32_t>(i);
        // The flag is tested first, so a prop already bought cannot qualify, however low its
        // price.
        return IsModelBuyed(i) == "No" && CanAfford(modelInfo[i].PriceModels);
    };
    RunIndicatorCheck(indicatorDecoration, modelInfo.size(), qualifies, [this] { OpenList(); });
}

void DecorationShop::BuyModel(int32_t index)
{
    NoteEdit();
    const auto n = static_cast<size_t>(index);
    // A negative index has wrapped to a huge n by now, but n is not used as an index until both
    // tests have passed.
    if (index < 0 || n >= modelInfo.size()) return;
    const ModelInfo& prop = modelInfo[n];
    // Checked before anything is written, so a refused purchase leaves the save, the scene and the
    // balance as they were.
    if (!CanAfford(prop.PriceModels)) return;

    CurrentIndex = index;
    SetIsModelBuyed(n, "Yes");
    SetShown(prop.DecorationProb, true);
    // Start shows a bought prop without touching this child, so showing it belongs to the moment
    // of purchase.
    if (prop.DecorationProb != nullptr) SetShown(prop.DecorationProb->GetChild(0), true);
    PlayGameSound(&AudioManager::InstrumentItem);
    SetShown(At(buyButton, n), false);
    SetShown(At(DoneButton, n), true);
    PayPrice(prop.PriceModels);

    // Runs after the flag is saved and the price paid, so the other rows are judged by what is
    // left: with 500 coins, buying at 300 leaves 200, and a prop at 250 is now out of reach.
    SetButtonState();
    IndicatorControll();
    GameResetPopupTimer();
    if (CoinsManager* const coins = LinkedCoins()) {
        coins->CheckNotificationOnBuy();
        coins->SetAFKincome(SaturatingAdd(coins->AFKincome(), kAbsenceBonusPerProp));
    }
    GameVibrate();
}

}  // namespace encore

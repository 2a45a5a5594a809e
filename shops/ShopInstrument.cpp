/*
 * Sells and upgrades the band's instruments from values saved under their names: a level, and
 * whether the starting price is paid. BuyModel pays that price and BuyUpModel pays for an upgrade
 * step; both then restyle the rows from the saved values. BuyUpModel also leaves its index in
 * CurrentIndexUpgrade, from which InstantiatenewModel puts the model on the band figure and closes
 * the congratulation window. On a first install Awake must run before the levels are read, because
 * it stores the level they start from.
 */
#include "shops/ShopInstrument.h"

#include <algorithm>

#include "common/Saturating.h"
#include "economy/CoinsManager.h"
#include "shops/InstrumetControll.h"
#include "shops/ShopPattern.h"
#include "venue/AudioManager.h"

namespace encore {

void ShopInstrument::ModelInfo::Reflect(FieldVisitor& v)
{
    Visit(v, "Logo", Logo);
    Visit(v, "bigLogo", bigLogo);
    Visit(v, "name", name);
    Visit(v, "discription", discription);
    Visit(v, "DependOn", DependOn);
    Visit(v, "currentModel3DBand", currentModel3DBand);
    Visit(v, "StartingPrice", StartingPrice);
    Visit(v, "IsLockAtLevelNumber", IsLockAtLevelNumber);
}

void ShopInstrument::Reflect(FieldVisitor& v)
{
    Visit(v, "ListItem", ListItem);
    ReflectRows(v, "Logo");
    Visit(v, "panelInstrument", panelInstrument);
    Visit(v, "indicatorInstrument", indicatorInstrument);
    Visit(v, "NormalSprite", NormalSprite);
    Visit(v, "DisableSprite", DisableSprite);
    Visit(v, "CurrentIndex", CurrentIndex);
    Visit(v, "CurrentIndexUpgrade", CurrentIndexUpgrade);
    Visit(v, "modelInfo", modelInfo);
}

void ShopInstrument::DeclareOperations(OperationTable& table)
{
    table.Add("OpenList", &ShopInstrument::OpenList);
    table.Add("SetButtonState", &ShopInstrument::SetButtonState);
    table.Add("IndicatorControll", &ShopInstrument::IndicatorControll);
    table.Add("BuyModel", &ShopInstrument::BuyModel);
    table.Add("BuyUpModel", &ShopInstrument::BuyUpModel);
    table.Add("InstantiatenewModel", &ShopInstrument::InstantiatenewModel);
}

void ShopInstrument::Validate(SceneCheck& check) const
{
    check.NotNull("ListItem", ListItem);
    if (ListItem != nullptr) check.AtLeast("ListItem (rows)", ListItem->childCount(), modelInfo.size());
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        const std::string at = "modelInfo[" + std::to_string(i) + "].";
        check.AtLeast(at + "Logo", modelInfo[i].Logo.size(), 1);
        // The number of Logo pictures is the top level, so each level needs a big picture to
        // match.
        check.AtLeast(at + "bigLogo", modelInfo[i].bigLogo.size(), modelInfo[i].Logo.size());
    }
}

ShopInstrument::ItemView ShopInstrument::Item(size_t item) const
{
    // The index is not checked here, so callers must pass one below modelInfo.size().
    const ModelInfo& instrument = modelInfo[item];
    // An instrument's level picks its price row directly; the table's last row
    // serves the levels past it.
    return {.name = instrument.name,
            .startingPrice = instrument.StartingPrice,
            .lockLevel = instrument.IsLockAtLevelNumber,
            .topLevel = instrument.Logo.size(),
            .bigLogo = instrument.bigLogo,
            .priceRows = kUpgradePrices.size()};
}

std::string ShopInstrument::IsPaidStartingPrice(size_t item) const
{
    const std::string name = item < modelInfo.size() ? modelInfo[item].name : "";
    // An instrument never paid for has no stored value and reads as No.
    return engine().store().GetString(ItemKey(name, "PaidStartingPrice"), "No");
}

void ShopInstrument::SetIsPaidStartingPrice(size_t item, const std::string& value)
{
    const std::string name = item < modelInfo.size() ? modelInfo[item].name : "";
    engine().store().SetString(ItemKey(name, "PaidStartingPrice"), value);
}

bool ShopInstrument::IsDependOnUnlock(size_t item) const
{
    if (item >= modelInfo.size()) return false;
    // DependOn holds the saved name of another item. Its level reads as 0 until one is stored, and
    // 0 keeps this instrument locked; level 1 is enough to open it.
    return engine().store().GetInt(ItemKey(modelInfo[item].DependOn, "LevelNumberModel"), 0) > 0;
}

bool ShopInstrument::IsAvailable(size_t item) const
{
    // An empty DependOn means no condition, and is tested first so that no level is looked up
    // under an empty name.
    return modelInfo[item].DependOn.empty() || IsDependOnUnlock(item);
}

void ShopInstrument::Awake()
{
    // A first install starts every instrument at level 1, before the band
    // member shop hands the instruments to its figures.
    if (engine().store().HasKey("firsttimeInstallProject")) return;
    // The mark is stored once for the whole save, so later runs return above and keep the levels
    // the player has reached.
    engine().store().SetString("firsttimeInstallProject", "yes");
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        CurrentIndex = static_cast<int32_t>(i);
        SetModelLevelNumber(i, 1);
    }
}

void ShopInstrument::Start()
{
    InitializeVariables();
    IndicatorControll();
}

void ShopInstrument::OpenList()
{
    NoteEdit();
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        CurrentIndex = static_cast<int32_t>(i);
        const ModelInfo& instrument = modelInfo[i];
        const int32_t level = GetModelLevelNumber(i);
        const int32_t top = static_cast<int32_t>(instrument.Logo.size());

        // With no pictures the upper bound below would be -1, under the lower bound of 0, which
        // std::clamp does not allow.
        if (!instrument.Logo.empty()) {
            // Levels count from 1 and pictures from 0. With 5 pictures, level 1 takes entry 0,
            // level 0 is raised to entry 0, and level 7 is held at entry 4. The 64-bit sum keeps
            // the subtraction from overflowing at the lowest level value.
            const auto entry = std::clamp<int64_t>(int64_t{level} - 1, 0, int64_t{top} - 1);
            SetPicture(At(logo, i), instrument.Logo[static_cast<size_t>(entry)]);
        }
        SetText(At(textTitle, i), instrument.name);
        SetText(At(textPriceBuy, i), ShopPriceText(instrument.StartingPrice));
        std::string description = instrument.discription;

        if (IsAvailable(i)) {
            SetShown(At(locksButton, i), false);
            // Hidden whether or not the starting price is paid; RestyleButtons is what shows it
            // again.
            SetShown(At(buyButton, i), false);
            if (level < top) {
                SetShown(At(upButton, i), true);
                SetShown(At(levelBarGroup, i), true);
                SetText(At(textLevelNumberModel, i), "Lvl: " + std::to_string(level));
                // The bar's progress is kept in percent and drawn as a fraction: 40 fills 0.4 of
                // it.
                SetFill(At(LevelBar, i), static_cast<float>(GetLevelBarModel(i)) / 100.0f);
            } else {
                SetShown(At(upButton, i), false);
                SetShown(At(levelBarGroup, i), false);
                SetShown(At(MaxButton, i), true);
                description = "Upgraded! ";
            }
        } else {
            SetShown(At(locksButton, i), true);
            SetShown(At(buyButton, i), false);
            SetShown(At(upButton, i), false);
            SetShown(At(levelBarGroup, i), false);
        }
        SetText(At(textDiscription, i), description);
    }
}

void ShopInstrument::RestyleButtons()
{
    // Collects whether at least one unlocked row has a starting price or an upgrade within reach;
    // the indicator is set from it after the loop.
    bool anyAffordable = false;
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        CurrentIndex = static_cast<int32_t>(i);
        const ModelInfo& instrument = modelInfo[i];
        if (!IsAvailable(i)) {
            SetShown(At(locksButton, i), true);
            SetShown(At(buyButton, i), false);
            SetShown(At(upButton, i), false);
            SetShown(At(levelBarGroup, i), false);
            // Leaves before the prices are looked at, so a locked instrument cannot light the
            // indicator.
            continue;
        }
        SetShown(At(locksButton, i), false);
        // An unpaid starting price comes before upgrades, so the upgrade price does not count
        // towards the indicator until it is paid. A starting price of 0 goes straight to the level
        // tests.
        if (instrument.StartingPrice != 0 && IsPaidStartingPrice(i) == "No") {
            SetShown(At(buyButton, i), true);
            StyleButton(At(buyButton, i), instrument.StartingPrice, NormalSprite, DisableSprite);
            anyAffordable = anyAffordable || CanAfford(instrument.StartingPrice);
        } else if (GetModelLevelNumber(i) >= static_cast<int32_t>(instrument.Logo.size())) {
            // At the top level there is nothing left to sell: with 5 pictures, level 5 hides the
            // upgrade button and adds nothing to the indicator.
            SetShown(At(upButton, i), false);
            SetShown(At(levelBarGroup, i), false);
        } else {
            SetShown(At(upButton, i), true);
            SetShown(At(levelBarGroup, i), true);
            StyleButton(At(upButton, i), GetUpPrice(i), NormalSprite, DisableSprite);
            anyAffordable = anyAffordable || CanAfford(GetUpPrice(i));
        }
        SetFill(At(LevelBar, i), static_cast<float>(GetLevelBarModel(i)) / 100.0f);
        SetText(At(textPriceUp, i), ShopPriceText(GetUpPrice(i)));
        SetText(At(textPriceBuy, i), ShopPriceText(instrument.StartingPrice));
    }
    if (indicatorInstrument != nullptr) indicatorInstrument->enabled = anyAffordable;
}

void ShopInstrument::BuyModel(int32_t index)
{
    NoteEdit();
    const auto n = static_cast<size_t>(index);
    if (index < 0 || n >= modelInfo.size()) return;
    const int32_t price = modelInfo[n].StartingPrice;
    // Nothing has been saved or shown yet, so a refusal changes neither the flags nor the row.
    if (!CanAfford(price)) return;

    CurrentIndex = index;
    SetIsPaidStartingPrice(n, "Yes");
    SetIsModelBuyed(n, "Yes");
    SetShown(At(buyButton, n), false);
    SetShown(At(upButton, n), true);
    engine().log().Write("is paid starting price  = " + IsPaidStartingPrice(n));
    PayPrice(price);

    // The flag is saved and the price paid by now, so this row moves on from its starting price
    // and every price is compared with the reduced balance.
    SetButtonState();
    if (CoinsManager* const coins = LinkedCoins()) coins->CheckNotificationOnBuy();
    GameVibrate();
    // Restyling walks CurrentIndex over all the rows, so it is put back on the instrument just
    // bought.
    CurrentIndex = index;
}

void ShopInstrument::BuyUpModel(int32_t index)
{
    NoteEdit();
    const auto n = static_cast<size_t>(index);
    if (index < 0 || n >= modelInfo.size()) return;
    CurrentIndex = index;
    // Read before AdvanceUpgrade, so the price that is checked and paid is the one for the state
    // before this step.
    const int32_t price = GetUpPrice(n);
    if (!CanAfford(price)) return;

    PayPrice(price);
    CoinsManager& coins = *LinkedCoins();  // CanAfford found it
    // Each paid upgrade step raises the ticket price by 10, for example from 50 to 60, whichever
    // instrument it was for.
    coins.SetTicketPrice(SaturatingAdd(coins.TicketPrice(), 10));
    // Comes before the restyling, so the buttons, bar and next price are drawn from the advanced
    // state.
    AdvanceUpgrade(n);

    SetButtonState();
    coins.CheckNotificationOnBuy();
    GameVibrate();
    // InstantiatenewModel takes no index, so it relies on CurrentIndexUpgrade to know which
    // instrument was upgraded last.
    CurrentIndex = CurrentIndexUpgrade = index;
    engine().log().Write("index  = " + std::to_string(index));
}

void ShopInstrument::InstantiatenewModel()
{
    NoteEdit();
    GameResetPopupTimer();
    const int32_t index = CurrentIndexUpgrade;
    CurrentIndex = index;
    const auto n = static_cast<size_t>(index);
    // Null for an index out of range as well as for an instrument without a figure, so the one
    // null test below covers both.
    GameObject* const figure = index >= 0 && n < modelInfo.size() ? modelInfo[n].currentModel3DBand : nullptr;
    auto* const instruments = figure != nullptr ? figure->GetComponent<InstrumetControll>() : nullptr;

    // A component found here means n passed the range test above, so ModelIndex is not asked about
    // an item that does not exist.
    if (instruments != nullptr) instruments->SetinstrumentModel(ModelIndex(n));
    // Closed even when no figure or component was found, so the player is not left with the window
    // open.
    SetShown(windowCongratulation, false);
    GameSetWindowState("No");
    if (instruments != nullptr) SetShown(instruments->instruemntParticleEffect, true);
    PlayGameSound(&AudioManager::InstrumentItem);
}

}  // namespace encore

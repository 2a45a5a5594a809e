/*
 * Sells band members, upgrades them step by step and puts their figures on the stage. Start binds
 * the rows, grants the first member and places a figure for each owned one. A purchase or upgrade
 * writes the saved values through UpgradeShop, takes the price and restyles the rows, but the
 * stage changes only when InstantiatenewModel runs. CurrentIndextemp carries the row to that step,
 * because the row loops in between overwrite CurrentIndex. Placing a figure also records it in the
 * instrument shop, so objShopInstrument must be linked by then.
 */
#include "shops/ShopModels.h"

#include <algorithm>

#include "common/Saturating.h"
#include "economy/CoinsManager.h"
#include "shops/InstrumetControll.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopPattern.h"
#include "venue/AudioManager.h"

namespace encore {

namespace {

// The figure for a level; a level past the template list uses the last one.
GameObject* FigureTemplate(const ShopModels::ModelInfo& member, int32_t level)
{
    // PlaceFigure dereferences the result, so a member that can be owned needs at least one
    // template; Validate checks for that.
    if (member.model3DBand.empty()) return nullptr;
    const auto last = static_cast<int64_t>(member.model3DBand.size()) - 1;
    // Levels count from 1 and templates from 0: with three templates, level 2 takes entry 1, level
    // 7 takes entry 2, and level 0 takes entry 0. Widening before the subtraction keeps the lowest
    // int32_t level from overflowing.
    return member.model3DBand[static_cast<size_t>(std::clamp<int64_t>(int64_t{level} - 1, 0, last))];
}

}  // namespace

void ShopModels::ModelInfo::Reflect(FieldVisitor& v)
{
    Visit(v, "Logo", Logo);
    Visit(v, "bigLogo", bigLogo);
    Visit(v, "name", name);
    Visit(v, "discription", discription);
    Visit(v, "model3DBand", model3DBand);
    Visit(v, "model3DPosition", model3DPosition);
    Visit(v, "currentModel3DBand", currentModel3DBand);
    Visit(v, "StartingPrice", StartingPrice);
    Visit(v, "IsLockAtLevelNumber", IsLockAtLevelNumber);
}

void ShopModels::Reflect(FieldVisitor& v)
{
    Visit(v, "listItem", listItem);
    ReflectRows(v, "logo");
    Visit(v, "panelBandGroup", panelBandGroup);
    Visit(v, "IndicatorBandGroup", IndicatorBandGroup);
    Visit(v, "NormalSprite", NormalSprite);
    Visit(v, "DisableSprite", DisableSprite);
    Visit(v, "objShopInstrument", objShopInstrument);
    Visit(v, "CurrentIndex", CurrentIndex);
    Visit(v, "CurrentIndextemp", CurrentIndextemp);
    Visit(v, "modelInfo", modelInfo);
}

void ShopModels::DeclareOperations(OperationTable& table)
{
    table.Add("OpenList", &ShopModels::OpenList);
    table.Add("SetButtonState", &ShopModels::SetButtonState);
    table.Add("IndicatorControll", &ShopModels::IndicatorControll);
    table.Add("BuyModel", &ShopModels::BuyModel);
    table.Add("BuyUpModel", &ShopModels::BuyUpModel);
    table.Add("InstantiatenewModel", &ShopModels::InstantiatenewModel);
}

void ShopModels::Validate(SceneCheck& check) const
{
    check.NotNull("listItem", listItem);
    // Member i is drawn on child i of the list, so there must be a row for each member.
    if (listItem != nullptr) check.AtLeast("listItem (rows)", listItem->childCount(), modelInfo.size());
    // Members and instruments are paired by index, so the instrument shop needs an entry for each
    // member.
    check.NotNull("objShopInstrument", objShopInstrument);
    if (objShopInstrument != nullptr)
        check.AtLeast("objShopInstrument.modelInfo", objShopInstrument->modelInfo.size(), modelInfo.size());
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        const ModelInfo& member = modelInfo[i];
        const std::string at = "modelInfo[" + std::to_string(i) + "].";
        check.AtLeast(at + "model3DBand", member.model3DBand.size(), 1);
        // Pictures are picked by level as figures are. A shorter list does not break the lookups,
        // which clamp to the last picture, but the higher levels would then look alike.
        check.AtLeast(at + "Logo", member.Logo.size(), member.model3DBand.size());
        check.AtLeast(at + "bigLogo", member.bigLogo.size(), member.model3DBand.size());
        check.NotNull(at + "model3DPosition", member.model3DPosition);
        for (size_t k = 0; k < member.model3DBand.size(); ++k)
            check.NotNull(at + "model3DBand[" + std::to_string(k) + "]", member.model3DBand[k]);
    }
}

// The top level is counted in figure templates and the price rows in row pictures, so the two can
// differ. With five templates and three row pictures, a member still rises to level 5.
ShopModels::ItemView ShopModels::Item(size_t item) const
{
    const ModelInfo& member = modelInfo[item];
    // A member's price row follows its row pictures: the last picture's row
    // serves the levels past it.
    return {.name = member.name,
            .startingPrice = member.StartingPrice,
            .lockLevel = member.IsLockAtLevelNumber,
            .topLevel = member.model3DBand.size(),
            .bigLogo = member.bigLogo,
            .priceRows = member.Logo.size()};
}

// AdvanceUpgrade calls this after it has saved the "No", so the log shows the new value.
void ShopModels::OnTopLevelReached(size_t item)
{
    engine().log().Write("further upgrade  = " + CanFurtherUpgradeModel(item));
}

// The lock is a displayed level while GameLevel is a saved index, hence the added 1: a lock of 5
// opens at index 4.
bool ShopModels::IsLocked(size_t item) const
{
    const int32_t lock = modelInfo[item].IsLockAtLevelNumber;
    return lock != 0 && SaturatingAdd(GameLevel(), 1) < lock;
}

void ShopModels::Start()
{
    // The rows must be bound before the indicator check, because an item that qualifies makes that
    // check call OpenList, which writes to them.
    InitializeVariables();
    IndicatorControll();
    // The first member plays from the very first start, for free.
    CurrentIndex = 0;
    if (!modelInfo.empty() && IsModelBuyed(0) == "No") {
        // An absent key reads as "No", so this grant is skipped once it has been saved. It comes
        // before Hand3dModels so that the new member gets a figure in the same start.
        SetIsModelBuyed(0, "Yes");
        SetModelLevelNumber(0, 1);
    }
    Hand3dModels();
}

// The previous figure is not destroyed here. A caller that replaces one must destroy it first,
// because currentModel3DBand is overwritten and nothing here keeps the old pointer. The member's
// position object must be set.
GameObject& ShopModels::PlaceFigure(size_t item, int32_t level)
{
    ModelInfo& member = modelInfo[item];
    GameObject& figure =
        engine().Spawn(*FigureTemplate(member, level), member.model3DPosition->position(), Quat::Identity());
    member.currentModel3DBand = &figure;
    if (item < objShopInstrument->modelInfo.size())
        objShopInstrument->modelInfo[item].currentModel3DBand = &figure;
    return figure;
}

void ShopModels::Hand3dModels()
{
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        CurrentIndex = static_cast<int32_t>(i);
        // Unowned members get no figure, so their currentModel3DBand is left as it was.
        if (IsModelBuyed(i) != "Yes") continue;
        GameObject& figure = PlaceFigure(i, GetModelLevelNumber(i));
        auto* const instruments = figure.GetComponent<InstrumetControll>();
        if (instruments == nullptr || i >= objShopInstrument->modelInfo.size()) continue;
        objShopInstrument->CurrentIndex = static_cast<int32_t>(i);
        // ModelIndex is the saved level minus 1: an instrument at level 3 passes 2, and one with
        // no saved level passes -1.
        instruments->SetinstrumentModel(objShopInstrument->ModelIndex(i));
    }
}

// Each row ends in one of four states: locked, for sale, upgradable or finished. The three buttons
// are hidden first so that a branch shows just the one it needs. The first two states leave the
// loop body early and do not write the level text or the bar.
void ShopModels::OpenList()
{
    NoteEdit();
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        CurrentIndex = static_cast<int32_t>(i);
        const ModelInfo& member = modelInfo[i];
        const int32_t level = GetModelLevelNumber(i);

        if (!member.Logo.empty()) {
            // A member at level 0 shows the same picture as at level 1.
            const auto last = static_cast<int64_t>(member.Logo.size()) - 1;
            SetPicture(At(logo, i),
                       member.Logo[static_cast<size_t>(std::clamp<int64_t>(int64_t{level} - 1, 0, last))]);
        }
        SetText(At(textTitle, i), member.name);
        SetText(At(textPriceBuy, i), ShopPriceText(member.StartingPrice));
        SetShown(At(locksButton, i), false);
        SetShown(At(buyButton, i), false);
        SetShown(At(upButton, i), false);

        if (IsLocked(i)) {
            SetShown(At(locksButton, i), true);
            SetShown(At(levelBarGroup, i), false);
            SetText(At(textDiscription, i),
                    "Unlock At Level Number " + std::to_string(member.IsLockAtLevelNumber));
            continue;
        }
        // A starting price of 0 means there is nothing to buy, so such a member goes on to the
        // upgrade state.
        if (member.StartingPrice != 0 && IsModelBuyed(i) == "No") {
            SetShown(At(buyButton, i), true);
            SetShown(At(levelBarGroup, i), false);
            SetText(At(textDiscription, i), member.discription);
            continue;
        }
        std::string description = member.discription;
        // With five templates, a member at level 4 can still rise and one at level 5 is finished.
        if (level < static_cast<int32_t>(member.model3DBand.size())) {
            SetShown(At(upButton, i), true);
            SetShown(At(levelBarGroup, i), true);
        } else {
            // The top level is final: the badge is never hidden again.
            SetShown(At(levelBarGroup, i), false);
            SetShown(At(MaxButton, i), true);
            description = "Upgraded! ";
        }
        SetText(At(textLevelNumberModel, i), "Lvl: " + std::to_string(level));
        // Progress is saved as a percentage and the fill is a fraction, so 60 becomes 0.6.
        SetFill(At(LevelBar, i), static_cast<float>(GetLevelBarModel(i)) / 100.0f);
        SetText(At(textDiscription, i), description);
    }
}

// Updates buttons, prices and bars in place and leaves titles, pictures and descriptions to
// OpenList. It does not call NoteEdit itself: SetButtonState does so before coming here, and
// LookOnIncome does not.
void ShopModels::RestyleButtons()
{
    const int32_t level = GameLevel();
    for (size_t i = 0; i < modelInfo.size(); ++i) {
        CurrentIndex = static_cast<int32_t>(i);
        const ModelInfo& member = modelInfo[i];
        const bool forSale = member.StartingPrice != 0 && IsModelBuyed(i) == "No";

        if (member.IsLockAtLevelNumber != 0 && level >= member.IsLockAtLevelNumber) {
            SetShown(At(locksButton, i), false);
            if (forSale) SetShown(At(buyButton, i), true);
        }
        if (forSale) {
            StyleButton(At(buyButton, i), member.StartingPrice, NormalSprite, DisableSprite);
        } else {
            const bool belowTop = GetModelLevelNumber(i) < static_cast<int32_t>(member.model3DBand.size());
            SetShown(At(upButton, i), belowTop);
            SetShown(At(levelBarGroup, i), belowTop);
            StyleButton(At(upButton, i), GetUpPrice(i), NormalSprite, DisableSprite);
        }
        SetFill(At(LevelBar, i), static_cast<float>(GetLevelBarModel(i)) / 100.0f);
        SetText(At(textPriceUp, i), ShopPriceText(GetUpPrice(i)));
        SetText(At(textPriceBuy, i), ShopPriceText(member.StartingPrice));
    }
    // If an item qualifies, this redraws the rows through OpenList, which sets the buttons'
    // visibility again but leaves the faces and touch flags styled above.
    CheckIndicator();
}

void ShopModels::BuyModel(int32_t index)
{
    NoteEdit();
    const auto n = static_cast<size_t>(index);
    // A negative index turns into a huge size_t, so n is not used until both tests have passed.
    if (index < 0 || n >= modelInfo.size()) return;
    const ModelInfo& member = modelInfo[n];
    // The button is only pressable when affordable, but the balance may have
    // been spent since the buttons were styled.
    if (!CanAfford(member.StartingPrice)) return;

    // CurrentIndextemp keeps the row for InstantiatenewModel. SetButtonState loops over the rows
    // with CurrentIndex, which is why that one is set again near the end.
    CurrentIndex = CurrentIndextemp = index;
    SetShown(At(buyButton, n), false);
    SetShown(At(upButton, n), true);
    if (GameObject* const control = At(buyButton, n)) engine().log().Write(control->name());
    // Ownership and level are saved before SetButtonState, which reads them back to choose between
    // the buy and the upgrade button.
    SetIsModelBuyed(n, "Yes");
    SetModelLevelNumber(n, 1);
    SetShown(panelBandGroup, false);
    SetShown(windowCongratulation, true);
    if (!member.bigLogo.empty()) SetPicture(logoCogratulationModel, member.bigLogo[0]);
    // The price is taken before the buttons are restyled, so that they are judged by the reduced
    // balance.
    PayPrice(member.StartingPrice);

    SetButtonState();
    if (CoinsManager* const coins = LinkedCoins()) coins->CheckNotificationOnBuy();
    GameVibrate();
    CurrentIndex = index;
    if (AudioManager* const audio = LinkedAudio()) audio->MusicBandPlay(index);
}

void ShopModels::BuyUpModel(int32_t index)
{
    NoteEdit();
    const auto n = static_cast<size_t>(index);
    if (index < 0 || n >= modelInfo.size()) return;
    CurrentIndex = index;
    // Read once, before anything changes: AdvanceUpgrade moves the progress and sometimes the
    // level, and the price is looked up by both.
    const int32_t price = GetUpPrice(n);
    // Refused before anything is touched: the row of a pending congratulation
    // window must stay the one its confirm step places.
    if (!CanAfford(price)) return;

    CurrentIndextemp = index;
    PayPrice(price);
    CoinsManager& coins = *LinkedCoins();  // CanAfford found it
    // Each paid step brings one fan, whether or not it completes a level.
    coins.SetFansNumber(SaturatingAdd(coins.FansNumber(), 1));
    AdvanceUpgrade(n);

    SetButtonState();
    coins.CheckNotificationOnBuy();
    GameVibrate();
    CurrentIndex = index;
}

// The confirm step: it swaps the stage figure for the one of the saved level. The row comes from
// CurrentIndextemp, so it acts on the last purchase or upgrade that was paid for.
void ShopModels::InstantiatenewModel()
{
    NoteEdit();
    GameResetPopupTimer();
    const int32_t index = CurrentIndextemp;
    CurrentIndex = index;
    const auto n = static_cast<size_t>(index);
    if (index < 0 || n >= modelInfo.size()) return;

    const int32_t level = std::clamp(GetModelLevelNumber(n), 1, 10);
    // The clamped level is written back so that the saved level and the figure agree: 0 is stored
    // as 1, and 12 as 10.
    SetModelLevelNumber(n, level);
    // This has to precede PlaceFigure, which replaces the pointer with the new figure.
    if (modelInfo[n].currentModel3DBand != nullptr) engine().Destroy(*modelInfo[n].currentModel3DBand);
    objShopInstrument->CurrentIndex = index;
    GameObject& figure = PlaceFigure(n, level);

    if (auto* const instruments = figure.GetComponent<InstrumetControll>()) {
        // The member brings the instrument at the same index, paid and owned.
        objShopInstrument->SetIsPaidStartingPrice(n, "Yes");
        objShopInstrument->SetIsModelBuyed(n, "Yes");
        // The instrument's own level is not changed here, so the member holds the model that level
        // selects.
        instruments->SetinstrumentModel(objShopInstrument->ModelIndex(n));
        SetShown(instruments->ModelParticleEffect, true);
        PlayGameSound(&AudioManager::BandMember);
    }
    GameSetWindowState("No");
}

}  // namespace encore

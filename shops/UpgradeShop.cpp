/*
 * Keeps the saved state of shop items and runs the upgrade steps common to the shops built on it.
 * A derived shop describes its items through Item and its scene objects through OwnParts, and
 * restyles its own rows. Values live in the engine's store under keys that begin with the item's
 * name, so renaming an item detaches its saved progress and two items with one name share it.
 * Level and progress together select the next price, and AdvanceUpgrade moves both.
 */
#include "shops/UpgradeShop.h"

#include <algorithm>

#include "common/Saturating.h"
#include "shops/ShopPattern.h"

namespace encore {

UpgradeShop::UpgradeShop() : modelUpPrices(kUpgradePrices) {}

// The index is tested here because a shop's Item may read its list unchecked. Past the end the
// name is empty, and the keys consist of the suffix alone.
std::string_view UpgradeShop::NameOf(size_t item) const
{
    return item < OwnParts().items ? Item(item).name : std::string_view();
}

std::string UpgradeShop::IsModelBuyed(size_t item) const
{
    return engine().store().GetString(ItemKey(NameOf(item), "IsModelBuyed"), "No");
}

void UpgradeShop::SetIsModelBuyed(size_t item, const std::string& value)
{
    engine().store().SetString(ItemKey(NameOf(item), "IsModelBuyed"), value);
}

int32_t UpgradeShop::GetModelLevelNumber(size_t item) const
{
    return engine().store().GetInt(ItemKey(NameOf(item), "LevelNumberModel"), 0);
}

int32_t UpgradeShop::ModelIndex(size_t item) const
{
    const int32_t level = GetModelLevelNumber(item);
    // Turns a level counted from 1 into an index counted from 0; -1 stands for an item that has no
    // level yet.
    return level > 0 ? level - 1 : -1;
}

void UpgradeShop::SetModelLevelNumber(size_t item, int32_t value)
{
    engine().store().SetInt(ItemKey(NameOf(item), "LevelNumberModel"), value);
}

// The default is "Yes", so an item counts as upgradable until AdvanceUpgrade saves "No" at its top
// level.
std::string UpgradeShop::CanFurtherUpgradeModel(size_t item) const
{
    return engine().store().GetString(ItemKey(NameOf(item), "CanFurtherUpgradeModel"), "Yes");
}

void UpgradeShop::SetCanFurtherUpgradeModel(size_t item, const std::string& value)
{
    engine().store().SetString(ItemKey(NameOf(item), "CanFurtherUpgradeModel"), value);
}

// The key is the name followed by the current level, so an item named "Drum" at level 2 uses
// "Drum2". Each level has its own progress, and a newly reached level starts at 0 without a reset.
int32_t UpgradeShop::GetLevelBarModel(size_t item) const
{
    return engine().store().GetInt(ItemKey(NameOf(item), std::to_string(GetModelLevelNumber(item))), 0);
}

void UpgradeShop::SetLevelBarModel(size_t item, int32_t value)
{
    engine().store().SetInt(ItemKey(NameOf(item), std::to_string(GetModelLevelNumber(item))), value);
}

int32_t UpgradeShop::GetUpPrice(size_t item) const
{
    const auto rows = item < OwnParts().items ? static_cast<int64_t>(Item(item).priceRows) : 0;
    // An item at level 4 with three price rows is clamped from row 3 to row 2, so at progress 40
    // it costs 64000. An item with no price rows uses row 0.
    const int64_t row =
        std::clamp<int64_t>(int64_t{GetModelLevelNumber(item)} - 1, 0, std::max<int64_t>(rows - 1, 0));
    return UpgradePrice(modelUpPrices, row, GetLevelBarModel(item));
}

// Must run before a shop draws its rows. A path lists child indices from the row downwards: {0, 3,
// 1} is child 1 of child 3 of child 0. Reordering a row's children in the scene therefore needs
// the same change here.
void UpgradeShop::InitializeVariables()
{
    GameObject* const list = OwnParts().list;
    const size_t rows = list != nullptr ? list->childCount() : 0;
    logo.assign(rows, nullptr);
    textTitle.assign(rows, nullptr);
    textDiscription.assign(rows, nullptr);
    levelBarGroup.assign(rows, nullptr);
    LevelBar.assign(rows, nullptr);
    textLevelNumberModel.assign(rows, nullptr);
    locksButton.assign(rows, nullptr);
    buyButton.assign(rows, nullptr);
    textPriceBuy.assign(rows, nullptr);
    upButton.assign(rows, nullptr);
    textPriceUp.assign(rows, nullptr);
    MaxButton.assign(rows, nullptr);
    for (size_t i = 0; i < rows; ++i) {
        GameObject* const row = list->GetChild(i);
        logo[i] = WidgetAt<Image>(row, {0, 0, 0});
        textTitle[i] = WidgetAt<Label>(row, {0, 1});
        textDiscription[i] = WidgetAt<Label>(row, {0, 2});
        levelBarGroup[i] = ChildAt(row, {0, 3});
        LevelBar[i] = WidgetAt<Image>(row, {0, 3, 0});
        textLevelNumberModel[i] = WidgetAt<Label>(row, {0, 3, 1});
        locksButton[i] = ChildAt(row, {1});
        buyButton[i] = ChildAt(row, {2});
        textPriceBuy[i] = WidgetAt<Label>(row, {2, 1});
        upButton[i] = ChildAt(row, {3});
        textPriceUp[i] = WidgetAt<Label>(row, {3, 1});
        MaxButton[i] = ChildAt(row, {4});
    }
}

void UpgradeShop::IndicatorControll()
{
    NoteEdit();
    CheckIndicator();
}

void UpgradeShop::SetButtonState()
{
    NoteEdit();
    RestyleButtons();
}

// The watch has to exist before both calls so that it hears their comparisons. The returned band
// then covers the indicator and the buttons together.
CoinsBand UpgradeShop::LookOnIncome()
{
    const AffordWatch watch;
    CheckIndicator();
    RestyleButtons();
    return watch.band();
}

void UpgradeShop::CheckIndicator()
{
    const int32_t level = GameLevel();
    const Parts parts = OwnParts();
    const auto qualifies = [&](size_t i) {
        CurrentIndex = static_cast<int32_t>(i);
        const bool upgradable = CanFurtherUpgradeModel(i) == "Yes";
        // An item not yet bought is judged by its starting price and lock level, other items by
        // their next upgrade.
        if (IsModelBuyed(i) == "No" && upgradable) {
            const ItemView item = Item(i);
            // An item without a lock level never lights the dot for a purchase.
            return CanAfford(item.startingPrice) && item.lockLevel != 0 && level >= item.lockLevel;
        }
        // Upgradability is tested first, so a finished item asks no price and does not narrow a
        // watched band.
        return upgradable && CanAfford(GetUpPrice(i));
    };
    RunIndicatorCheck(parts.dot, parts.items, qualifies, [this] { OpenList(); });
}

void UpgradeShop::AdvanceUpgrade(size_t item)
{
    // Five steps fill a level: 20, 40, 60, 80, 100. Both calls use the key of the current level,
    // so they must come before the level is raised.
    SetLevelBarModel(item, SaturatingAdd(GetLevelBarModel(item), 20));
    if (GetLevelBarModel(item) < 100) return;

    const int32_t level = SaturatingAdd(GetModelLevelNumber(item), 1);
    SetModelLevelNumber(item, level);
    const ItemView view = Item(item);
    if (level >= static_cast<int32_t>(view.topLevel)) {
        SetCanFurtherUpgradeModel(item, "No");
        OnTopLevelReached(item);
    }
    // The windows are switched only when a level is completed; the four steps before it return
    // above and leave the shop panel open.
    SetShown(OwnParts().window, false);
    SetShown(windowCongratulation, true);
    if (!view.bigLogo.empty()) {
        // Reaching level 2 shows entry 1, and levels past the list show its last picture.
        const auto entry =
            std::clamp<int64_t>(int64_t{level} - 1, 0, static_cast<int64_t>(view.bigLogo.size()) - 1);
        SetPicture(logoCogratulationModel, view.bigLogo[static_cast<size_t>(entry)]);
    }
}

// The caller passes the name under which its picture row is visited. InitializeVariables later
// replaces the row vectors with what it finds in the scene.
void UpgradeShop::ReflectRows(FieldVisitor& v, std::string_view logoName)
{
    Visit(v, "windowCongratulation", windowCongratulation);
    Visit(v, "logoCogratulationModel", logoCogratulationModel);
    Visit(v, logoName, logo);
    Visit(v, "textTitle", textTitle);
    Visit(v, "textDiscription", textDiscription);
    Visit(v, "LevelBar", LevelBar);
    Visit(v, "locksButton", locksButton);
    Visit(v, "upButton", upButton);
    Visit(v, "buyButton", buyButton);
    Visit(v, "MaxButton", MaxButton);
    Visit(v, "textPriceUp", textPriceUp);
    Visit(v, "textPriceBuy", textPriceBuy);
    Visit(v, "textLevelNumberModel", textLevelNumberModel);
}

}  // namespace encore

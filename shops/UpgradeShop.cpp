#include "shops/UpgradeShop.h"

#include <algorithm>

#include "common/Saturating.h"
#include "shops/ShopPattern.h"

namespace encore {

UpgradeShop::UpgradeShop() : modelUpPrices(kUpgradePrices) {}

std::string UpgradeShop::CursorName() const
{
    const auto item = static_cast<size_t>(CurrentIndex);
    return CurrentIndex >= 0 && item < ItemCount() ? ItemName(item) : std::string();
}

std::string UpgradeShop::IsModelBuyed() const
{
    return engine().store().GetString(ItemKey(CursorName(), "IsModelBuyed"), "No");
}

void UpgradeShop::SetIsModelBuyed(const std::string& value)
{
    engine().store().SetString(ItemKey(CursorName(), "IsModelBuyed"), value);
}

int32_t UpgradeShop::GetModelLevelNumber() const
{
    return engine().store().GetInt(ItemKey(CursorName(), "LevelNumberModel"), 0);
}

int32_t UpgradeShop::ModelIndex() const
{
    const int32_t level = GetModelLevelNumber();
    return level > 0 ? level - 1 : -1;
}

void UpgradeShop::SetModelLevelNumber(int32_t value)
{
    engine().store().SetInt(ItemKey(CursorName(), "LevelNumberModel"), value);
}

std::string UpgradeShop::CanFurtherUpgradeModel() const
{
    return engine().store().GetString(ItemKey(CursorName(), "CanFurtherUpgradeModel"), "Yes");
}

void UpgradeShop::SetCanFurtherUpgradeModel(const std::string& value)
{
    engine().store().SetString(ItemKey(CursorName(), "CanFurtherUpgradeModel"), value);
}

int32_t UpgradeShop::GetLevelBarModel() const
{
    return engine().store().GetInt(ItemKey(CursorName(), std::to_string(GetModelLevelNumber())), 0);
}

void UpgradeShop::SetLevelBarModel(int32_t value)
{
    engine().store().SetInt(ItemKey(CursorName(), std::to_string(GetModelLevelNumber())), value);
}

void UpgradeShop::InitializeVariables()
{
    GameObject* const list = ListContainer();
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

int32_t UpgradeShop::GetUpPrice() const
{
    return UpgradePrice(modelUpPrices, PriceRow(GetModelLevelNumber()), GetLevelBarModel());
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
    const auto qualifies = [&](size_t i) {
        CurrentIndex = static_cast<int32_t>(i);
        const bool upgradable = CanFurtherUpgradeModel() == "Yes";
        if (IsModelBuyed() == "No" && upgradable) {
            const int32_t lock = LockLevel(i);
            // An item without a lock level never lights the dot for a purchase.
            return CanAfford(StartingPrice(i)) && lock != 0 && level >= lock;
        }
        return upgradable && CanAfford(GetUpPrice());
    };
    RunIndicatorCheck(IndicatorDot(), ItemCount(), qualifies, [this] { OpenList(); });
}

void UpgradeShop::AdvanceUpgrade(size_t item)
{
    SetLevelBarModel(SaturatingAdd(GetLevelBarModel(), 20));
    if (GetLevelBarModel() < 100) return;

    const int32_t level = SaturatingAdd(GetModelLevelNumber(), 1);
    SetModelLevelNumber(level);
    if (level >= static_cast<int32_t>(TopLevel(item))) {
        SetCanFurtherUpgradeModel("No");
        OnTopLevelReached();
    }
    SetShown(ListWindow(), false);
    SetShown(windowCongratulation, true);
    const std::vector<Picture>& pictures = BigLogos(item);
    if (!pictures.empty()) {
        const auto entry =
            std::clamp<int64_t>(int64_t{level} - 1, 0, static_cast<int64_t>(pictures.size()) - 1);
        SetPicture(logoCogratulationModel, pictures[static_cast<size_t>(entry)]);
    }
}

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

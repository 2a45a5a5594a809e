#pragma once

// The twin shops of band members and instruments: the same row layout, the
// same upgrade price table and rhythm (five steps of 20 per level), the same
// per-item keys and indicator rule. Each shop supplies its records and the
// few points where it differs.

#include <array>
#include <string>
#include <vector>

#include "common/ShopFace.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Engine.h"

namespace encore {

class UpgradeShop : public ShopFace {
public:
    GameObject* windowCongratulation = nullptr;
    Image* logoCogratulationModel = nullptr;
    // Bound per row before the first frame.
    std::vector<Image*> logo;
    std::vector<Label*> textTitle;
    std::vector<Label*> textDiscription;
    std::vector<GameObject*> levelBarGroup;  // the bar and the level text, shown and hidden as one
    std::vector<Image*> LevelBar;
    std::vector<GameObject*> locksButton;
    std::vector<GameObject*> upButton;
    std::vector<GameObject*> buyButton;
    std::vector<GameObject*> MaxButton;
    std::vector<Label*> textPriceUp;
    std::vector<Label*> textPriceBuy;
    std::vector<Label*> textLevelNumberModel;
    Picture NormalSprite;
    Picture DisableSprite;
    int32_t CurrentIndex = 0;
    std::array<std::array<int32_t, 6>, 6> modelUpPrices{};

    UpgradeShop();

    // --- the item at the cursor
    std::string IsModelBuyed() const;
    void SetIsModelBuyed(const std::string& value);
    int32_t GetModelLevelNumber() const;
    void SetModelLevelNumber(int32_t value);
    // The level's entry in a list of models (level 1 is entry 0); -1 for a
    // level below 1, whatever the save holds.
    int32_t ModelIndex() const;
    std::string CanFurtherUpgradeModel() const;
    void SetCanFurtherUpgradeModel(const std::string& value);
    // Progress within the current level, under the key of that level.
    int32_t GetLevelBarModel() const;
    void SetLevelBarModel(int32_t value);

    void IndicatorControll() override;
    void SetButtonState() final;
    CoinsBand LookOnIncome() override;

protected:
    // --- what each shop supplies
    virtual size_t ItemCount() const = 0;
    virtual const std::string& ItemName(size_t item) const = 0;
    virtual int32_t StartingPrice(size_t item) const = 0;
    virtual int32_t LockLevel(size_t item) const = 0;
    virtual size_t TopLevel(size_t item) const = 0;  // the last level an item can reach
    virtual const std::vector<Picture>& BigLogos(size_t item) const = 0;
    virtual GameObject* ListContainer() const = 0;
    virtual GameObject* ListWindow() const = 0;
    virtual Image* IndicatorDot() const = 0;
    virtual int64_t PriceRow(int32_t level) const = 0;
    virtual void OnTopLevelReached() {}
    // SetButtonState's work, which the income tick's look shares.
    virtual void RestyleButtons() = 0;

    // IndicatorControll's work.
    void CheckIndicator();
    // Binds the row widgets of every child of the list container.
    void InitializeVariables();
    // The upgrade price of the item at the cursor.
    int32_t GetUpPrice() const;
    // One upgrade step of the item at the cursor: +20 progress; a full bar
    // raises the level and shows the congratulation window.
    void AdvanceUpgrade(size_t item);
    void ReflectRows(FieldVisitor& v, std::string_view logoName);

private:
    std::string CursorName() const;
};

}  // namespace encore

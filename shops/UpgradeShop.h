#pragma once

// The twin shops of band members and instruments: the same row layout, the
// same upgrade price table and rhythm (five steps of 20 per level), the same
// per-item keys and indicator rule. Each shop supplies its records and the
// few points where it differs.

#include <array>
#include <span>
#include <string>
#include <string_view>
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
    // The cursor: the item the last loop or operation of the shop left it at,
    // for the scene and the driver to read; the shop itself never reads it.
    int32_t CurrentIndex = 0;
    std::array<std::array<int32_t, 6>, 6> modelUpPrices{};

    UpgradeShop();

    // --- the saved state of item i (a name past the records reads the bare keys)
    std::string IsModelBuyed(size_t item) const;
    void SetIsModelBuyed(size_t item, const std::string& value);
    int32_t GetModelLevelNumber(size_t item) const;
    void SetModelLevelNumber(size_t item, int32_t value);
    // The level's entry in a list of models (level 1 is entry 0); -1 for a
    // level below 1, whatever the save holds.
    int32_t ModelIndex(size_t item) const;
    std::string CanFurtherUpgradeModel(size_t item) const;
    void SetCanFurtherUpgradeModel(size_t item, const std::string& value);
    // Progress within the current level, under the key of that level.
    int32_t GetLevelBarModel(size_t item) const;
    void SetLevelBarModel(size_t item, int32_t value);
    // The upgrade price of item i at its level and progress.
    int32_t GetUpPrice(size_t item) const;

    void IndicatorControll() override;
    void SetButtonState() final;
    CoinsBand LookOnIncome() override;

protected:
    // An item as the shared steps see it, whichever shop's record it is.
    struct ItemView {
        std::string_view name;
        int32_t startingPrice = 0;
        int32_t lockLevel = 0;  // displayed level from which it can be bought; 0: no lock
        size_t topLevel = 0;    // the last level it can reach
        std::span<const Picture> bigLogo;
        size_t priceRows = 0;  // the price table rows its levels use, from level 1
    };
    // The shop's own scene parts, under their names in that shop.
    struct Parts {
        size_t items = 0;
        GameObject* list = nullptr;    // the list container; its children are the rows
        GameObject* window = nullptr;  // the shop's list window
        Image* dot = nullptr;          // the indicator dot
    };

    // --- what each shop supplies (Item only for an index below OwnParts().items)
    virtual ItemView Item(size_t item) const = 0;
    virtual Parts OwnParts() const = 0;
    virtual void OnTopLevelReached(size_t /*item*/) {}
    // SetButtonState's work, which the income tick's look shares.
    virtual void RestyleButtons() = 0;

    // IndicatorControll's work.
    void CheckIndicator();
    // Binds the row widgets of every child of the list container.
    void InitializeVariables();
    // One upgrade step of item i: +20 progress; a full bar raises the level
    // and shows the congratulation window.
    void AdvanceUpgrade(size_t item);
    void ReflectRows(FieldVisitor& v, std::string_view logoName);

private:
    std::string_view NameOf(size_t item) const;
};

}  // namespace encore

#pragma once

// A venue's decoration shop: one-off props that stay in the venue once
// bought. Venue 1 and the other venues each have their own instance, under
// the two class names below.

#include <string>
#include <vector>

#include "common/ShopFace.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Engine.h"

namespace encore {

class DecorationShop : public ShopFace {
public:
    struct ModelInfo {
        Picture Logo;
        std::string name;
        std::string discription;
        GameObject* DecorationProb = nullptr;  // the prop in the venue, hidden until bought
        int32_t PriceModels = 0;
        void Reflect(FieldVisitor& v);
    };

    GameObject* ListItem = nullptr;
    GameObject* windowCongratulation = nullptr;  // never shown by these shops
    std::vector<Image*> Logo;
    std::vector<Label*> textTitle;
    std::vector<Label*> textDiscription;
    std::vector<GameObject*> buyButton;
    std::vector<GameObject*> DoneButton;
    std::vector<Label*> textPriceBuy;
    Image* indicatorDecoration = nullptr;
    Picture NormalSprite;
    Picture DisableSprite;
    // The cursor: the item the last loop or operation of the shop left it at,
    // for the scene and the driver to read; the shop itself never reads it.
    int32_t CurrentIndex = 0;
    std::vector<ModelInfo> modelInfo;

    // The saved flag of prop i (a name past the records reads the bare key).
    std::string IsModelBuyed(size_t item) const;
    void SetIsModelBuyed(size_t item, const std::string& value);

    void Start() override;  // InitializeVariables, then IndicatorControll

    void OpenList() override;
    void SetButtonState() override;
    void IndicatorControll() override;
    CoinsBand LookOnIncome() override;
    void BuyModel(int32_t index);

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
    void Validate(SceneCheck& check) const override;

private:
    void InitializeVariables();
    // The work of SetButtonState and IndicatorControll, which the income
    // tick's look shares.
    void RestyleButtons();
    void CheckIndicator();
};

}  // namespace encore

#pragma once

// The band member shop: members are bought once and upgraded step by step;
// every fifth step raises the member's level and replaces its stage figure.

#include <array>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace encore {

class ShopInstrument;

class ShopModels : public ComponentOf<ShopModels> {
public:
    static constexpr std::string_view kType = "ShopModels";

    struct ModelInfo {
        std::vector<Picture> Logo;       // row picture per level
        std::vector<Picture> bigLogo;    // congratulation picture per level
        std::string name;                // title, and prefix of the member's saved keys
        std::string discription;
        std::vector<GameObject*> model3DBand;  // figure template per level; its length is the top level
        GameObject* model3DPosition = nullptr;
        GameObject* currentModel3DBand = nullptr;  // the figure on the stage
        int32_t StartingPrice = 0;
        int32_t IsLockAtLevelNumber = 0;  // displayed level from which it can be bought; 0: no lock
        void Reflect(FieldVisitor& v);
    };

    GameObject* listItem = nullptr;
    GameObject* windowCongratulation = nullptr;
    Image* logoCogratulationModel = nullptr;
    // Bound per row before the first frame.
    std::vector<Image*> logo;
    std::vector<Label*> textTitle;
    std::vector<Label*> textDiscription;
    std::vector<Image*> LevelBar;
    std::vector<GameObject*> locksButton;
    std::vector<GameObject*> upButton;
    std::vector<GameObject*> buyButton;
    std::vector<GameObject*> MaxButton;
    std::vector<Label*> textPriceUp;
    std::vector<Label*> textPriceBuy;
    std::vector<Label*> textLevelNumberModel;
    GameObject* panelBandGroup = nullptr;
    Image* IndicatorBandGroup = nullptr;
    Picture NormalSprite;
    Picture DisableSprite;
    ShopInstrument* objShopInstrument = nullptr;
    int32_t CurrentIndex = 0;
    int32_t CurrentIndextemp = 0;
    std::vector<ModelInfo> modelInfo;
    std::array<std::array<int32_t, 6>, 6> modelUpPrices{};

    ShopModels();

    // --- the member at the cursor
    std::string IsModelBuyed() const;
    void SetIsModelBuyed(const std::string& value);
    int32_t GetModelLevelNumber() const;
    void SetModelLevelNumber(int32_t value);
    std::string CanFurtherUpgradeModel() const;
    void SetCanFurtherUpgradeModel(const std::string& value);
    int32_t GetLevelBarModel() const;
    void SetLevelBarModel(int32_t value);

    void Start() override;

    void OpenList();
    void SetButtonState();
    void IndicatorControll();
    void BuyModel(int32_t index);
    void BuyUpModel(int32_t index);
    void InstantiatenewModel();

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
    void Validate(SceneCheck& check) const override;

private:
    void InitializeVariables();
    void Hand3dModels();
    int32_t GetUpPrice() const;
    static std::string PriceToString(int32_t price);
};

}  // namespace encore

#pragma once

// The band member shop: members are bought once and upgraded step by step;
// every fifth step raises the member's level and replaces its stage figure.

#include <string>
#include <vector>

#include "shops/UpgradeShop.h"

namespace encore {

class ShopInstrument;

class ShopModels : public ComponentOf<ShopModels, UpgradeShop> {
public:
    static constexpr std::string_view kType = "ShopModels";

    struct ModelInfo {
        std::vector<Picture> Logo;     // row picture per level
        std::vector<Picture> bigLogo;  // congratulation picture per level
        std::string name;              // title, and prefix of the member's saved keys
        std::string discription;
        std::vector<GameObject*> model3DBand;  // figure template per level; its length is the top level
        GameObject* model3DPosition = nullptr;
        GameObject* currentModel3DBand = nullptr;  // the figure on the stage
        int32_t StartingPrice = 0;
        int32_t IsLockAtLevelNumber = 0;  // displayed level from which it can be bought; 0: no lock
        void Reflect(FieldVisitor& v);
    };

    GameObject* listItem = nullptr;
    GameObject* panelBandGroup = nullptr;
    Image* IndicatorBandGroup = nullptr;
    ShopInstrument* objShopInstrument = nullptr;
    int32_t CurrentIndextemp = 0;  // the row of the last purchase or upgrade
    std::vector<ModelInfo> modelInfo;

    void Start() override;

    void OpenList() override;
    void BuyModel(int32_t index);
    void BuyUpModel(int32_t index);
    void InstantiatenewModel();

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
    void Validate(SceneCheck& check) const override;

protected:
    ItemView Item(size_t item) const override;
    Parts OwnParts() const override
    {
        return {modelInfo.size(), listItem, panelBandGroup, IndicatorBandGroup};
    }
    void OnTopLevelReached(size_t item) override;
    void RestyleButtons() override;

private:
    void Hand3dModels();
    // Places the figure of member i for its level.
    GameObject& PlaceFigure(size_t item, int32_t level);
    bool IsLocked(size_t item) const;
};

}  // namespace encore

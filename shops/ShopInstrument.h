#pragma once

// The instrument shop: instruments unlock with their band member, may ask a
// starting price, and are upgraded like the members; a completed level puts
// the new instrument into the member's hands.

#include <array>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace encore {

class ShopInstrument : public ComponentOf<ShopInstrument> {
public:
    static constexpr std::string_view kType = "ShopInstrument";

    struct ModelInfo {
        std::vector<Picture> Logo;     // row picture per level; its length is the top level
        std::vector<Picture> bigLogo;
        std::string name;
        std::string discription;
        std::string DependOn;          // the band member that must be owned first; "" for none
        GameObject* currentModel3DBand = nullptr;  // the member's figure, set by the band member shop
        int32_t StartingPrice = 0;
        int32_t IsLockAtLevelNumber = 0;
        void Reflect(FieldVisitor& v);
    };

    GameObject* ListItem = nullptr;
    GameObject* windowCongratulation = nullptr;
    Image* logoCogratulationModel = nullptr;
    std::vector<Image*> Logo;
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
    GameObject* panelInstrument = nullptr;
    Image* indicatorInstrument = nullptr;
    Picture NormalSprite;
    Picture DisableSprite;
    int32_t CurrentIndex = 0;
    int32_t CurrentIndexUpgrade = 0;
    std::vector<ModelInfo> modelInfo;
    std::array<std::array<int32_t, 6>, 6> modelUpPrices{};

    ShopInstrument();

    // --- the instrument at the cursor
    std::string IsModelBuyed() const;
    void SetIsModelBuyed(const std::string& value);
    std::string IsPaidStartingPrice() const;
    void SetIsPaidStartingPrice(const std::string& value);
    std::string CanFurtherUpgradeModel() const;
    void SetCanFurtherUpgradeModel(const std::string& value);
    int32_t GetModelLevelNumber() const;
    void SetModelLevelNumber(int32_t value);
    int32_t GetLevelBarModel() const;
    void SetLevelBarModel(int32_t value);
    bool IsDependOnUnlock() const;

    void Awake() override;  // first install: every instrument at level 1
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
    int32_t GetUpPrice() const;
    static std::string PriceToString(int32_t price);
};

}  // namespace encore

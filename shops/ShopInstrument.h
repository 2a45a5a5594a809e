#pragma once

// The instrument shop: instruments unlock with their band member, may ask a
// starting price, and are upgraded like the members; a completed level puts
// the new instrument into the member's hands.

#include <string>
#include <vector>

#include "shops/UpgradeShop.h"

namespace encore {

class ShopInstrument : public ComponentOf<ShopInstrument, UpgradeShop> {
public:
    static constexpr std::string_view kType = "ShopInstrument";

    struct ModelInfo {
        std::vector<Picture> Logo;  // row picture per level; its length is the top level
        std::vector<Picture> bigLogo;
        std::string name;
        std::string discription;
        std::string DependOn;                      // the band member that must be owned first; "" for none
        GameObject* currentModel3DBand = nullptr;  // the member's figure, set by the band member shop
        int32_t StartingPrice = 0;
        int32_t IsLockAtLevelNumber = 0;
        void Reflect(FieldVisitor& v);
    };

    GameObject* ListItem = nullptr;
    GameObject* panelInstrument = nullptr;
    Image* indicatorInstrument = nullptr;
    int32_t CurrentIndexUpgrade = 0;  // the row of the last upgrade
    std::vector<ModelInfo> modelInfo;

    // --- the saved state of instrument i
    std::string IsPaidStartingPrice(size_t item) const;
    void SetIsPaidStartingPrice(size_t item, const std::string& value);
    // The band member it depends on is owned.
    bool IsDependOnUnlock(size_t item) const;

    void Awake() override;  // first install: every instrument at level 1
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
        return {modelInfo.size(), ListItem, panelInstrument, indicatorInstrument};
    }
    void RestyleButtons() override;

private:
    bool IsAvailable(size_t item) const;
};

}  // namespace encore

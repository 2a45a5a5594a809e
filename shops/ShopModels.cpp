#include "shops/ShopModels.h"

#include "shops/ShopInstrument.h"

namespace encore {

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
    Visit(v, "windowCongratulation", windowCongratulation);
    Visit(v, "logoCogratulationModel", logoCogratulationModel);
    Visit(v, "logo", logo);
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
    Visit(v, "panelBandGroup", panelBandGroup);
    Visit(v, "IndicatorBandGroup", IndicatorBandGroup);
    Visit(v, "NormalSprite", NormalSprite);
    Visit(v, "DisableSprite", DisableSprite);
    Visit(v, "objShopInstrument", objShopInstrument);
    Visit(v, "CurrentIndex", CurrentIndex);
    Visit(v, "CurrentIndextemp", CurrentIndextemp);
    Visit(v, "modelInfo", modelInfo);
}

// --- placeholders, filled in by the shops work ---------------------------------

ShopModels::ShopModels() = default;
std::string ShopModels::IsModelBuyed() const { return "No"; }
void ShopModels::SetIsModelBuyed(const std::string&) {}
int32_t ShopModels::GetModelLevelNumber() const { return 0; }
void ShopModels::SetModelLevelNumber(int32_t) {}
std::string ShopModels::CanFurtherUpgradeModel() const { return "Yes"; }
void ShopModels::SetCanFurtherUpgradeModel(const std::string&) {}
int32_t ShopModels::GetLevelBarModel() const { return 0; }
void ShopModels::SetLevelBarModel(int32_t) {}
void ShopModels::Start() {}
void ShopModels::OpenList() {}
void ShopModels::SetButtonState() {}
void ShopModels::IndicatorControll() {}
void ShopModels::BuyModel(int32_t) {}
void ShopModels::BuyUpModel(int32_t) {}
void ShopModels::InstantiatenewModel() {}
void ShopModels::DeclareOperations(OperationTable&) {}
void ShopModels::Validate(SceneCheck&) const {}
void ShopModels::InitializeVariables() {}
void ShopModels::Hand3dModels() {}
int32_t ShopModels::GetUpPrice() const { return 0; }
std::string ShopModels::PriceToString(int32_t price) { return std::to_string(price); }

}  // namespace encore

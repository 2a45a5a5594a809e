#include "shops/ShopInstrument.h"

namespace encore {

void ShopInstrument::ModelInfo::Reflect(FieldVisitor& v)
{
    Visit(v, "Logo", Logo);
    Visit(v, "bigLogo", bigLogo);
    Visit(v, "name", name);
    Visit(v, "discription", discription);
    Visit(v, "DependOn", DependOn);
    Visit(v, "currentModel3DBand", currentModel3DBand);
    Visit(v, "StartingPrice", StartingPrice);
    Visit(v, "IsLockAtLevelNumber", IsLockAtLevelNumber);
}

void ShopInstrument::Reflect(FieldVisitor& v)
{
    Visit(v, "ListItem", ListItem);
    Visit(v, "windowCongratulation", windowCongratulation);
    Visit(v, "logoCogratulationModel", logoCogratulationModel);
    Visit(v, "Logo", Logo);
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
    Visit(v, "panelInstrument", panelInstrument);
    Visit(v, "indicatorInstrument", indicatorInstrument);
    Visit(v, "NormalSprite", NormalSprite);
    Visit(v, "DisableSprite", DisableSprite);
    Visit(v, "CurrentIndex", CurrentIndex);
    Visit(v, "CurrentIndexUpgrade", CurrentIndexUpgrade);
    Visit(v, "modelInfo", modelInfo);
}

// --- placeholders, filled in by the shops work ---------------------------------

ShopInstrument::ShopInstrument() = default;
std::string ShopInstrument::IsModelBuyed() const { return "No"; }
void ShopInstrument::SetIsModelBuyed(const std::string&) {}
std::string ShopInstrument::IsPaidStartingPrice() const { return "No"; }
void ShopInstrument::SetIsPaidStartingPrice(const std::string&) {}
std::string ShopInstrument::CanFurtherUpgradeModel() const { return "Yes"; }
void ShopInstrument::SetCanFurtherUpgradeModel(const std::string&) {}
int32_t ShopInstrument::GetModelLevelNumber() const { return 1; }
void ShopInstrument::SetModelLevelNumber(int32_t) {}
int32_t ShopInstrument::GetLevelBarModel() const { return 0; }
void ShopInstrument::SetLevelBarModel(int32_t) {}
bool ShopInstrument::IsDependOnUnlock() const { return false; }
void ShopInstrument::Awake() {}
void ShopInstrument::Start() {}
void ShopInstrument::OpenList() {}
void ShopInstrument::SetButtonState() {}
void ShopInstrument::IndicatorControll() {}
void ShopInstrument::BuyModel(int32_t) {}
void ShopInstrument::BuyUpModel(int32_t) {}
void ShopInstrument::InstantiatenewModel() {}
void ShopInstrument::DeclareOperations(OperationTable&) {}
void ShopInstrument::Validate(SceneCheck&) const {}
void ShopInstrument::InitializeVariables() {}
int32_t ShopInstrument::GetUpPrice() const { return 0; }
std::string ShopInstrument::PriceToString(int32_t price) { return std::to_string(price); }

}  // namespace encore

#include "shops/DecorationShop.h"

namespace encore {

void DecorationShop::ModelInfo::Reflect(FieldVisitor& v)
{
    Visit(v, "Logo", Logo);
    Visit(v, "name", name);
    Visit(v, "discription", discription);
    Visit(v, "DecorationProb", DecorationProb);
    Visit(v, "PriceModels", PriceModels);
}

void DecorationShop::Reflect(FieldVisitor& v)
{
    Visit(v, "ListItem", ListItem);
    Visit(v, "windowCongratulation", windowCongratulation);
    Visit(v, "Logo", Logo);
    Visit(v, "textTitle", textTitle);
    Visit(v, "textDiscription", textDiscription);
    Visit(v, "buyButton", buyButton);
    Visit(v, "DoneButton", DoneButton);
    Visit(v, "textPriceBuy", textPriceBuy);
    Visit(v, "indicatorDecoration", indicatorDecoration);
    Visit(v, "NormalSprite", NormalSprite);
    Visit(v, "DisableSprite", DisableSprite);
    Visit(v, "CurrentIndex", CurrentIndex);
    Visit(v, "modelInfo", modelInfo);
}

// --- placeholders, filled in by the shops work ---------------------------------

std::string DecorationShop::IsModelBuyed() const { return "No"; }
void DecorationShop::SetIsModelBuyed(const std::string&) {}
void DecorationShop::Start() {}
void DecorationShop::OpenList() {}
void DecorationShop::SetButtonState() {}
void DecorationShop::IndicatorControll() {}
void DecorationShop::BuyModel(int32_t) {}
void DecorationShop::DeclareOperations(OperationTable&) {}
void DecorationShop::Validate(SceneCheck&) const {}
void DecorationShop::InitializeVariables() {}
std::string DecorationShop::PriceToString(int32_t price) { return std::to_string(price); }

}  // namespace encore

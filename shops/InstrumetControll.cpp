/*
 * Switches a figure to one of its instrument models by hiding them all and then showing the chosen
 * one.
 */
#include "shops/InstrumetControll.h"

namespace encore {

void InstrumetControll::Reflect(FieldVisitor& v)
{
    Visit(v, "instrumentModel", instrumentModel);
    Visit(v, "ModelParticleEffect", ModelParticleEffect);
    Visit(v, "instruemntParticleEffect", instruemntParticleEffect);
}

void InstrumetControll::SetinstrumentModel(int32_t index)
{
    for (GameObject* model : instrumentModel)
        if (model != nullptr) model->SetActive(false);
    // An index out of range or an empty slot leaves every model hidden: with three models, index 3
    // shows none.
    if (index >= 0 && static_cast<size_t>(index) < instrumentModel.size() &&
        instrumentModel[index] != nullptr)
        instrumentModel[index]->SetActive(true);
}

void InstrumetControll::DeclareOperations(OperationTable& table)
{
    table.Add("SetinstrumentModel", &InstrumetControll::SetinstrumentModel);
}

}  // namespace encore

#pragma once

// On a band member's figure: shows one of the member's instrument models.

#include <vector>

#include "platform/scene/Engine.h"

namespace encore {

class InstrumetControll : public ComponentOf<InstrumetControll> {
public:
    static constexpr std::string_view kType = "InstrumetControll";

    std::vector<GameObject*> instrumentModel;  // one per instrument level
    GameObject* ModelParticleEffect = nullptr;
    GameObject* instruemntParticleEffect = nullptr;

    void SetinstrumentModel(int32_t index);

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
};

}  // namespace encore

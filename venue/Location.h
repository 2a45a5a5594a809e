#pragma once

// The venue list: locked, current and reachable venues, and the switch
// between them.

#include <string>
#include <vector>

#include "platform/draw/Widgets.h"
#include "platform/scene/Engine.h"

namespace encore {

class Location : public ComponentOf<Location> {
public:
    static constexpr std::string_view kType = "Location";

    struct ListScene {
        GameObject* activeButton = nullptr;
        GameObject* goButton = nullptr;
        GameObject* unlockButton = nullptr;
        GameObject* Environment = nullptr;
        Label* textUnlock = nullptr;
        int32_t unlockAtLevel = -1;  // displayed level; -1 leaves the venue always unlocked
        void Reflect(FieldVisitor& v);
    };

    std::vector<ListScene> listScene;  // row i is venue i + 1

    void Start() override;  // OpenList

    void OpenList();
    void GoButton(int32_t index);

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;

private:
    bool IsLocked(const ListScene& venue) const;
    void ShowLocked(ListScene& venue) const;
};

}  // namespace encore

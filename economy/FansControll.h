#pragma once

// The crowd: fan figures walk to the stage as fans are counted, are rebuilt
// at every start, and now and then show a speech bubble.

#include <vector>

#include "platform/draw/Visuals.h"
#include "platform/scene/Engine.h"

namespace encore {

class CoinsManager;

class FansControll : public ComponentOf<FansControll> {
public:
    static constexpr std::string_view kType = "FansControll";

    std::vector<GameObject*> fans;  // templates; the k-th fan to arrive copies entry k
    std::vector<GameObject*> fansFinalPosition;
    std::vector<GameObject*> fansStartingPosition;
    GameObject* StagePosition = nullptr;
    CoinsManager* coinsmanager = nullptr;
    std::vector<SpriteRenderer*> spriteRendererBubble;  // filled as figures are created
    std::vector<Picture> spriteBubble;
    int32_t lastbubbleindex = 0;
    int32_t index = 0;

    int32_t TotalNumbersOfFansShow() const;
    void SetTotalNumbersOfFansShow(int32_t value);

    void Start() override;  // rebuilds the crowd, starts the bubbles

    void FansShow();
    void ShowBubble();
    void deactive();

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
    void Validate(SceneCheck& check) const override;

private:
    void FansModelInitialize();
    int32_t FiguresStanding() const;
    // Remembers the figure's speech bubble (its first child) in slot k.
    void KeepBubble(size_t slot, GameObject& fan);
};

}  // namespace encore

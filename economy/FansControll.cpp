#include "economy/FansControll.h"

#include "economy/CoinsManager.h"

namespace encore {

void FansControll::Reflect(FieldVisitor& v)
{
    Visit(v, "fans", fans);
    Visit(v, "fansFinalPosition", fansFinalPosition);
    Visit(v, "fansStartingPosition", fansStartingPosition);
    Visit(v, "StagePosition", StagePosition);
    Visit(v, "coinsmanager", coinsmanager);
    Visit(v, "spriteRendererBubble", spriteRendererBubble);
    Visit(v, "spriteBubble", spriteBubble);
    Visit(v, "lastbubbleindex", lastbubbleindex);
    Visit(v, "index", index);
}

// --- placeholders, filled in by the crowd work -------------------------------

int32_t FansControll::TotalNumbersOfFansShow() const { return 0; }
void FansControll::SetTotalNumbersOfFansShow(int32_t) {}
void FansControll::Start() {}
void FansControll::FansShow() {}
void FansControll::ShowBubble() {}
void FansControll::deactive() {}
void FansControll::DeclareOperations(OperationTable&) {}
void FansControll::Validate(SceneCheck&) const {}
void FansControll::FansModelInitialize() {}

}  // namespace encore

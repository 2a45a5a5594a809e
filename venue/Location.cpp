#include "venue/Location.h"

namespace encore {

void Location::ListScene::Reflect(FieldVisitor& v)
{
    Visit(v, "activeButton", activeButton);
    Visit(v, "goButton", goButton);
    Visit(v, "unlockButton", unlockButton);
    Visit(v, "Environment", Environment);
    Visit(v, "textUnlock", textUnlock);
    Visit(v, "unlockAtLevel", unlockAtLevel);
}

void Location::Reflect(FieldVisitor& v) { Visit(v, "listScene", listScene); }

// --- placeholders, filled in by the venue work ---------------------------------

void Location::Start() {}
void Location::OpenList() {}
void Location::GoButton(int32_t) {}
void Location::DeclareOperations(OperationTable&) {}

}  // namespace encore

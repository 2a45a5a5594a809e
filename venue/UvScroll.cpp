#include "venue/UvScroll.h"

namespace encore {

void UvScroll::Reflect(FieldVisitor& v)
{
    Visit(v, "scrollSpeed_u", scrollSpeed_u);
    Visit(v, "scrollSpeed_v", scrollSpeed_v);
    Visit(v, "rend", rend);
}

// --- placeholders, filled in by the venue work ---------------------------------

void UvScroll::Start() {}
void UvScroll::Update() {}

}  // namespace encore

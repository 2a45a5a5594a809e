#include "venue/UvScroll.h"

namespace encore {

void UvScroll::Reflect(FieldVisitor& v)
{
    Visit(v, "scrollSpeed_u", scrollSpeed_u);
    Visit(v, "scrollSpeed_v", scrollSpeed_v);
    Visit(v, "rend", rend);
}

void UvScroll::Start()
{
    rend = gameObject().GetComponent<Renderer>();
}

void UvScroll::Update()
{
    if (rend == nullptr) return;
    // From the clock, not summed frame by frame, so it never drifts; the
    // texture repeats, so the offset is left to grow.
    const auto t = static_cast<float>(engine().time());
    if (rend != slotOf_) {
        slot_ = &rend->material().offsets.try_emplace(std::string("_MainTex")).first->second;
        slotOf_ = rend;
    }
    *slot_ = {-t * scrollSpeed_u, -t * scrollSpeed_v};
}

}  // namespace encore

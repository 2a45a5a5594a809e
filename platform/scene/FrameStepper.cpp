#include "platform/scene/FrameStepper.h"

#include <utility>

namespace encore {

FrameStepper::FrameStepper(Engine& engine, FrameRate rate, Stepping stepping)
    : engine_(engine), rate_(rate), stepping_(stepping)
{
}

void FrameStepper::Advance(int64_t count)
{
    const int64_t end = frames_ + count;
    // Right after a stretch passed over, the next frame is the one that
    // ended it: it runs without asking again.
    bool afterStretch = false;
    while (frames_ < end) {
        // A pending press is a frame of its own.
        const bool ask = stepping_ == Stepping::SkipQuietFrames && !pointerPending_ && !afterStretch;
        afterStretch = false;
        if (ask) {
            const int64_t limit = end - frames_;
            const int64_t quiet = engine_.QuietFrames(rate_, frames_ + 1, limit);
            if (quiet > 1) {
                if (onFrame) onFrame(frames_ + quiet);
                engine_.SkipFrames(rate_, frames_ + 1, quiet);
                frames_ += quiet;
                framesSkipped_ += quiet;
                afterStretch = quiet < limit;
                continue;
            }
        }
        ++frames_;
        if (onFrame) onFrame(frames_);
        engine_.Frame(rate_.TimeOf(frames_), rate_.deltaTime(), std::exchange(pointerPending_, false));
        ++framesRun_;
    }
}

}  // namespace encore

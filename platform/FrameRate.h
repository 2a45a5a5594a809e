#pragma once

// A fixed frame rate, as the headless driver runs the game: frame n after
// Begin falls at game time n / fps, counted afresh from the frame number and
// never summed from frame lengths, so that long runs do not drift.

#include <cstdint>

namespace encore {

struct FrameRate {
    int32_t fps = 60;

    double TimeOf(int64_t frame) const { return static_cast<double>(frame) / fps; }
    double deltaTime() const { return 1.0 / fps; }

    // How many frames from `next` on (at most `limit`) pass before
    // `reached(frame)` holds; once it holds, it holds for every later frame.
    template <class Reached>
    int64_t FramesBefore(int64_t next, int64_t limit, const Reached& reached) const
    {
        if (limit <= 0 || reached(next)) return 0;
        if (!reached(next + limit - 1)) return limit;
        int64_t before = 0, at = limit - 1;  // next + before does not hold, next + at does
        while (at - before > 1) {
            const int64_t middle = before + (at - before) / 2;
            (reached(next + middle) ? at : before) = middle;
        }
        return at;
    }
};

}  // namespace encore

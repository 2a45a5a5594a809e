#pragma once

// A fixed frame rate, as the headless driver runs the game: frame n after
// Begin falls at game time n / fps, counted afresh from the frame number and
// never summed from frame lengths, so that long runs do not drift.

#include <cmath>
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

    // The same, first trying the frame that falls at `firstTime` (where
    // `reached` should begin to hold, worked out from a time): when that
    // frame is where it begins, no search is needed; when rounding put it
    // a frame off, the search finds the right one.
    template <class Reached>
    int64_t FramesBefore(int64_t next, int64_t limit, const Reached& reached, double firstTime) const
    {
        if (limit <= 0) return 0;
        const double guess = std::ceil(firstTime * fps);
        if (guess <= static_cast<double>(next)) {
            if (reached(next)) return 0;
        } else if (guess >= static_cast<double>(next + limit)) {
            if (!reached(next + limit - 1)) return limit;
        } else {
            const auto frame = static_cast<int64_t>(guess);
            if (reached(frame) && !reached(frame - 1)) return frame - next;
        }
        return FramesBefore(next, limit, reached);
    }
};

}  // namespace encore

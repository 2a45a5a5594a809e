#pragma once

// Runs a game at a fixed frame rate on a game clock counted in frames, as the
// headless driver does, for whatever drives the game from outside its
// controllers: frame by frame, or passing over the frames in which nothing
// can happen in one go (Engine::QuietFrames), with the same outcome.

#include <cstdint>
#include <functional>

#include "platform/base/FrameRate.h"
#include "platform/scene/Engine.h"

namespace encore {

enum class Stepping {
    SkipQuietFrames,  // quiet frames are caught up at once
    EveryFrame,       // each frame runs on its own, as in the window
};

class FrameStepper {
public:
    // `engine` has begun its run: frame 0 is behind it.
    FrameStepper(Engine& engine, FrameRate rate, Stepping stepping);

    // Frames since Begin, run or passed over, and the game time they make.
    int64_t frames() const { return frames_; }
    double time() const { return rate_.TimeOf(frames_); }
    const FrameRate& rate() const { return rate_; }

    // The primary pointer goes down in the next frame.
    void PressPointer() { pointerPending_ = true; }
    // Runs the next `count` frames.
    void Advance(int64_t count);

    // Called with the frame's number before each frame that runs, and with
    // the last one before a stretch of frames passed over, so that a wall
    // clock that follows game time reads as it would in that frame.
    std::function<void(int64_t frame)> onFrame;

    // What Advance did so far.
    int64_t framesRun() const { return framesRun_; }
    int64_t framesSkipped() const { return framesSkipped_; }

private:
    Engine& engine_;
    const FrameRate rate_;
    const Stepping stepping_;
    int64_t frames_ = 0;
    bool pointerPending_ = false;
    int64_t framesRun_ = 0;
    int64_t framesSkipped_ = 0;
};

}  // namespace encore

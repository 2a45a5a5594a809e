#pragma once

// Delayed and repeating calls of controller operations by name.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/FrameRate.h"

namespace encore {

class Component;

class Scheduler {
public:
    using Runner = std::function<void(Component& owner, const std::string& operation)>;
    explicit Scheduler(Runner runner);

    // Times are game seconds from the current time; while a scheduled call
    // runs, that is the time the call was due.
    void Invoke(Component& owner, std::string operation, double delay);
    void InvokeRepeating(Component& owner, std::string operation, double first, double period);
    // Cancels every pending call of this operation on this owner, including
    // the repeat of a call that is running now.
    void CancelInvoke(const Component& owner, std::string_view operation);
    void CancelAll(const Component& owner);
    bool IsInvoking(const Component& owner, std::string_view operation) const;

    // Sets the current time and runs every call due by then: earlier due
    // times first, ties in scheduling order. A repeating call is scheduled
    // again after it ran; repeats fall at first + n * period, without drift.
    void RunDue(double now);
    // How many frames from `next` on (at most `limit`) pass with no call due.
    int64_t QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const;
    double now() const { return now_; }
    void SetNow(double now) { now_ = now; }

private:
    struct Call {
        Component* owner;
        std::string operation;
        double start;     // time of the first call
        double period;    // <= 0: runs once
        int64_t repeats;  // calls made so far
        uint64_t order;   // scheduling order, for ties
        double due() const { return start + static_cast<double>(repeats) * period; }
    };
    // Keeps calls_ in due order, later calls after earlier ones of the same time.
    void Queue(Call call);

    Runner runner_;
    std::vector<Call> calls_;  // the queue, by due time
    double now_ = 0;
    uint64_t nextOrder_ = 0;
    const Component* runningOwner_ = nullptr;
    std::string_view runningOperation_;  // the running call's own, while it runs
    bool runningCancelled_ = false;
};

}  // namespace encore

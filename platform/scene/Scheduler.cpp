#include "platform/scene/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace encore {

namespace {

// Frame times are sums of frame durations: sixty steps of 1/60 s must still
// reach a call due at 1 s, and two calls due "at the same time" by different
// sums must still tie.
constexpr double kEpsilon = 1e-9;

}  // namespace

Scheduler::Scheduler(Runner runner) : runner_(std::move(runner)) {}

void Scheduler::Invoke(Component& owner, std::string operation, double delay)
{
    Queue({&owner, std::move(operation), now_ + std::max(0.0, delay), 0, 0, nextOrder_++});
}

void Scheduler::InvokeRepeating(Component& owner, std::string operation, double first, double period)
{
    Queue({&owner, std::move(operation), now_ + std::max(0.0, first), period, 0, nextOrder_++});
}

void Scheduler::Queue(Call call)
{
    const double due = call.due();
    const auto at = std::upper_bound(calls_.begin(), calls_.end(), due,
                                     [](double time, const Call& queued) { return time < queued.due(); });
    calls_.insert(at, std::move(call));
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view operation)
{
    std::erase_if(calls_,
                  [&](const Call& call) { return call.owner == &owner && call.operation == operation; });
    if (runningOwner_ == &owner && runningOperation_ == operation) runningCancelled_ = true;
}

void Scheduler::CancelAll(const Component& owner)
{
    std::erase_if(calls_, [&](const Call& call) { return call.owner == &owner; });
    if (runningOwner_ == &owner) runningCancelled_ = true;
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view operation) const
{
    if (runningOwner_ == &owner && runningOperation_ == operation && !runningCancelled_) return true;
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& call) { return call.owner == &owner && call.operation == operation; });
}

int64_t Scheduler::QuietFrames(const FrameRate& rate, int64_t next, int64_t limit) const
{
    const double earliest = calls_.empty() ? INFINITY : calls_.front().due();
    // The same test as RunDue's, frame by frame; it only turns true later on.
    return rate.FramesBefore(
        next, limit, [&](int64_t frame) { return !(earliest > rate.TimeOf(frame) + kEpsilon); },
        earliest - kEpsilon);
}

void Scheduler::RunDue(double now)
{
    for (;;) {
        // The earliest due call; calls due within the epsilon of it tie and
        // go in scheduling order.
        if (calls_.empty() || calls_.front().due() > now + kEpsilon) break;
        const double earliest = calls_.front().due();
        // The queue is in due order: the calls that tie are at its head.
        auto next = calls_.begin();
        for (auto it = calls_.begin(); it != calls_.end() && it->due() <= earliest + kEpsilon; ++it)
            if (it->order < next->order) next = it;
        Call call = std::move(*next);
        calls_.erase(next);

        // While the call runs the scheduler's clock reads the time it was
        // due, so a call it schedules is timed from there: a hide scheduled
        // by a repeating show for one period later ties with the next show,
        // however late the frame that ran them.
        now_ = std::max(now_, call.due());
        runningOwner_ = call.owner;
        runningOperation_ = call.operation;
        // A one-shot call leaves nothing to repeat, as if its repeat were cancelled.
        runningCancelled_ = call.period <= 0;
        runner_(*call.owner, call.operation);
        const bool repeat = !runningCancelled_;
        runningOwner_ = nullptr;
        runningOperation_ = {};
        runningCancelled_ = false;

        if (repeat) {
            // Scheduled again only now, so calls made during the run come
            // first when they fall due at the same time.
            ++call.repeats;
            call.order = nextOrder_++;
            Queue(std::move(call));
        }
    }
    now_ = std::max(now_, now);
}

}  // namespace encore

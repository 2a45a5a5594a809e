// The Game Loop's cost on the default scene once a player has settled in:
// ten minutes of play (taps, popups taken, levels gained, every member,
// instrument and prop bought, the crowd standing), then one more frame, and
// one fan tick; and a whole game day fast-forwarded as the headless driver
// does it, against frame by frame.
// The save is kept in memory: the cost of writing it is store_bench's.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "bench/ScenePlay.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/save/Store.h"
#include "platform/scene/FrameStepper.h"

namespace encore {
namespace {

constexpr int kFps = ScenePlay::kFps;

// The default scene on a save in memory, as a player who settled in left it.
class Session {
public:
    void Frame() { play_.Frame(); }
    void Run(double seconds) { play_.Run(seconds); }
    FrameStepper Advance(int64_t frames, Stepping stepping) { return play_.Advance(frames, stepping); }
    Engine& engine() const { return play_.engine(); }

    // Ten minutes as a player spends them: a tap every 1.5 s, every popup
    // answered or collected, each level-up taken, and a round of the three
    // shops every 40 s with coins enough to buy everything on offer.
    void PlayTenMinutes()
    {
        play_.Press("/Canvas/BandNamePanel/Panel/Confirm");
        GameManager& game = *play_.engine().FindController<GameManager>();
        int quizzes = 0;
        for (int second = 0; second < 600; ++second) {
            for (int f = 0; f < kFps; ++f) play_.Frame(f == 0 && second % 3 != 2);
            if (play_.Shown("/Canvas/QuizWindow")) {
                const auto q = static_cast<size_t>(game.QuestionNumber() % 10);
                const int32_t right = game.question.CorrenctAns[q];
                game.CheckAnswer(++quizzes % 2 == 0 ? right : right % 3 + 1);
            }
            play_.Press("/Canvas/PrizeWindow/Panel/Collect");
            play_.Press("/Canvas/PopupRing");
            play_.Press("/Canvas/SponsorWindow/Panel/Collect");
            play_.Press("/Canvas/DonationWindow/Panel/Collect");
            play_.Press("/Canvas/HudTop/LevelUp");
            if (second % 40 == 20) {
                store_.SetInt("TotalCoins", 2'000'000'000);
                ShopRound();
            }
        }
    }

    // What the ten minutes left, shown beside the timings so that a change
    // of the scene that makes the play lighter shows too.
    void Describe(benchmark::State& state) const
    {
        state.counters["fans_standing"] = static_cast<double>(store_.GetInt("TotalNumbersOfFansShow", 0));
        state.counters["level"] = static_cast<double>(store_.GetInt("CurrentLevel", 0) + 1);
        state.counters["coins_per_tick"] = static_cast<double>(store_.GetInt("Coins", 10));
    }

private:
    void ShopRound()
    {
        const std::array<std::pair<const char*, const char*>, 3> shops = {{
            {"/Canvas/BandButton", "/Canvas/BandShop"},
            {"/Canvas/GearButton", "/Canvas/GearShop"},
            {"/Canvas/DecorButton", "/Canvas/DecorShop1"},
        }};
        for (const auto& [opener, window] : shops) {
            play_.Press(opener);
            for (int row = 1; row <= 6; ++row) {
                const std::string at = std::string(window) + "/Panel/Rows/Row" + std::to_string(row);
                play_.Press(at + "/Buy");
                play_.Press(at + "/Upgrade");
            }
            play_.Press("/Canvas/BandCongrats/Panel/Confirm");
            play_.Press("/Canvas/GearCongrats/Panel/Confirm");
            play_.Press(std::string(window) + "/Panel/Close");
        }
    }

    MemoryStore store_;
    ScenePlay play_{store_};
};

// One frame of the settled game: every Update, the tweens and the calls
// that fall due (an income tick every 60th frame, a fan tick every 1200th,
// the popups and speech bubbles).
void BM_FrameAfterTenMinutes(benchmark::State& state)
{
    Session session;
    session.PlayTenMinutes();
    session.Describe(state);
    for (auto _ : state) session.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameAfterTenMinutes)->Unit(benchmark::kMicrosecond);

// One fan tick of the settled game, its crowd full: the fans and ticket
// income, the totals label, the level check with its bar tween.
void BM_FanTick(benchmark::State& state)
{
    Session session;
    session.PlayTenMinutes();
    session.Describe(state);
    CoinsManager& coins = *session.engine().FindController<CoinsManager>();
    constexpr int kTicks = 16;
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) coins.FansCounters();
        // Let the bar tweens of this batch run out, as the 20 s between two
        // fan ticks would, so that they do not pile up.
        state.PauseTiming();
        session.Run(1.1);
        state.ResumeTiming();
    }
    state.counters["per_tick"] = benchmark::Counter(
        kTicks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FanTick)->Unit(benchmark::kMicrosecond);

// A game day at 60 fps on a new save, left to play by itself, as
// `advance 86400` runs it: quiet frames passed over (0), or every frame on
// its own (1).
void BM_GameDay(benchmark::State& state)
{
    const Stepping stepping = state.range(0) == 0 ? Stepping::SkipQuietFrames : Stepping::EveryFrame;
    int64_t run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        state.ResumeTiming();
        run = session->Advance(int64_t{86'400} * kFps, stepping).framesRun();
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["frames_run"] = static_cast<double>(run);
}
BENCHMARK(BM_GameDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace encore

#include "platform/scene/GameSession.h"

#include <exception>
#include <utility>

namespace encore {

GameSession::GameSession(const ServiceBuilder::Settings& settings, SceneSource scene)
    : services_(settings), scene_(std::move(scene))
{
}

// The engine goes before the store and the parts it was built on.
GameSession::~GameSession()
{
    engine_.reset();
}

void GameSession::Connect(Clock& clock, AudioBackend& audio, Haptics& haptics)
{
    clock_ = &clock;
    audio_ = &audio;
    haptics_ = &haptics;
}

void GameSession::UseStore(std::unique_ptr<SaveStore> store)
{
    store_ = store.get();
    ownedStore_ = std::move(store);
}

void GameSession::UseStore(SaveStore& store)
{
    ownedStore_.reset();
    store_ = &store;
}

template <typename Step>
void GameSession::Guarded(Step step)
{
    try {
        step();
    } catch (const SaveError& error) {
        if (!onSaveFailure) throw;
        onSaveFailure(error);
    }
}

void GameSession::Begin()
{
    Begin(scene_());
}

void GameSession::Begin(Scene scene)
{
    Load(std::move(scene));
    Start();
}

void GameSession::Load(Scene scene)
{
    // One engine at a time: the run before lets go of the game's locators
    // before the new one takes them.
    engine_.reset();
    // A new run's scheduled calls count from its own start: the clock of the
    // run before would have the first frame pay every tick since then.
    time_ = 0;
    engine_ = std::make_unique<Engine>(services_.Build({*store_, *clock_, *audio_, *haptics_}));
    engine_->Load(std::move(scene));
    if (onLoad) onLoad(*engine_);
}

void GameSession::Start()
{
    Guarded([this] { engine_->Begin(); });
}

void GameSession::Frame(double deltaTime, bool pointerDown)
{
    time_ += deltaTime;
    // The commit ends the frame, so nothing of the frame is skipped by a failed one.
    Guarded([&] { engine_->Frame(time_, deltaTime, pointerDown); });
}

void GameSession::Quit()
{
    std::unique_ptr<Engine> ending = std::move(engine_);
    Guarded([&] { ending->Quit(); });
}

void GameSession::Abandon()
{
    engine_.reset();
}

void GameSession::Restart(const std::function<void()>& replace)
{
    Quit();
    std::exception_ptr refused;
    try {
        replace();
    } catch (...) {
        refused = std::current_exception();
    }
    Begin();
    if (refused) std::rethrow_exception(refused);
}

}  // namespace encore

/*
 * Keeps a few demo counters in the engine's store and shows one of them on a label. Awake counts
 * the run, Start reports it and schedules Tick by name, and Tick passes step to Add, which writes
 * the new count and has ShowCount read it back. The store holds the state, so the label is rebuilt
 * from it after each change.
 */
#include "tests/support/DemoCounter.h"

#include <fmt/format.h>

#include "app/GameComponents.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Engine.h"

namespace encore {

namespace {

constexpr const char* kNameKey = "DemoName";
constexpr const char* kRunsKey = "DemoRuns";
constexpr const char* kQuitsKey = "DemoQuits";
constexpr const char* kTapsKey = "DemoTaps";
constexpr const char* kStampKey = "DemoStamp";
constexpr const char* kRollKey = "DemoRoll";

// A missing key counts from 0, so the first call stores the amount itself.
void AddTo(PrefsStore& store, std::string_view key, int32_t amount)
{
    store.SetInt(key, store.GetInt(key, 0) + amount);
}

}  // namespace

void DemoCounter::Board::Reflect(FieldVisitor& v)
{
    Visit(v, "countLabel", countLabel);
    Visit(v, "noteLabel", noteLabel);
    Visit(v, "toggle", toggle);
}

void DemoCounter::Reflect(FieldVisitor& v)
{
    Visit(v, "step", step);
    Visit(v, "countKey", countKey);
    Visit(v, "board", board);
    Visit(v, "buttons", buttons);
    Visit(v, "badge", badge);
}

void DemoCounter::DeclareOperations(OperationTable& table)
{
    // Start schedules "Tick" by this text, so the two must be changed together.
    table.Add("Tick", &DemoCounter::Tick);
    table.Add("Add", &DemoCounter::Add);
    table.Add("Rename", &DemoCounter::Rename);
    table.Add("ShowIn", &DemoCounter::ShowIn);
    table.Add("Stamp", &DemoCounter::Stamp);
    table.Add("Roll", &DemoCounter::Roll);
}

void DemoCounter::Awake()
{
    AddTo(engine().store(), kRunsKey, 1);
    ShowCount();
}

void DemoCounter::Start()
{
    const std::unique_ptr<AnalyticsReporter> analytics = engine().platform() == RuntimePlatform::Android
                                                             ? engine().MakeAndroidAnalytics()
                                                             : engine().MakeNullAnalytics();
    // Includes the current run provided Awake has already counted it. The reporter is local, so it
    // is flushed before it goes away.
    analytics->Report("Demo Start", {{"Runs", int64_t{engine().store().GetInt(kRunsKey, 0)}}});
    analytics->Flush();
    engine().scheduler().InvokeRepeating(*this, "Tick", 1, 1);
}

void DemoCounter::Update()
{
    if (engine().pointerDown()) AddTo(engine().store(), kTapsKey, 1);
}

void DemoCounter::OnApplicationQuit()
{
    AddTo(engine().store(), kQuitsKey, 1);
}

void DemoCounter::Tick()
{
    Add(step);
}

void DemoCounter::Add(int32_t amount)
{
    // Stored first because ShowCount reads the store: 5 plus an amount of 2 shows "Count: 7".
    AddTo(engine().store(), countKey, amount);
    ShowCount();
}

void DemoCounter::Rename(const std::string& name)
{
    engine().store().SetString(kNameKey, name);
    engine().log().Write(fmt::format("renamed  = {}", name));
    ShowCount();
}

void DemoCounter::ShowIn(Label& label)
{
    // Copies the text on display, and leaves the target alone when there is no count label.
    if (board.countLabel != nullptr) label.text = board.countLabel->text;
}

void DemoCounter::Stamp()
{
    const LocalDateTime now = ToLocal(engine().clock().Now());
    engine().store().SetString(kStampKey, fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", now.year,
                                                      now.month, now.day, now.hour, now.minute, now.second));
}

void DemoCounter::Roll()
{
    engine().store().SetInt(kRollKey, engine().random().Range(0, 1'000'000));
}

void DemoCounter::ShowCount()
{
    if (board.countLabel == nullptr) return;
    const PrefsStore& store = engine().store();
    // "Count" stands in when no name is stored.
    board.countLabel->text =
        fmt::format("{}: {}", store.GetString(kNameKey, "Count"), store.GetInt(countKey, 0));
}

const ComponentFactory& DemoFactory()
{
    // Built once, on the first call, from a copy, so GameFactory's own result does not gain the
    // demo component.
    static const ComponentFactory factory = [] {
        ComponentFactory withDemo = GameFactory();
        withDemo.Add<DemoCounter>();
        return withDemo;
    }();
    return factory;
}

}  // namespace encore

#pragma once

// The services an engine needs, all in memory: what every test rig hands to
// its engine.

#include <cstdint>

#include "platform/save/Store.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ServiceBuilder.h"
#include "platform/services/Clock.h"
#include "platform/services/Services.h"

namespace encore::test {

// Counts commits, so tests see when the engine makes writes durable.
class CountingStore final : public SaveStore {
public:
    void Commit() override
    {
        ++commits;
        SaveStore::Commit();
    }
    int commits = 0;
};

struct TestServices {
    explicit TestServices(uint32_t seed) : builder({seed, false, RuntimePlatform::Other, {}}) {}
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    Services ForEngine() { return builder.Build({store, clock, audio, haptics}); }

    ServiceBuilder builder;  // the event record, the log, the random numbers
    CountingStore store;
    ManualClock clock{WallTime{}};
    SilentAudio audio;
    EventLog& events = builder.events;
    Log& log = builder.log;
    RecordedHaptics haptics{events};
    Random& random = builder.random;
};

}  // namespace encore::test

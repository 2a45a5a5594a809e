#pragma once

// The services an engine needs, all in memory: what every test rig hands to
// its engine.

#include <cstdint>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Services.h"
#include "platform/Store.h"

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
    explicit TestServices(uint32_t seed) : random(seed) {}
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    Services ForEngine()
    {
        Services services;
        services.store = &store;
        services.clock = &clock;
        services.audio = &audio;
        services.haptics = &haptics;
        services.log = &log;
        services.events = &events;
        services.random = &random;
        return services;
    }

    CountingStore store;
    ManualClock clock{WallTime{}};
    SilentAudio audio;
    EventLog events;
    Log log{events};
    RecordedHaptics haptics{events};
    Random random;
};

}  // namespace encore::test

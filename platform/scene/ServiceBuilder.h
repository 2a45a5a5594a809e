#pragma once

// Builder of the engine's services. Every front-end (the window, the headless
// driver, the benchmarks, the test rigs) gets them here: the builder makes
// the event record, the diagnostic log and the random numbers, and each
// front-end names only the parts that differ between them (the store, the
// clock, the audio, the haptics).

#include <cstdint>
#include <filesystem>

#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace encore {

// The parts a front-end brings; it keeps them alive as long as its engines.
struct FrontEndParts {
    SaveStore& store;
    Clock& clock;
    AudioBackend& audio;
    Haptics& haptics;
};

class ServiceBuilder {
public:
    struct Settings {
        uint32_t seed = 0;     // of the random numbers
        bool verbose = false;  // diagnostic log lines on standard error
        RuntimePlatform platform = RuntimePlatform::Other;
        std::filesystem::path saveFolder;  // the Android analytics file lives here
    };

    explicit ServiceBuilder(const Settings& settings);
    ServiceBuilder(const ServiceBuilder&) = delete;
    ServiceBuilder& operator=(const ServiceBuilder&) = delete;

    // The services for one engine: the builder's own and the front-end's parts.
    Services Build(const FrontEndParts& parts);

    // Made here for every front-end; audio and haptics backends write to them.
    EventLog events;
    Log log;
    Random random;

private:
    RuntimePlatform platform_;
    std::filesystem::path saveFolder_;
};

}  // namespace encore

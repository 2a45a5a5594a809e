/*
 * Build hands out pointers to the builder's own events, log and random, so bundles from repeated
 * calls share that state and hold good only while the builder lives.
 */
#include "platform/scene/ServiceBuilder.h"

namespace encore {

// events is declared before log, so it is constructed first.
ServiceBuilder::ServiceBuilder(const Settings& settings)
    : log(events, settings.verbose),
      random(settings.seed),
      platform_(settings.platform),
      saveFolder_(settings.saveFolder)
{
}

Services ServiceBuilder::Build(const FrontEndParts& parts)
{
    Services services;
    services.store = &parts.store;
    services.clock = &parts.clock;
    services.audio = &parts.audio;
    services.haptics = &parts.haptics;
    services.log = &log;
    services.events = &events;
    services.random = &random;
    services.platform = platform_;
    services.saveFolder = saveFolder_;
    return services;
}

}  // namespace encore

/*
 * Builds the link's parts over the given transport and registers them as named service factories.
 * The discovery reports to the shared link status through its callbacks. The FretLight reads the
 * switch and the connected guitar's service through closures. The returned struct and the
 * factories' captures keep the parts alive.
 */
#include "fretlight/FretlightServices.h"

#include "core/VeltanoSharedData.h"
#include "fretlight/FretLight.h"
#include "fretlight/FretlightLinkStatus.h"
#include "fretlight/LeDiscovery.h"

namespace veltano {

std::shared_ptr<FretlightLink>
installFretlightServices(VeltanoSharedData& shared, std::shared_ptr<FretlightTransport> transport) {
    auto link = std::make_shared<FretlightLink>();
    link->transport = std::move(transport);
    const auto status = FretlightLinkStatus::of(shared);
    link->discovery = std::make_shared<LeDiscovery>(
        *link->transport, shared.queueFretlight(), shared.queueMain().clock(), status->callbacks());
    FretLight::Environment env;
    env.settings = &shared.settings();
    env.mainQueue = &shared.queueMain();
    env.linkOn = [status] { return status->enabled(); };
    // The discovery is held weakly, so the FretLight's closure does not keep it alive. Once the
    // discovery is gone, the closure returns null, just as when no guitar is connected.
    std::weak_ptr<LeDiscovery> discovery = link->discovery;
    env.service = [discovery]() -> std::shared_ptr<BluetoothFretlightService> {
        const auto d = discovery.lock();
        return d ? d->leFretlightService() : nullptr;
    };
    link->fretlight = std::make_shared<FretLight>(std::move(env));

    ServiceRegistry& services = shared.services();
    services.registerFactory<FretlightDiscovery>("fretlightDiscovery",
                                                 [link] { return link->discovery; });
    services.registerFactory<FretlightMirror>("fretlightMirror",
                                              [link] { return link->fretlight; });
    services.registerFactory<FretLight>("fretlight", [link] { return link->fretlight; });
    return link;
}

} // namespace veltano

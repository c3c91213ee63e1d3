#pragma once
// Puts the Fretlight link into the shared object: the link's switch and status
// (`FretlightLinkStatus`), the discovery ("fretlightDiscovery"), the LED
// state the fretboards mirror into ("fretlightMirror", also "fretlight" for the canvas), over the
// given transport (QtBluetooth, or the simulated guitar).

#include <memory>

namespace veltano {

class FretLight;
class FretlightTransport;
class LeDiscovery;
class VeltanoSharedData;

/// The link's parts, alive as long as the shared object's services hold them.
struct FretlightLink {
    std::shared_ptr<FretlightTransport> transport;
    std::shared_ptr<LeDiscovery> discovery;
    std::shared_ptr<FretLight> fretlight;
};

std::shared_ptr<FretlightLink>
installFretlightServices(VeltanoSharedData& shared, std::shared_ptr<FretlightTransport> transport);

} // namespace veltano

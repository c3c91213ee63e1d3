/*
 * Answers a player's questions about settings, notifications and the current instrument by
 * forwarding each call to the `CliEngine` it holds. It keeps no state of its own. Because the
 * instrument comes from the selection, it reflects any `chooseInstrument` call made earlier.
 */
#include "cli/CliPlayerContext.h"

#include "cli/CliEngine.h"

namespace veltano::cli {

const KeyValueStore& CliPlayerContext::store() {
    return cli_.settings().store();
}

NotificationCenter& CliPlayerContext::notifications() {
    return cli_.notifications();
}

float CliPlayerContext::reverbAmount() {
    return cli_.settings().reverbAmount();
}

float CliPlayerContext::distortionAmount() {
    return cli_.settings().distortionAmount();
}

float CliPlayerContext::referenceFrequency() {
    return cli_.settings().referenceFrequency();
}

bool CliPlayerContext::midiMode() {
    return cli_.settings().midiMode();
}

int CliPlayerContext::midiChannel() {
    return cli_.settings().midiChannel();
}

std::string CliPlayerContext::currentInstrument() {
    return cli_.currentInstrument();
}

} // namespace veltano::cli

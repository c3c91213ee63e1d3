/*
 * Implements the one-shot player. The constructor resolves the name, with the extension cut at its
 * last dot, to a percussion slot once, and play triggers that slot at the volume shared by every
 * player.
 */
#include "audio/SoundPlayer.h"

#include "audio/AudioLog.h"

#include <algorithm>
#include <cmath>

namespace veltano {

// Atomic so that any thread may read or set it. It starts at half volume.
std::atomic<float> SoundPlayer::volume_{0.5f};

SoundPlayer::SoundPlayer(const std::string& name, std::shared_ptr<SoundSystem> sound)
    : sound_(name.substr(0, name.rfind('.'))), system_(std::move(sound)) {
    if (system_) {
        location_ = system_->percussionLocation(sound_);
        slot_ = system_->percussionSlot(sound_);
    }
}

void SoundPlayer::play() {
    if (slot_ < 0 || !system_) {
        qCWarning(lcAudio) << "Failed:" << QString::fromStdString(location_);
        return;
    }
    system_->triggerPercussion(slot_, volume_.load());
}

void SoundPlayer::setVolume(float v) {
    if (!std::isnan(v)) {
        volume_.store(std::clamp(v, 0.0f, 1.0f));
    }
}

} // namespace veltano

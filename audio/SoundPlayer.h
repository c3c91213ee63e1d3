#pragma once
// One short percussion sound (metronome clicks, the note player's fallback click), made once from
// the sound bank's drum kit. All sound players share one volume.

#include "audio/SoundSystem.h"
#include "core/Services.h"

#include <atomic>
#include <memory>
#include <string>

namespace veltano {

class SoundPlayer : public OneShotPlayer {
public:
    /// `name` may carry an extension ("Kick.mp3"); it is dropped.
    SoundPlayer(const std::string& name, std::shared_ptr<SoundSystem> sound);

    /// Starts the sound from the top at the shared volume (a sound still ringing restarts).
    /// Without a sound the log gets "Failed:" and the location.
    void play() override;
    const std::string& sound() const { return sound_; }
    bool hasPlayer() const { return slot_ >= 0; }

    static float volume() { return volume_.load(); }
    /// 0 to 1; other values are clamped, NaN ignored.
    static void setVolume(float v);
    static void setVolumeWith(float volume) { setVolume(volume); }

private:
    std::string sound_;
    std::string location_;
    std::shared_ptr<SoundSystem> system_;
    int slot_ = -1;
    static std::atomic<float> volume_;
};

} // namespace veltano

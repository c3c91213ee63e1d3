/*
 * Keeps players that the injected factories make on demand. Note players are kept per sound
 * identity under one mutex, the one-shot percussion players are built once, and the metronome's
 * per-beat sound names are kept alongside. clearAll takes a snapshot of the players under the lock
 * and releases them outside it.
 */
#include "core/PlayerRegistry.h"

#include <algorithm>

namespace veltano {

std::shared_ptr<NotePlayer> PlayerRegistry::player(const std::string& soundIdentity) {
    std::lock_guard lock(mutex_);
    // operator[] stores a null entry for a new identity; while that entry stays null, each call
    // asks the factory again.
    auto& player = players_[soundIdentity];
    if (!player && makeNotePlayer_) {
        player = makeNotePlayer_(soundIdentity);
    }
    return player;
}

std::shared_ptr<NotePlayer> PlayerRegistry::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void PlayerRegistry::setCurrent(std::shared_ptr<NotePlayer> player) {
    std::lock_guard lock(mutex_);
    current_ = std::move(player);
}

std::vector<std::shared_ptr<NotePlayer>> PlayerRegistry::players() const {
    std::vector<std::shared_ptr<NotePlayer>> made;
    std::lock_guard lock(mutex_);
    for (const auto& [id, p] : players_) {
        if (p) {
            made.push_back(p);
        }
    }
    // The current player need not come from player(), so it is added once when it is not already
    // listed.
    if (current_ && std::find(made.begin(), made.end(), current_) == made.end()) {
        made.push_back(current_);
    }
    return made;
}

void PlayerRegistry::clearAll() const {
    // Outside the lock: a player may take its own locks while it lets go of its sampler.
    for (const auto& p : players()) {
        p->clearPlayers();
    }
}

std::map<std::string, std::shared_ptr<OneShotPlayer>> PlayerRegistry::soundPlayers() {
    // Built once even under concurrent calls. soundPlayers_ is written only here, so later reads
    // need no lock. A sample for which the factory returns null is left out.
    std::call_once(soundPlayersOnce_, [this] {
        if (!makeOneShotPlayer_) {
            return;
        }
        for (const char* sample : {"WoodBlock", "Kick", "HiHat", "Bongo", "Snare"}) {
            if (auto p = makeOneShotPlayer_(sample)) {
                soundPlayers_[sample] = std::move(p);
            }
        }
    });
    return soundPlayers_;
}

void PlayerRegistry::playSound(const std::string& fileName) {
    // Drops the last extension, so "Kick.wav" gives "Kick". A name without a dot is used whole,
    // since rfind yields npos.
    const std::string key = fileName.substr(0, fileName.rfind('.'));
    const auto players = soundPlayers();
    if (auto it = players.find(key); it != players.end() && it->second) {
        it->second->play();
    }
}

std::vector<std::string> PlayerRegistry::metronomeSoundNames() const {
    std::lock_guard lock(mutex_);
    return metronomeSoundNames_;
}

void PlayerRegistry::setMetronomeSoundName(int index, const std::string& name) {
    std::lock_guard lock(mutex_);
    // Indexes outside the four slots are ignored.
    if (index >= 0 && static_cast<std::size_t>(index) < metronomeSoundNames_.size()) {
        metronomeSoundNames_[static_cast<std::size_t>(index)] = name;
    }
}

} // namespace veltano

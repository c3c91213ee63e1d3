#pragma once
// One note player per sound identity (instruments that sound alike share one), the player of the
// current instrument, and the one-shot percussion players with the metronome's choice of them.
// Players are made by the sound system's factories on first request; without a sound system
// (tests, the command line) there are none and every request answers null.

#include "core/Services.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veltano {

class PlayerRegistry {
public:
    using MakeNotePlayer = std::function<std::shared_ptr<NotePlayer>(const std::string&)>;
    using MakeOneShotPlayer = std::function<std::shared_ptr<OneShotPlayer>(const std::string&)>;

    PlayerRegistry(MakeNotePlayer makeNotePlayer, MakeOneShotPlayer makeOneShotPlayer)
        : makeNotePlayer_(std::move(makeNotePlayer)),
          makeOneShotPlayer_(std::move(makeOneShotPlayer)) {}

    /// The player of a sound identity, made on first request; null without a sound system.
    std::shared_ptr<NotePlayer> player(const std::string& soundIdentity);
    /// The current instrument's player, once one has been chosen.
    std::shared_ptr<NotePlayer> current() const;
    void setCurrent(std::shared_ptr<NotePlayer> player);
    /// Every player made so far (the current one among them).
    std::vector<std::shared_ptr<NotePlayer>> players() const;
    /// Low memory: every player releases its sampler.
    void clearAll() const;

    /// The one-shot players, keyed "WoodBlock", "Kick", "HiHat", "Bongo", "Snare"; made on first
    /// use.
    std::map<std::string, std::shared_ptr<OneShotPlayer>> soundPlayers();
    /// Plays the one-shot player named by a file name without its extension.
    void playSound(const std::string& fileName);
    /// The metronome's sound per beat kind.
    std::vector<std::string> metronomeSoundNames() const;
    void setMetronomeSoundName(int index, const std::string& name);

private:
    MakeNotePlayer makeNotePlayer_;
    MakeOneShotPlayer makeOneShotPlayer_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<NotePlayer>> players_;
    std::shared_ptr<NotePlayer> current_;
    std::once_flag soundPlayersOnce_;
    std::map<std::string, std::shared_ptr<OneShotPlayer>> soundPlayers_;
    std::vector<std::string> metronomeSoundNames_{"Kick", "HiHat", "WoodBlock", ""};
};

} // namespace veltano

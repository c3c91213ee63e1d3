#pragma once
// What the user has chosen right now: the two current instruments, the key with its flat rule, the
// chord and scale types, the capos and the smaller choices the screens share. The stored choices
// are read on first use and written through to the settings; instrument names resolve against the
// catalogue. Changes of the instrument, key, chord type, scale type and capo are posted, on the
// thread that made them, so views and menus can follow without being called by name.

#include "core/NotificationNames.h"
#include "theory/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

class InstrumentCatalog;
class NotificationCenter;
class Settings;

class Selection {
public:
    struct Words {
        std::string major = "Major";
        std::string minor = "Minor";
    };

    Selection(Settings& settings, const InstrumentCatalog& catalog, NotificationCenter& center,
              Words words, std::function<bool(const std::string&)> isScale);

    // ---- Instruments ----
    /// The current instrument: the stored one when the table has it, else the table's first
    /// (the second instrument: the table's last). Resolved on first read and kept.
    std::string currentInstrument() const;
    std::string currentInstrument2() const;
    /// Chooses an instrument (an unknown name chooses the table's first); true when it changed.
    bool setCurrentInstrument(const std::string& name);
    void setCurrentInstrument2(const std::string& name);

    // ---- Key, chord and scale ----
    std::string currentKey() const;
    /// Ignores a missing name.
    void setCurrentKey(const std::optional<std::string>& name);
    bool currentKeyIsFlat() const;
    /// The flat rule of a key under the current minorness.
    bool checkKeyIsFlat(const std::string& key) const;
    std::string chordType() const;
    /// A minor chord type makes the scale minor, a major one major; the scale is stored.
    void setChordType(const std::string& name);
    /// A stored name that is no scale reads as the major scale.
    std::string scaleType() const;
    void setScaleType(const std::string& name);
    bool isCurrentlyMinor() const { return isCurrentlyMinor_; }
    void setIsCurrentlyMinor(bool v) { isCurrentlyMinor_ = v; }

    // ---- Capo and tuning ----
    int capoPosition() const { return capoPosition_; }
    void setCapoPosition(int fret);
    int capoPosition2() const { return capoPosition2_; }
    void setCapoPosition2(int fret);
    bool alternateTuning() const { return alternateTuning_; }
    void setAlternateTuning(bool v) { alternateTuning_ = v; }
    bool alternateTuning2() const { return alternateTuning2_; }
    void setAlternateTuning2(bool v) { alternateTuning2_ = v; }

    // ---- What the screens share ----
    int chordSequenceGap() const { return chordSequenceGap_; }
    void setChordSequenceGap(int v) { chordSequenceGap_ = static_cast<std::int16_t>(v); }
    int currentlySelectedChord() const { return currentlySelectedChord_; }
    void setCurrentlySelectedChord(int v) {
        currentlySelectedChord_ = static_cast<std::int16_t>(v);
    }
    int currentlySelectedScale() const { return currentlySelectedScale_; }
    void setCurrentlySelectedScale(int v) {
        currentlySelectedScale_ = static_cast<std::int16_t>(v);
    }
    Value::Array currentChordArray() const;
    void setCurrentChordArray(Value::Array chords);
    int currentMode() const { return currentMode_; }
    void setCurrentMode(int v) { currentMode_ = static_cast<std::int8_t>(v); }
    bool repeatMode() const { return repeatMode_; }
    void setRepeatMode(bool v) { repeatMode_ = v; }
    bool chordTransposerOptionSelected() const { return chordTransposerOptionSelected_; }
    void setChordTransposerOptionSelected(bool v) { chordTransposerOptionSelected_ = v; }
    bool chordToneOptionSelected() const { return chordToneOptionSelected_; }
    void setChordToneOptionSelected(bool v) { chordToneOptionSelected_ = v; }
    /// The name of the tool on show.
    std::string context() const;
    void setContext(const std::string& name);

    /// Back to the start-up state: no capos, the standard chord gap, not minor, the flat rule of
    /// the stored key.
    void reset();

private:
    std::string resolvedOnce(std::optional<std::string>& slot, bool second) const;
    void recomputeKeyIsFlat();

    Settings& settings_;
    const InstrumentCatalog& catalog_;
    NotificationCenter& center_;
    Words words_;
    std::function<bool(const std::string&)> isScale_;

    mutable std::mutex mutex_; // guards the strings and lists
    mutable std::optional<std::string> currentInstrument_, currentInstrument2_;
    mutable std::optional<std::string> currentKey_;
    mutable std::optional<std::string> chordType_, scaleType_;
    std::string context_;
    Value::Array currentChordArray_;

    mutable std::atomic<bool> currentKeyIsFlat_{false};
    std::atomic<bool> isCurrentlyMinor_{false};
    std::atomic<std::int8_t> capoPosition_{0}, capoPosition2_{0};
    std::atomic<bool> alternateTuning_{false}, alternateTuning2_{false};
    std::atomic<std::int16_t> chordSequenceGap_{1000};
    std::atomic<std::int16_t> currentlySelectedChord_{0}, currentlySelectedScale_{0};
    std::atomic<std::int8_t> currentMode_{0};
    std::atomic<bool> repeatMode_{false}, chordTransposerOptionSelected_{false},
        chordToneOptionSelected_{false};
};

} // namespace veltano

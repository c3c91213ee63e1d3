/*
 * Holds the user's live choices on top of the stored settings. Instrument names, key, chord type
 * and scale type are read from Settings on first use into mutex-guarded optionals and kept there.
 * Flags, capos and small counters sit in atomics. Setters update the cached value, write key and
 * scale changes through to Settings, and post a notification naming the change. The key's flat
 * rule depends on minorness, so the key, chord and scale setters settle minorness first and then
 * recompute the rule.
 */
#include "core/Selection.h"
#include "core/NotificationNames.h"

#include "core/InstrumentCatalog.h"
#include "core/Settings.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "theory/Pitch.h"

namespace veltano {

Selection::Selection(Settings& settings, const InstrumentCatalog& catalog,
                     NotificationCenter& center, Words words,
                     std::function<bool(const std::string&)> isScale)
    : settings_(settings), catalog_(catalog), center_(center), words_(std::move(words)),
      isScale_(std::move(isScale)) {}

// Capos go to 0 and the other atomics keep their values. The flat rule is recomputed because
// minorness was just cleared.
void Selection::reset() {
    chordSequenceGap_ = 1000;
    capoPosition_ = 0;
    capoPosition2_ = 0;
    isCurrentlyMinor_ = false;
    recomputeKeyIsFlat();
}

// ---- Instruments ----

std::string Selection::resolvedOnce(std::optional<std::string>& slot, bool second) const {
    {
        // The cached name is checked under the lock, and the lock is dropped while Settings and
        // the catalogue are read.
        std::lock_guard lock(mutex_);
        if (slot) {
            return *slot;
        }
    }
    const std::string stored =
        second ? settings_.currentInstrument2() : settings_.currentInstrument();
    const std::string resolved =
        catalog_.contains(stored) ? stored : (second ? catalog_.last() : catalog_.first());
    std::lock_guard lock(mutex_);
    // Another caller may have filled the slot while the lock was free. The first value stored
    // wins, and both callers return it.
    if (!slot) {
        slot = resolved;
    }
    return *slot;
}

std::string Selection::currentInstrument() const {
    return resolvedOnce(currentInstrument_, false);
}

std::string Selection::currentInstrument2() const {
    return resolvedOnce(currentInstrument2_, true);
}

bool Selection::setCurrentInstrument(const std::string& requested) {
    const std::string name = catalog_.contains(requested) ? requested : catalog_.first();
    // Comparing with currentInstrument() also resolves the slot on its first use, so an unchanged
    // choice posts nothing.
    if (name == currentInstrument()) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        currentInstrument_ = name;
    }
    // Posted after the lock is released, with the resolved name rather than the requested one.
    center_.post(notify::kInstrumentChanged, name);
    return true;
}

// Takes the name as given, with no catalogue check and no notification.
void Selection::setCurrentInstrument2(const std::string& name) {
    std::lock_guard lock(mutex_);
    currentInstrument2_ = name;
}

// ---- Key, chord and scale ----

bool Selection::checkKeyIsFlat(const std::string& key) const {
    return keyIsFlat(key, isCurrentlyMinor_);
}

std::string Selection::currentKey() const {
    std::lock_guard lock(mutex_);
    if (!currentKey_) {
        currentKey_ = settings_.currentKey();
        // First read: the flat rule follows the stored key.
        currentKeyIsFlat_ = checkKeyIsFlat(*currentKey_);
    }
    return *currentKey_;
}

bool Selection::currentKeyIsFlat() const {
    // Called for its side effect: it loads the key and sets the flag on first use, so the read
    // below never sees a flag computed before the key was known.
    currentKey();
    return currentKeyIsFlat_;
}

void Selection::setCurrentKey(const std::optional<std::string>& name) {
    // Logged and ignored, so a missing name leaves the key, the settings and the listeners
    // untouched.
    if (!name) {
        qCInfo(lcCore) << "key set to nothing; kept";
        return;
    }
    {
        std::lock_guard lock(mutex_);
        currentKey_ = *name;
    }
    // The flag is recomputed before posting, so listeners read the new flat rule.
    recomputeKeyIsFlat();
    settings_.setCurrentKey(*name);
    center_.post(notify::kKeyChanged, *name);
}

void Selection::recomputeKeyIsFlat() {
    currentKeyIsFlat_ = checkKeyIsFlat(currentKey());
}

std::string Selection::chordType() const {
    std::lock_guard lock(mutex_);
    if (!chordType_) {
        // Both the chord type and the scale type are seeded from the same stored scale entry.
        chordType_ = settings_.currentScale();
    }
    return *chordType_;
}

std::string Selection::scaleType() const {
    std::lock_guard lock(mutex_);
    if (!scaleType_) {
        std::string stored = settings_.currentScale();
        // A stored name that is no scale (a chord type such as "7th") shows the major scale.
        if (!isScale_ || !isScale_(stored)) {
            // For example, a stored "7th" that isScale_ rejects caches words_.major. A null
            // isScale_ does the same for any name.
            stored = words_.major;
        }
        scaleType_ = stored;
    }
    return *scaleType_;
}

void Selection::setChordType(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        chordType_ = name;
    }
    // This is a substring test: "Minor 7th" counts as minor. A name holding neither word, such as
    // "7th", leaves the scale as it was and clears minorness.
    if (name.find(words_.minor) != std::string::npos) {
        isCurrentlyMinor_ = true;
        {
            std::lock_guard lock(mutex_);
            scaleType_ = words_.minor;
        }
        settings_.setCurrentScale(words_.minor);
    } else {
        if (name.find(words_.major) != std::string::npos) {
            {
                std::lock_guard lock(mutex_);
                scaleType_ = words_.major;
            }
            settings_.setCurrentScale(words_.major);
        }
        isCurrentlyMinor_ = false;
    }
    // Minorness is settled before this point, since the flat rule depends on it.
    recomputeKeyIsFlat();
    center_.post(notify::kChordTypeChanged, name);
}

void Selection::setScaleType(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        scaleType_ = name;
    }
    if (name.find(words_.minor) != std::string::npos) {
        isCurrentlyMinor_ = true;
        std::lock_guard lock(mutex_);
        // This guard lives to the end of the branch, so it is released before chordType() below
        // takes the mutex again.
        chordType_ = words_.minor;
    } else {
        if (name.find(words_.major) != std::string::npos) {
            std::lock_guard lock(mutex_);
            chordType_ = words_.major;
        }
        isCurrentlyMinor_ = false;
    }
    // Stores the chord type, not the scale name. That is words_.minor or words_.major when the
    // name holds one, else the chord type as it stood.
    settings_.setCurrentScale(chordType());
    recomputeKeyIsFlat();
    center_.post(notify::kScaleTypeChanged, name);
}

// ---- Capo ----

void Selection::setCapoPosition(int fret) {
    // Truncated to int8_t: for example, fret 300 becomes 44.
    const auto v = static_cast<std::int8_t>(fret);
    // exchange returns the old value, so only a real change posts. The "second" entry tells which
    // capo moved.
    if (capoPosition_.exchange(v) != v) {
        center_.post(Notification{notify::kCapoChanged, int{v}, {{"second", "0"}}});
    }
}

void Selection::setCapoPosition2(int fret) {
    const auto v = static_cast<std::int8_t>(fret);
    if (capoPosition2_.exchange(v) != v) {
        center_.post(Notification{notify::kCapoChanged, int{v}, {{"second", "1"}}});
    }
}

// ---- What the screens share ----

Value::Array Selection::currentChordArray() const {
    std::lock_guard lock(mutex_);
    return currentChordArray_;
}

void Selection::setCurrentChordArray(Value::Array chords) {
    std::lock_guard lock(mutex_);
    currentChordArray_ = std::move(chords);
}

std::string Selection::context() const {
    std::lock_guard lock(mutex_);
    return context_;
}

void Selection::setContext(const std::string& name) {
    std::lock_guard lock(mutex_);
    context_ = name;
}

} // namespace veltano

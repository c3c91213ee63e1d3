/*
 * Loads, persists and resets the fields declared in Settings.h. The constructor fills the string
 * defaults, and restore() reads each stored value back. For most numbers, restore() checks the
 * value against the field's range and treats a stored 0 as absent; some rejected values are
 * written back over the bad entry. Setters go through write helpers that update the field, write
 * the store and synchronize. resetToDefaults() empties the store and copies every field from a
 * fresh Settings built over it, and the tuning records keep per-instrument entries with a fallback
 * to one older array.
 */
#include "core/Settings.h"

#include "platform/Localisation.h"

#include <cmath>

namespace veltano {

namespace {

// Key of the single array kept by earlier versions; the per-instrument lookup reads it as a
// fallback.
constexpr const char* kAlternateTuning = "AlternateTuning";
constexpr const char* kAlternateTunings = "AlternateTunings"; // instrument name to retuning

// Stored numbers are cut to the field's width, as the store keeps them wider.
std::int8_t low8(std::int64_t v) {
    // Keeps the low byte and reads it as signed: for example, 200 becomes -56 and 0x1FF becomes
    // -1.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF));
}
std::int16_t low16(std::int64_t v) {
    // Same for 16 bits: 70000 becomes 4464, and 0xFFFF becomes -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
}

} // namespace

Settings::Settings(KeyValueStore& store) : store_(store) {
    // String defaults are set before restore(), so a key missing from the store leaves them in
    // place.
    currentInstrument_.value = "Electric Guitar";
    currentInstrument2_.value = "Ukulele";
    fretboardMaterial_.value = "Maple";
    fretboardMaterial2_.value = "RoseWood";
    lastMetronome_.value = "4/4";
    currentKey_.value = "C";
    // The default scale is the translated word, so it depends on the active language.
    currentScale_.value = Localisation::translate("Major");
    restore();
}

void Settings::restore() {
    // Sets the field only when the store reads true; otherwise the field keeps its declared
    // default.
    auto restoreIfTrue = [this](std::atomic<bool>& field, const char* key) {
        if (store_.boolValue(key)) {
            field = true;
        }
    };
    // Applies the stored value, true or false, whenever the key exists.
    auto restoreIfPresent = [this](std::atomic<bool>& field, const char* key) {
        if (store_.hasKey(key)) {
            field = store_.boolValue(key);
        }
    };
    restoreIfTrue(leftHandedNess_, "handedNess");
    restoreIfTrue(flipGuitar_, "flipGuitar");
    restoreIfTrue(advanced_, "advancedSwitch");
    restoreIfTrue(showInversions_, "showInversions");
    restoreIfTrue(integrateInversions_, "integrateInversions");
    restoreIfPresent(showUnplayableChords_, "showUnplayables");
    restoreIfTrue(rootlessVoicings_, "rootlessVoicings");
    restoreIfTrue(mutedInnerStrings_, "mutedInnerStrings");
    restoreIfTrue(lowGMode_, "lowGMode");
    restoreIfTrue(midiMode_, "midiMode");
    restoreIfTrue(midiUseNetwork_, "midiUseNetwork");
    restoreIfTrue(noteRaceMode_, "noteRaceMode");
    restoreIfTrue(limitToScaleForFretboardGame_, "limitToScaleForFretboardGame");
    restoreIfTrue(groupFretboardGameButtons_, "groupFretboardGameButtons");
    restoreIfTrue(showSharpFlatNotes_, "showSharpFlatNotes");
    restoreIfTrue(showFretNumbers_, "showFretNumbers");
    restoreIfPresent(showFretNumbering_, "showFretNumbering");
    restoreIfTrue(showNoteFinderInterval_, "showNoteFinderInterval");
    restoreIfTrue(flashFretlightRootNotes_, "flashFretlightRootNotes");

    // A stored 0 reads as absent. Values outside a setting's meaning (a MIDI channel of 40, a
    // negative playback interval) are damage, and leave the default.
    auto restoreInt8 = [this](std::atomic<std::int8_t>& field, const char* key, int lo, int hi,
                              bool writeBack) {
        // For example, maxFretForGame stored as 200 has low byte -56, which is outside 1..127, so
        // 12 stays. With writeBack set, the kept value replaces the stored one.
        const std::int64_t stored = store_.integerValue(key);
        const std::int8_t v = low8(stored);
        if (stored != 0 && v >= lo && v <= hi) {
            field = v;
        } else if (writeBack) {
            store_.setInteger(key, field.load());
        }
    };
    {
        const std::int64_t stored = store_.integerValue("midiChannel");
        // Read unsigned, so 40 is rejected and the default 1 stays, while 257 has low byte 1 and
        // is accepted.
        const auto v = static_cast<std::uint8_t>(stored & 0xFF);
        if (stored != 0 && v >= 1 && v <= 16) {
            midiChannel_ = v;
        }
    }
    restoreInt8(maxFretForGame_, "maxFretForGame", 1, 127, false);
    // A 0:15 game keeps its 0 minutes: the game time comes back whenever it was stored.
    if (store_.hasKey("gameMinutes")) {
        // Unlike restoreInt8, this accepts 0; only a negative low byte is rejected.
        const std::int8_t v = low8(store_.integerValue("gameMinutes"));
        if (v >= 0) {
            gameMinutes_ = v;
        }
    }
    if (store_.hasKey("gameSeconds")) {
        const std::int8_t v = low8(store_.integerValue("gameSeconds"));
        // Seconds must fit within a minute, 0 to 59.
        if (v >= 0 && v <= 59) {
            gameSeconds_ = v;
        }
    }
    restoreInt8(fretboardGameStartNoteOffset_, "fretboardGameStartNoteOffset", 0, 127, false);
    {
        const std::int64_t stored = store_.integerValue("bestScore");
        // A stored 0, or a value outside int32, writes the current score back, which is 0 at
        // start-up.
        if (stored != 0 && stored >= INT32_MIN && stored <= INT32_MAX) {
            bestScore_ = static_cast<std::int32_t>(stored);
        } else {
            store_.setInteger("bestScore", bestScore_.load());
        }
    }
    // Every low byte fits -128..127, so only a stored 0 is rejected, and the store then gets the
    // field's value, which is -1 at start-up.
    restoreInt8(capoPosition_, "capoPosition", -128, 127, true);
    restoreInt8(capoPosition2_, "capoPosition2", -128, 127, true);
    restoreInt8(measuresPerScaleIncrement_, "measuresPerScaleIncrement", 1, 127, true);
    restoreInt8(scaleIntervalPlayback_, "scaleIntervalPlayback", 1, 127, true);
    // Keeps 16 bits, which are sign-extended into the 32-bit field.
    if (const std::int64_t v = store_.integerValue("showNotesMode"); v != 0) {
        showNotesMode_ = low16(v);
    }
    if (const std::int64_t v = store_.integerValue("noteFinderMap"); v != 0) {
        noteFinderMap_ = low16(v);
    }

    // A frequency outside 410..470 Hz leaves the default 440.
    if (const double f = store_.realValue("referenceFrequency");
        f != 0 && f >= 410.0 && f <= 470.0) {
        referenceFrequency_ = static_cast<float>(f);
    }
    // Any finite non-zero value is taken, negative ones included.
    if (const double r = store_.realValue("reverbAmount"); r != 0 && std::isfinite(r)) {
        reverbAmount_ = static_cast<float>(r);
    }

    auto restoreString = [this](GuardedString& field, const char* key) {
        // Only a present string replaces the default, and the field's mutex is held for the write.
        if (auto s = store_.stringValue(key)) {
            std::lock_guard lock(field.mutex);
            field.value = *s;
        }
    };
    restoreString(currentInstrument_, "instrument");
    restoreString(currentInstrument2_, "instrument2");
    restoreString(fretboardMaterial_, "fretboardMaterial");
    restoreString(fretboardMaterial2_, "fretboardMaterial2");
    restoreString(lastMetronome_, "lastMetronome");
    restoreString(currentKey_, "key");
    restoreString(currentScale_, "scale");
}

void Settings::resetToDefaults() {
    // The store is emptied and synchronized before fresh reads it, so fresh sees nothing stored.
    store_.removeAll();
    store_.synchronize();
    // A settings object made over the emptied store holds exactly the start-up defaults (the
    // registered ones included); take every field from it. A new field must be added here.
    const Settings fresh(store_);
    // member is a pointer to an atomic member. Each field is loaded from fresh and stored here one
    // at a time, so readers may see a mix of old and new values during the copy.
    auto take = [&fresh, this](auto member) { (this->*member).store((fresh.*member).load()); };
    take(&Settings::leftHandedNess_);
    take(&Settings::flipGuitar_);
    take(&Settings::advanced_);
    take(&Settings::showInversions_);
    take(&Settings::integrateInversions_);
    take(&Settings::showUnplayableChords_);
    take(&Settings::rootlessVoicings_);
    take(&Settings::mutedInnerStrings_);
    take(&Settings::lowGMode_);
    take(&Settings::midiMode_);
    take(&Settings::midiUseNetwork_);
    take(&Settings::noteRaceMode_);
    take(&Settings::limitToScaleForFretboardGame_);
    take(&Settings::groupFretboardGameButtons_);
    take(&Settings::showSharpFlatNotes_);
    take(&Settings::showFretNumbers_);
    take(&Settings::showFretNumbering_);
    take(&Settings::showNoteFinderInterval_);
    take(&Settings::flashFretlightRootNotes_);
    take(&Settings::midiChannel_);
    take(&Settings::maxFretForGame_);
    take(&Settings::gameMinutes_);
    take(&Settings::gameSeconds_);
    take(&Settings::fretboardGameStartNoteOffset_);
    take(&Settings::bestScore_);
    take(&Settings::capoPosition_);
    take(&Settings::capoPosition2_);
    take(&Settings::measuresPerScaleIncrement_);
    take(&Settings::scaleIntervalPlayback_);
    take(&Settings::showNotesMode_);
    take(&Settings::noteFinderMap_);
    take(&Settings::referenceFrequency_);
    take(&Settings::reverbAmount_);
    // reverbOn_ and distortionAmount_ are never written to the store, so fresh gives their
    // declared defaults.
    take(&Settings::reverbOn_);
    take(&Settings::distortionAmount_);
    auto takeString = [&fresh](GuardedString& to, const GuardedString& from) {
        // Reads from fresh under its mutex and writes under ours; the two locks are never held at
        // once.
        const std::string v = readString(from);
        std::lock_guard lock(to.mutex);
        to.value = v;
    };
    takeString(currentInstrument_, fresh.currentInstrument_);
    takeString(currentInstrument2_, fresh.currentInstrument2_);
    takeString(fretboardMaterial_, fresh.fretboardMaterial_);
    takeString(fretboardMaterial2_, fresh.fretboardMaterial2_);
    takeString(lastMetronome_, fresh.lastMetronome_);
    takeString(currentKey_, fresh.currentKey_);
    takeString(currentScale_, fresh.currentScale_);
}

// Swapped under handlerMutex_, so switchInstrument copies a whole handler.
void Settings::setInstrumentLeftHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(handlerMutex_);
    instrumentLeft_ = std::move(handler);
}

void Settings::writeBool(std::atomic<bool>& field, const char* key, bool v) {
    // The field is set before the store is written, so a reader may see the new value before it is
    // persisted.
    field = v;
    store_.setBool(key, v);
    store_.synchronize();
}

template <typename T> void Settings::writeInt(std::atomic<T>& field, const char* key, T v) {
    field = v;
    store_.setInteger(key, static_cast<std::int64_t>(v));
    store_.synchronize();
}

// writeInt is defined here, so the header's inline setters need these three widths instantiated
// explicitly.
template void Settings::writeInt<std::uint8_t>(std::atomic<std::uint8_t>&, const char*,
                                               std::uint8_t);
template void Settings::writeInt<std::int8_t>(std::atomic<std::int8_t>&, const char*, std::int8_t);
template void Settings::writeInt<std::int32_t>(std::atomic<std::int32_t>&, const char*,
                                               std::int32_t);

void Settings::writeReal(std::atomic<float>& field, const char* key, float v) {
    field = v;
    store_.setReal(key, static_cast<double>(v));
    store_.synchronize();
}

void Settings::writeString(GuardedString& field, const char* key, const std::string& v) {
    {
        std::lock_guard lock(field.mutex);
        field.value = v;
    }
    store_.setString(key, v);
    store_.synchronize();
}

std::string Settings::readString(const GuardedString& field) {
    std::lock_guard lock(field.mutex);
    return field.value;
}

void Settings::switchInstrument(GuardedString& field, const char* key, const std::string& name) {
    // When the name is unchanged, the handler is not called and nothing is written.
    const std::string old = readString(field);
    if (old == name) {
        return;
    }
    std::function<void(const std::string&)> left;
    {
        std::lock_guard lock(handlerMutex_);
        // The handler is copied under the lock and called outside it, so it may call
        // setInstrumentLeftHandler without deadlocking on the non-recursive mutex.
        left = instrumentLeft_;
    }
    if (left) {
        // The handler gets the old name before the new one is written.
        left(old);
    }
    writeString(field, key, name);
}

void Settings::setFretboardGameStartNoteOffset(int offset) {
    if (offset < 0) {
        return;
    }
    // Offsets above 127 wrap through low8: for example, 130 becomes -126.
    writeInt(fretboardGameStartNoteOffset_, "fretboardGameStartNoteOffset", low8(offset));
}

std::optional<Dict> Settings::instrumentSettings(const std::string& name) const {
    // The record lives in the store under the instrument's own name. Anything other than a
    // dictionary reads as nothing.
    const auto v = store_.object(name);
    if (!v || !v->isDict()) {
        return std::nullopt;
    }
    return *v->dictPtr();
}

void Settings::setInstrumentSettings(const std::string& name, const Dict& record) {
    store_.setObject(name, Value(record));
    store_.synchronize();
}

std::optional<Value::Array> Settings::alternateTuning() const {
    const auto v = store_.object(kAlternateTuning);
    if (!v || !v->isArray()) {
        return std::nullopt;
    }
    return *v->arrayPtr();
}

void Settings::setAlternateTuning(const Value::Array& tuning) {
    store_.setObject(kAlternateTuning, Value(tuning));
    store_.synchronize();
}

std::optional<Value::Array> Settings::alternateTuning(const std::string& instrument,
                                                      int strings) const {
    if (const auto all = store_.object(kAlternateTunings)) {
        // The per-instrument entry wins when it is an array.
        if (const auto* arr = (*all)[instrument].arrayPtr()) {
            return *arr;
        }
    }
    // The older entry was kept for whichever instrument was retuned: it can only be this one's
    // when it has a value for each of its strings.
    if (auto older = alternateTuning();
        older && older->size() == static_cast<std::size_t>(strings)) {
        // For example, a 4-string instrument with an older 6-value entry gets nothing.
        return older;
    }
    return std::nullopt;
}

void Settings::setAlternateTuning(const std::string& instrument, const Value::Array& tuning) {
    // Read-modify-write of the whole dictionary. Other instruments' entries are kept when the
    // stored value is a dictionary; otherwise it starts empty.
    Dict all;
    if (const auto stored = store_.object(kAlternateTunings); stored && stored->isDict()) {
        all = *stored->dictPtr();
    }
    all.set(instrument, Value(tuning));
    store_.setObject(kAlternateTunings, Value(all));
    store_.synchronize();
}

} // namespace veltano

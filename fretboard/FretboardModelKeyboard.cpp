// The piano keyboard that takes the neck's place for the "Piano" instrument: seven octaves of keys,
// what they mark for each display operation, pressed keys and scrolling.

#include "fretboard/FretboardModel.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veltano {

namespace {

constexpr int kWhiteKeyBits = 2741; // bit p set: pitch class p is a white key (C D E F G A B)

// Reads bit pitchClass of the mask. Callers pass 0 to 11, the pitch classes of one octave.
bool isWhite(int pitchClass) {
    return ((kWhiteKeyBits >> pitchClass) & 1) != 0;
}

// Black keys of an octave: pitch class, white keys below it, offset in key units.
struct BlackKeyPlace {
    int pitchClass;
    int whiteKeysBelow;
    double offset;
};
// createKeys places each black key at its octave's C plus whiteKeysBelow white-key steps, minus
// offset, all times the key unit. With a unit of 1, pitch class 1 starts at 90.5 − 40 = 50.5 units
// right of its C.
constexpr BlackKeyPlace kBlackKeys[] = {
    {1, 1, 40}, {3, 2, 17}, {6, 4, 40}, {8, 5, 26}, {10, 6, 17}};

constexpr double kWhiteKeyStep = 90.5;  // key units from one white key to the next
constexpr double kWhiteKeyWidth = 90;   // key units
// Heights stay in plain units in createKeys. Only x positions and widths are multiplied by the key
// unit.
constexpr double kWhiteKeyHeight = 295; // units
constexpr double kBlackKeyWidth = 50;   // key units
constexpr double kBlackKeyHeight = 175; // units

const char* kRootColour = "rootNoteButtonBackground";
const char* kSelectedColour = "selectedFretboardButtonColour";

} // namespace

// Shows the keyboard in place of the neck. It clears neck-only state and the scroll offset, then
// rebuilds the keys only when none exist or the recorded width differs from the first fret width
// of the instrument's displayed frets. Otherwise the existing keys are kept and only their
// highlights are reset.
void FretboardModel::setupKeyboard() {
    capoVisible_ = false;
    clearNoteFinderLine();
    contentOffsetX_ = 0;
    contentOffsetY_ = 0;
    if (drawnFretElementWidth_ !=
        FretboardGeometry::firstFretWidth(shared_.instrument(instrument_).fretsToDisplay)) {
        kbdInitialised_ = false;
    }
    // createKeys runs after this call and reads geometry_.fretElementWidth() at that point.
    setupVariables(instrument_);
    capoAppearing_ = false;
    if (!kbdInitialised_ || keys_.empty()) {
        drawnFretElementWidth_ = geometry_.fretElementWidth();
        createKeys();
        resetOrigin();
        kbdInitialised_ = true;
    }
    // Runs on every setup, so highlights from the previous display do not carry over even when the
    // keys are reused.
    clearKeyboardButtonStatus();
    geometryChanged();
    changed();
}

// Builds 84 keys: seven octaves upward from kLowestKey, each adding its seven white keys and then
// its five black ones. a is the key unit, one hundredth of the fret element width.
void FretboardModel::createKeys() {
    keys_.clear();
    const std::vector<std::string>& names = shared_.noteNames();
    auto noteName = [&names](int p) {
        // Pitch classes past the end of the name list get an empty label.
        return static_cast<std::size_t>(p) < names.size() ? names[static_cast<std::size_t>(p)]
                                                          : std::string();
    };
    const double a = geometry_.fretElementWidth() * 0.01;
    double x = 0;
    bool first = true;
    for (int octave = 0; octave < 7; ++octave) {
        const int c = kLowestKey + 12 * octave;
        double z = 0;
        for (int p = 0; p < 12; ++p) {
            if (!isWhite(p)) {
                continue;
            }
            if (!first) {
                // Each white key after the first sits one step right of the previous one,
                // truncated to a whole unit. With a = 1 the keys start at 0, 90, 180, because 90.5
                // and 180.5 truncate to 90 and 180.
                x = std::trunc(x + kWhiteKeyStep * a);
            }
            first = false;
            if (p == 0) {
                // z keeps this octave's C position, the origin the black keys are placed from.
                z = x;
            }
            keys_.emplace_back(UnitRect{x, 0, kWhiteKeyWidth * a, kWhiteKeyHeight}, false,
                               keyBoardBaseTag(), c + p, p);
            keys_.back().setNoteLabel(noteName(p));
        }
        // Black keys after the white ones, so they lie on top.
        for (const BlackKeyPlace& k : kBlackKeys) {
            const double bx = z + kWhiteKeyStep * a * k.whiteKeysBelow - k.offset * a;
            keys_.emplace_back(UnitRect{bx, 0, kBlackKeyWidth * a, kBlackKeyHeight}, true,
                               keyBoardBaseTag(), c + k.pitchClass, k.pitchClass);
            keys_.back().setNoteLabel(noteName(k.pitchClass));
        }
    }
    // The keyboard ends one step past the last white key's start, truncated like the steps.
    keyboardWidth_ = std::trunc(x + kWhiteKeyStep * a);
}

// Linear search by note number. It returns null for a note outside the seven octaves, and the
// callers in this file skip such notes.
PianoKey* FretboardModel::pianoKey(int note) {
    for (PianoKey& key : keys_) {
        if (key.noteNumber() == note) {
            return &key;
        }
    }
    return nullptr;
}

void FretboardModel::clearKeyboardButtonStatus() {
    // Labels show only when the display is not blank and not in all-notes mode. In that mode
    // highlightPianoKeyColour turns a label on just for the keys it lights.
    const bool labels = !shouldBeBlank() && !showAllNotesOfChordOrScale_;
    for (PianoKey& key : keys_) {
        key.setColourHighlight({});
        // Keeps each key's finder text but drops its colour. The view draws the finder disc only
        // while a colour is set.
        key.setNoteFinderLabel(key.noteFinderText(), std::nullopt);
        key.showNoteLabel(labels);
    }
    changed();
}

void FretboardModel::highlightPianoKeyColour(int note, const std::string& colour) {
    if (PianoKey* key = pianoKey(note)) {
        key->setColourHighlight(colour);
        if (showAllNotesOfChordOrScale_) {
            key->showNoteLabel(true);
        }
        changed();
    }
}

void FretboardModel::highlightPianoKeyForNote(int note, int root) {
    // Compares pitch classes, so every octave of the root gets the root colour.
    const bool isRoot = pitchClass(note) == pitchClass(root);
    highlightPianoKeyColour(note, isRoot ? kRootColour : kSelectedColour);
}

void FretboardModel::highlightAllPianoKeysForNote(int pitchClass, bool isRoot) {
    // Lights pitchClass + 24, + 36, … + 96, one candidate per octave. For pitch class 4 that is
    // 28, 40, … 100; any note without a key is skipped by pianoKey.
    for (int k = 0; k < 7; ++k) {
        highlightPianoKeyColour(pitchClass + 24 + 12 * k, isRoot ? kRootColour : kSelectedColour);
    }
}

void FretboardModel::showChordPositionsKeyboard(const Chord& chord) {
    clearKeyboardButtonStatus();
    const auto model = instrumentModel();
    for (int i = 0; i < chord.count(); ++i) {
        const int fret = chord.noteAtIndex(i);
        // A negative value marks a string not played in the chord.
        if (fret < 0) {
            continue;
        }
        // The string's fret plus its reference note gives the absolute note to light.
        highlightPianoKeyForNote(fret + model->actualStringReferenceNote(i), chord.keyNote());
    }
}

void FretboardModel::showChordToneKeyboard(const ChordTone& tone) {
    clearKeyboardButtonStatus();
    if (!tone.chordDefinition()) {
        return;
    }
    const int r = static_cast<int>(tone.rootNote());
    const MutableIntArray& steps = tone.chordDefinition()->noteArray();
    for (int i = 0; i < steps.count(); ++i) {
        const auto v = steps.intAtIndexWithIndex(i);
        if (v <= 0) {
            continue; // an excluded note is not part of the chord
        }
        // Steps count from 1: step 1 is the root and step 5 gives pitchClass(r + 4). Each
        // resulting pitch class is lit in every octave.
        const int p = pitchClass(r + static_cast<int>(v) - 1);
        highlightAllPianoKeysForNote(p, p == pitchClass(r));
    }
}

void FretboardModel::showScalePositionsKeyboard(const Scale& scale) {
    clearKeyboardButtonStatus();
    const auto model = instrumentModel();
    // The root is the mode's first note, whatever instrument laid the scale out.
    const int root = pitchClass(scale.keyNote() + scale.modeNoteOffet());
    // The set drops notes repeated on several strings and keeps the rest ascending. The search for
    // the lowest root below relies on that order.
    std::set<int> notes;
    for (int s = 0; s < scale.count(); ++s) {
        const int open = model->actualStringReferenceNote(s);
        // Strings with a negative reference note contribute nothing.
        if (open < 0) {
            continue;
        }
        for (const std::int64_t v : scale.data()[static_cast<std::size_t>(s)].values()) {
            notes.insert(Scale::fretOf(v) + open);
        }
    }
    // A pianist plays a scale from its root: the notes a string layout puts below the lowest root
    // are left out.
    const auto first = std::find_if(notes.begin(), notes.end(),
                                    [root](int note) { return pitchClass(note) == root; });
    // When no note of the root's pitch class is present, every collected note is lit.
    for (auto it = first == notes.end() ? notes.begin() : first; it != notes.end(); ++it) {
        highlightPianoKeyForNote(*it, root);
    }
}

void FretboardModel::showNoteFinderPositionsKeyboard(const NoteFinderNotes& finder) {
    clearKeyboardButtonStatus();
    const bool intervals = shared_.settings().showNoteFinderInterval();
    // A name or degree already used is skipped, so only the first note with a given text labels
    // keys.
    std::set<std::string> seen;
    const MutableIntArray& notes = finder.notes();
    for (int i = 0; i < notes.count(); ++i) {
        if (!NoteFinderNotes::show(i)) {
            continue;
        }
        const std::string text = intervals ? finder.degreeName(i) : finder.noteName(i);
        if (!seen.insert(text).second) {
            continue;
        }
        const int p = pitchClass(static_cast<int>(notes.intAtIndexWithIndex(i)) + 12);
        // The label and colour go on that pitch class in every octave.
        setAllNoteFindPianoKeysForNote(p, NoteFinderNotes::getColour(i), text);
    }
}

void FretboardModel::setNoteFindPianoKeyColour(int note, const std::string& colour,
                                               const std::string& text) {
    if (PianoKey* key = pianoKey(note)) {
        key->setNoteFinderLabel(text, colour);
        changed();
    }
}

void FretboardModel::setAllNoteFindPianoKeysForNote(int pitchClass, const std::string& colour,
                                                    const std::string& text) {
    for (int k = 0; k < 7; ++k) {
        setNoteFindPianoKeyColour(pitchClass + 24 + 12 * k, colour, text);
    }
}

void FretboardModel::updateKeyboardNoteLabels() {
    const auto model = instrumentModel();
    for (PianoKey& key : keys_) {
        // Replaces the names createKeys took from the shared list with the instrument model's
        // names.
        key.setNoteLabel(model->realNoteName(key.noteNumber()));
    }
    changed();
}

void FretboardModel::playKeyboardNote(int note, double seconds) {
    PianoKey* key = pianoKey(note);
    if (!key) {
        return;
    }
    if (shared_.context() == "Scales") {
        // In the Scales context the keyboard scrolls to the note before the key shows as pressed.
        resetKeyboardOriginForNote(note);
    }
    key->showKeyDown();
    changed();
    // The release looks the key up again by note instead of keeping the pointer, because
    // createKeys clears keys_ and a rebuild during the delay would invalidate it. If the note is
    // gone, nothing happens.
    afterOnMain(seconds, [this, note] {
        if (PianoKey* k = pianoKey(note)) {
            k->showKeyUp();
            changed();
        }
    });
}

// Returns the right edge of the first key with this note number, or 0 when no key has it. The
// scrolling code measures from this edge.
double FretboardModel::keyStartPositionForKey(int note) const {
    for (const PianoKey& key : keys_) {
        if (key.noteNumber() == note) {
            return key.frame().right();
        }
    }
    return 0;
}

void FretboardModel::resetKeyboardOriginForNote(int note) {
    if (!const_cast<FretboardModel*>(this)->pianoKey(note)) {
        return;
    }
    const double xs = visibleWidth();
    const double b = keyStartPositionForKey(note);
    const double current = contentOffsetX_;
    double x = current;
    // If the edge plus 200 still fits before the window's right side, the view moves left only
    // when the edge lies within 200 units of the window's left side. Otherwise it scrolls right
    // until the edge plus 200 meets the right side, never past the content's end.
    if (b + 200 <= xs + x) {
        if (x > b - 200) {
            x = b - 200 - FretboardGeometry::kXOffset;
        }
    } else {
        // Example: a window 1000 wide at offset 0 with the edge at 1500 gives x = 700 − kXOffset,
        // capped at contentWidth − 1000.
        x = std::min(b + 200 - FretboardGeometry::kXOffset - xs, contentWidth() - xs);
    }
    // A key near the start, or an offset under 50 units, puts the view fully left.
    if (b < 50 || x < 50) {
        x = 0;
    }
    // Shifts of 200 units or less leave the view where it is, unless the key is near the start.
    if (b < 50 || std::abs(x - current) > 200) {
        setContentOffset(x, contentOffsetY_);
    }
}

void FretboardModel::resetKeyboardOriginForNotes(int low, int high) {
    if (!pianoKey(low) || !pianoKey(high)) {
        return;
    }
    const double xs = visibleWidth();
    // c is the midpoint of the two right edges plus half a window. Edges 800 and 1400 in a window
    // of 1000 give c = 1600 and, before the cap, x = 600 − kXOffset.
    const double c = (keyStartPositionForKey(low) + keyStartPositionForKey(high) + xs) / 2;
    double x = 0;
    if (c > xs) {
        x = std::min(c - FretboardGeometry::kXOffset - xs, contentWidth() - xs);
    }
    if (x < 50) {
        x = 0;
    }
    // Unlike the single-note case, the offset is set on every call.
    setContentOffset(x, contentOffsetY_);
}

void FretboardModel::keyPressed(PianoKey& key) {
    if (viewController_) {
        // The controller hears of the press before the key shows it and the note sounds.
        viewController_->keyBoardKeyDown(&key);
    }
    key.showKeyDown();
    const int note = key.noteNumber();
    if (const auto s = sound()) {
        // Sounding runs on the play-notes queue. The closure holds its own copies of the sound
        // handle, the instrument name and the note, so it does not read the model when it runs.
        shared_.queuePlayNotes().post([s, instrument = instrument_, note] {
            s->playSoundByNote(instrument, note);
            s->playNoteToMidi(note);
        });
    }
    changed();
}

void FretboardModel::keyReleased(PianoKey& key) {
    if (viewController_) {
        viewController_->keyBoardKeyUp(&key);
    }
    // Only the key's look and the observers change; the note that is sounding is not stopped here.
    key.showKeyUp();
    changed();
}

} // namespace veltano

// What the neck shows for a result of the theory engine: a voicing with its fingers, the tones of
// a chord, a scale layout, the notes to find; scrolling to them; playing a scale note by note.

#include "core/NotificationNames.h"
#include "fretboard/FretboardModel.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace veltano {

namespace {

constexpr int kMaxStrings = FretboardGeometry::kMaxStrings;

int fretOfValue(std::int64_t v) {
    return Scale::fretOf(v);
}

} // namespace

// Asks the definition for the note's name in this key and offset; a null definition, or a reply of
// "X", falls back to the instrument's own name for the note, so a title is produced either way.
std::string FretboardModel::noteTitle(const ChordDefinition* definition, int note, int key,
                                      int offset) const {
    std::string name =
        definition ? definition->realNoteNameForNote(note, key, offset, shared_.theory()) : "X";
    if (name == "X") {
        name = instrumentModel()->realNoteName(note);
    }
    return name;
}

// Fills labelNames_ by pitch class for the chord's notes, each named through noteTitle; a pitch
// class reached twice keeps the name written last.
void FretboardModel::setLabelNames(const Chord& chord, int offset) {
    labelNames_.clear();
    const ChordDefinition* definition = chord.chordDefinition().get();
    const int key = chord.keyNote();
    if (definition) {
        const MutableIntArray& steps = definition->noteArray();
        for (int i = 0; i < steps.count(); ++i) {
            const auto step = steps.intAtIndexWithIndex(i);
            if (step > 0) { // a negative step is a note the chord leaves out
                // Steps count from 1, so step 1 names the key itself: with key 2, step 5 gives
                // pitchClass(6).
                const int p = InstrumentToolsModel::pitchClass(key + static_cast<int>(step) - 1);
                labelNames_[p] = noteTitle(definition, p, key, offset);
            }
        }
        // With a definition, the played frets are not consulted at all.
        return;
    }
    // Without its definition, the chord's notes are the ones it plays.
    const auto model = instrumentModel();
    for (int s = 0; s < numberOfStrings(); ++s) {
        // A negative fret marks a string the chord does not play.
        const int f = chord.noteAtIndex(s);
        if (f >= 0) {
            const int p = InstrumentToolsModel::pitchClass(model->actualStringReferenceNote(s) + f);
            labelNames_[p] = noteTitle(nullptr, p, key, offset);
        }
    }
}

// Names every pitch class found in per-string position sets, stopping at whichever is shorter, the
// instrument's strings or the sets; titles take no offset here.
void FretboardModel::setLabelNames(const std::vector<MutableIntSet>& positions,
                                   const ChordDefinition* definition, int key) {
    labelNames_.clear();
    const auto model = instrumentModel();
    for (int s = 0; s < numberOfStrings() && static_cast<std::size_t>(s) < positions.size(); ++s) {
        for (const std::int64_t v : positions[static_cast<std::size_t>(s)].values()) {
            // Each position is an absolute fret, so the open string's note plus the fret gives the
            // sounding pitch.
            const int p = InstrumentToolsModel::pitchClass(model->actualStringReferenceNote(s) +
                                                           fretOfValue(v));
            labelNames_[p] = noteTitle(definition, p, key, 0);
        }
    }
}

// Marks each string's chord fret with the note's name, root fill for the key's pitch class and
// selected fill otherwise, mirroring each mark to the fretlight; strings that cannot sound their
// fret are dimmed and marked unused. The piano path returns before beginFretlight, so the begin
// and end calls stay paired.
void FretboardModel::showNotePositions(const Chord* chord) {
    if (pianoMode_) {
        updateKeyboardNoteLabels();
        if (chord) {
            showChordPositionsKeyboard(*chord);
        } else {
            clearKeyboardButtonStatus();
        }
        return;
    }
    beginFretlight();
    // With the transposer option on, note names are offset by the capo, clamped so a negative capo
    // position counts as zero.
    const int c = shared_.chordTransposerOptionSelected() ? std::max(capoPosition_, 0) : 0;
    if (chord) {
        setLabelNames(*chord, c);
    } else {
        labelNames_.clear();
    }
    const auto model = instrumentModel();
    for (int s = 0; s < numberOfStrings(); ++s) {
        clearFretboardButtonStatusForString(s);
        // With no chord, kNotPlayed must fail the range test below, since everything after it
        // dereferences chord.
        const int f = chord ? chord->noteAtIndex(s) : kNotPlayed;
        if (f < 0 || f > supportedFrets()) {
            assignStringButtonNotUsedImage(s);
            strings_[static_cast<std::size_t>(s)].alpha = kUnplayedStringAlpha;
            continue;
        }
        // On a five-string banjo, string 0 has no playable buttons up to fret 4, so a fret there
        // is hidden rather than marked.
        if (isABanjo5String_ && s == 0 && f <= 4) {
            hideStringButton(s, f);
            continue;
        }
        if (behindCapo(f)) {
            // A shape for the open neck with the capo on: that string cannot sound it.
            assignStringButtonNotUsedImage(s);
            strings_[static_cast<std::size_t>(s)].alpha = kUnplayedStringAlpha;
            continue;
        }
        // The absolute note, not its pitch class, is stored; resetOrigin later subtracts the
        // string's reference note from it to get back the fret.
        const int note = model->actualStringReferenceNote(s) + f;
        setSelectedNote(s, note);
        StringButton& b = *stringButton(s, f);
        setButtonTitle(b, noteTitle(chord->chordDefinition().get(), note, chord->keyNote(), c));
        // keyNote() is compared with a pitch class, so a root match needs the key to be given as
        // one.
        if (chord->keyNote() == InstrumentToolsModel::pitchClass(note)) {
            setButtonBackground(b, ButtonFill::root());
            led(FretlightMirror::kRoot, s, f);
        } else {
            setButtonBackground(b, ButtonFill::selected());
            led(FretlightMirror::kOn, s, f);
        }
        b.setHidden(false);
    }
    endFretlight();
    changed();
}

// Draws the chord's notes first, then writes finger numbers over them; a finger covering one
// string titles that button, while a finger spanning strings blanks those buttons and uses a barre
// label stretched across them.
void FretboardModel::showFingerPositions(const Chord& chord) {
    showNotePositions(&chord);
    if (pianoMode_) {
        return;
    }
    const int c = shared_.chordTransposerOptionSelected() ? std::max(capoPosition_, 0) : 0;
    const FingeringPriority& fingering = chord.fingering();
    for (int i = 0; i < FingeringPriority::kFingers; ++i) {
        if (!fingering.fingerisUsed(i)) {
            continue;
        }
        const std::string text = std::to_string(i);
        // Finger frets are stored for the open neck, so the same capo offset used for names shifts
        // them onto the neck.
        const int e = fingering.fretForFinger(i) + c;
        const int first = fingering.startForFinger(i);
        const int last = fingering.endForFinger(i);
        // A finger whose fret is off the neck or whose string span is empty, reversed or past the
        // last string is skipped.
        if (e < 0 || e > supportedFrets() || first < 0 || last < first ||
            last >= numberOfStrings()) {
            continue;
        }
        if (first == last) {
            StringButton& b = *stringButton(first, e);
            setButtonTitle(b, text);
            setButtonBackground(b, ButtonFill::selected());
            led(FretlightMirror::kOn, first, e);
            continue;
        }
        for (int s = first; s <= last; ++s) {
            StringButton& b = *stringButton(s, e);
            b.setTitleRaw("");
            b.setFillRaw(ButtonFill::none());
            led(FretlightMirror::kOn, s, e);
        }
        // Only four barre labels exist, so finger i and finger i + 4 write into the same label.
        BarreLabel& label = chordBarLabels_[static_cast<std::size_t>(i % 4)];
        const UnitRect top = geometry_.buttonRect(last, e);
        const UnitRect bottom = geometry_.buttonRect(first, e);
        label.text = text;
        label.fill = ButtonFill::selected();
        // String last lies at the top of the span: the frame runs from the top of button (last, e)
        // to the bottom of button (first, e), e.g. first 0, last 5 covers all six strings at that
        // fret.
        label.frame = {top.x, top.y, top.width, bottom.bottom() - top.y};
        label.hidden = false;
        label.fret = e;
        label.firstString = first;
        label.lastString = last;
    }
    // The finger LEDs were set after showNotePositions had called endFretlight, so the setting is
    // sent again here when a fretlight is on.
    if (const auto light = fretlightIfOn()) {
        light->sendCurrentSetting();
    }
    changed();
}

// Shows every listed tone position per string, named against the tone's root, then scrolls the
// neck to the positions.
void FretboardModel::showChordTone(const ChordTone& tone) {
    if (pianoMode_) {
        updateKeyboardNoteLabels();
        showChordToneKeyboard(tone);
        return;
    }
    beginFretlight();
    // hi tracks the highest fret shown and lo the lowest fretted one; open strings never lower lo,
    // and its start of 22 stays when nothing above the nut is found.
    int hi = 0;
    int lo = 22;
    const auto model = instrumentModel();
    const int r = static_cast<int>(tone.rootNote() % 24);
    // The alternate fill for negative stored values is used only when currentMode() is 0.
    const bool major = shared_.currentMode() == 0;
    setLabelNames(tone.tones(), tone.chordDefinition().get(), r);
    for (int s = 0; s < numberOfStrings(); ++s) {
        clearFretboardButtonStatusForString(s);
        if (s >= tone.count()) {
            continue;
        }
        for (const std::int64_t v : tone.tones()[static_cast<std::size_t>(s)].values()) {
            const int f = fretOfValue(v);
            if (f > supportedFrets() || behindCapo(f)) {
                continue; // past the end of this neck, or silenced by the capo
            }
            // The range is updated before the banjo check, so hidden short-string positions still
            // count for scrolling.
            hi = std::max(hi, f);
            if (f > 0 && f < lo) {
                lo = f;
            }
            if (isABanjo5String_ && s == 0 && f <= 4) {
                hideStringButton(s, f);
                continue;
            }
            StringButton& b = *stringButton(s, f);
            b.setHidden(false);
            const int p = InstrumentToolsModel::pitchClass(f + model->actualStringReferenceNote(s));
            setButtonTitle(b, noteTitle(tone.chordDefinition().get(), p, r, 0));
            markToneButton(b, s, f, p == r, v < 0 && major);
        }
    }
    // A span under 12 frets scrolls so the highest fret is in view; a wider one scrolls to the
    // lowest. Frets 3 to 7 scroll to 7; frets 2 to 15 scroll to 2; only open strings leave lo at
    // 22, so hi, 0, is used.
    resetOriginForFret(hi - lo < 12 ? hi : lo);
    endFretlight();
    changed();
}

// A root takes the root fill and root LED whatever alternate says; other tones take alternate or
// selected fill with the plain LED.
void FretboardModel::markToneButton(StringButton& b, int string, int fret, bool root,
                                    bool alternate) {
    if (root) {
        setButtonBackground(b, ButtonFill::root());
        led(FretlightMirror::kRoot, string, fret);
    } else {
        setButtonBackground(b, alternate ? ButtonFill::alternate() : ButtonFill::selected());
        led(FretlightMirror::kOn, string, fret);
    }
}

// Same layout and scrolling as showChordTone, but the key is shifted by the scale's mode offset
// and names come from the scale definition, with "X" again falling back to the instrument's name.
void FretboardModel::showScalePositions(const Scale& scale) {
    if (pianoMode_) {
        showScalePositionsKeyboard(scale);
        updateKeyboardNoteLabels();
        return;
    }
    beginFretlight();
    const int k = InstrumentToolsModel::pitchClass(scale.keyNote() + scale.modeNoteOffet());
    int hi = 0;
    int lo = 22;
    const auto model = instrumentModel();
    const bool major = shared_.currentMode() == 0;
    const auto& data = scale.data();
    setLabelNames(data, &scale.scaleDefinition(), k);
    for (int s = 0; s < numberOfStrings(); ++s) {
        clearFretboardButtonStatusForString(s);
        if (static_cast<std::size_t>(s) >= data.size()) {
            continue;
        }
        for (const std::int64_t v : data[static_cast<std::size_t>(s)].values()) {
            const int f = fretOfValue(v);
            if (f > supportedFrets() || behindCapo(f)) {
                continue;
            }
            hi = std::max(hi, f);
            if (f > 0 && f < lo) {
                lo = f;
            }
            if (isABanjo5String_ && s == 0 && f <= 4) {
                hideStringButton(s, f);
                continue;
            }
            StringButton& b = *stringButton(s, f);
            b.setHidden(false);
            const int p = InstrumentToolsModel::pitchClass(model->actualStringReferenceNote(s) + f);
            std::string name = scale.scaleDefinition().realNoteNameForNote(p, k, shared_.theory());
            if (name == "X") {
                name = model->realNoteName(p);
            }
            setButtonTitle(b, name);
            markToneButton(b, s, f, p == k, v < 0 && major);
        }
    }
    resetOriginForFret(hi - lo < 12 ? hi : lo);
    endFretlight();
    changed();
}

// For each string, places each note to find at the lowest fret reached by semitonesAbove and again
// an octave higher, in the finder's colour for that note; the first note also gets the root LED
// and positions the finder line.
void FretboardModel::showFindNotes(const NoteFinderNotes& finder) {
    if (pianoMode_) {
        showNoteFinderPositionsKeyboard(finder);
        return;
    }
    beginFretlight();
    const auto model = instrumentModel();
    const MutableIntArray& notes = finder.notes();
    int hi = 0;
    int lo = 22;
    // The setting chooses between interval degree names and plain note names for the titles.
    const bool intervals = shared_.settings().showNoteFinderInterval();
    labelNames_.clear(); // the notes to find are named by the finder itself
    for (int s = 0; s < numberOfStrings(); ++s) {
        clearFretboardButtonStatusForString(s);
        if (notes.count() == 0) {
            continue;
        }
        // The short string's frets count from the nut like the others: fret f sounds its stored
        // note + f.
        const int b = InstrumentToolsModel::pitchClass(model->actualStringReferenceNote(s));
        for (int i = 0; i < notes.count(); ++i) {
            const int m = InstrumentToolsModel::pitchClass(
                static_cast<int>(notes.intAtIndexWithIndex(i)) + 12);
            // o is the fret on this string where note m first appears above the open string's
            // pitch class.
            const int o = semitonesAbove(b, m);
            // The scroll range takes every note, including those show() leaves hidden.
            if (o > 0 && o < lo) {
                lo = o;
            }
            hi = std::max(hi, o);
            if (!NoteFinderNotes::show(i)) {
                continue;
            }
            if (i == 0) {
                drawNoteFinderLine(geometry_.buttonRect(s, o).centreX() - 30);
            }
            const std::string title = intervals ? finder.degreeName(i) : finder.noteName(i);
            const ButtonFill fill = ButtonFill::named(NoteFinderNotes::getColour(i));
            for (const int f : {o, o + 12}) {
                // Positions off the neck, below the short string's fifth fret or behind the capo
                // are not shown.
                if (!buttonExists(s, f) || behindCapo(f)) {
                    continue;
                }
                StringButton& button = *stringButton(s, f);
                button.setHidden(false);
                setButtonTitle(button, title);
                if (i == 0) {
                    led(FretlightMirror::kRoot, s, f);
                }
                setButtonBackground(button, fill);
            }
            // Only the lower octave gets the plain LED; the octave above is lit only for the first
            // note.
            if (buttonExists(s, o) && !behindCapo(o)) {
                led(FretlightMirror::kOn, s, o);
            }
        }
    }
    resetOriginForFret(hi - lo < 12 ? hi : lo);
    endFretlight();
    changed();
}

// Shows or hides buttons without retitling them: a button stays visible when its pitch class is
// one of the definition's notes, or always when all notes are to be shown; frets below the capo
// and the banjo's short-string frets are hidden first.
void FretboardModel::showButtonsScaleDef(const std::string& noteName,
                                         const ChordDefinition& definition, bool /*flag*/) {
    const auto model = instrumentModel();
    const int key = model->noteNumberForString(noteName);
    // A set, so duplicate steps reaching one pitch class are tested once.
    std::set<int> classes;
    const MutableIntArray& steps = definition.noteArray();
    labelNames_.clear();
    for (int i = 0; i < steps.count(); ++i) {
        const auto step = steps.intAtIndexWithIndex(i);
        if (step > 0) { // an excluded (negative) token is not a note of the scale
            const int p = InstrumentToolsModel::pitchClass(key + static_cast<int>(step) - 1);
            classes.insert(p);
            labelNames_[p] = noteTitle(&definition, p, key, 0);
        }
    }
    for (int s = 0; s < numberOfStrings(); ++s) {
        clearFretboardButtonStatusForString(s);
        const int open = model->actualStringReferenceNote(s);
        for (int f = 0; f <= supportedFrets(); ++f) {
            StringButton& b = *stringButton(s, f);
            if (f < capoPosition_ || (isABanjo5String_ && s == 0 && f <= 4)) {
                b.setHidden(true);
            } else if (showAllNotesOnFretboard_) {
                b.setHidden(false);
            } else {
                b.setHidden(!classes.contains(InstrumentToolsModel::pitchClass(open + f)));
            }
        }
    }
    changed();
}

// The line is drawn only in the "Note Finder" context; it is 12 units wide and spans the fret
// element height from the geometry's y offset.
void FretboardModel::drawNoteFinderLine(double x) {
    if (shared_.context() != "Note Finder") {
        return;
    }
    noteFinderLine_ = UnitRect{x, geometry_.yoffset(), 12, geometry_.fretElementHeight()};
    changed();
}

// Notifies only when a line was actually removed.
void FretboardModel::clearNoteFinderLine() {
    if (noteFinderLine_) {
        noteFinderLine_.reset();
        changed();
    }
}

// ---- Scrolling ----

void FretboardModel::resetOrigin() {
    if (!isViewVisible()) {
        return;
    }
    MutableIntArray& notes = selectedNotes();
    if (pianoMode_) {
        int lowest = 999;
        int highest = -1;
        for (int i = 0; i < notes.arraySize(); ++i) {
            const int n = static_cast<int>(notes.intAtIndexWithIndex(i));
            if (n > 0) {
                lowest = std::min(lowest, n);
                highest = std::max(highest, n);
            }
        }
        if (highest > 0) {
            resetKeyboardOriginForNotes(lowest, highest);
        }
        return;
    }
    const auto model = instrumentModel();
    int highest = 0;
    for (int s = 0; s < numberOfStrings(); ++s) {
        const int n = static_cast<int>(notes.intAtIndexWithIndex(s));
        if (n >= 0) {
            highest = std::max(highest, n - model->actualStringReferenceNote(s));
        }
    }
    resetOriginForFret(highest);
}

// e is the x where the fret after the given one starts, plus a margin of 50 and the neck's offset.
// When e fits in the visible width no scrolling is needed; otherwise, left to right, with visible
// width 800, content width 2000 and e 1000, x = min(200 - kXOffset, 1200). Offsets under 50 snap
// to 0.
void FretboardModel::resetOriginForFret(int fret) {
    const double v = visibleWidth();
    const double w = contentWidth();
    const double x0 = FretboardGeometry::kXOffset;
    double x = 0;
    if (rightToLeft()) {
        // Right to left, the resting offset shows the content's far end.
        x = w - v;
    }
    const double e = fretStartPositionForFret(fret + 1) + 50 + x0;
    if (e > v) {
        if (rightToLeft()) {
            x = w - 100 - (e + x0);
            if (x < 50) {
                x = 0;
            }
            setContentOffset(x, 0);
            return;
        }
        x = std::min(e - x0 - v, w - v);
    }
    if (x < 50) {
        x = 0;
    }
    setContentOffset(x, 0);
}

// ---- Scale playback ----

void FretboardModel::playSelectedScale(const Scale& scale, bool reverse) {
    bool& playing = reverse ? reverseScalesPlaying_ : forwardScalesPlaying_;
    if (playing) {
        return;
    }
    playing = true;
    std::vector<NoteToBePlayed>& queue = reverse ? queuedScaleNotesReverse_ : queuedScaleNotes_;
    const auto model = instrumentModel();
    const int key = InstrumentToolsModel::pitchClass(scale.keyNote() + scale.modeNoteOffet());
    // Strings past the scale's data are never read.
    const int strings = std::min(numberOfStrings(), scale.count());
    int roots = 0;
    for (int k = 0; k < strings; ++k) {
        const int s = reverse ? k : strings - 1 - k;
        const int open = model->actualStringReferenceNote(s);
        std::set<int> distinct;
        for (const std::int64_t v : scale.data()[static_cast<std::size_t>(s)].values()) {
            const int f = fretOfValue(v);
            if (f <= supportedFrets()) {
                distinct.insert(f);
            }
        }
        std::vector<int> frets(distinct.begin(), distinct.end()); // ascending
        if (!reverse) {
            std::reverse(frets.begin(), frets.end());
        }
        // The string's root: its lowest fret sounding the key.
        int r = -1;
        // distinct is ascending, so the first match is the string's lowest root within the neck.
        for (const int f : distinct) {
            if (InstrumentToolsModel::pitchClass(f + open) == key) {
                r = f;
                break;
            }
        }
        for (const int f : frets) {
            // Notes are filtered in queue order: those before the first root are dropped, then all
            // are kept until rootNotes() roots are counted, after which only roots pass. With
            // rootNotes() 1, only roots are queued.
            if (f == r || (roots >= 1 && roots <= scale.rootNotes() - 1)) {
                queue.emplace_back(f + open, s, handle(), handleOf(stringButton(s, f)));
                if (f == r) {
                    ++roots;
                }
            }
        }
    }
}

// Advances each direction that still has notes by one note per call, so both can play at once.
void FretboardModel::playNextNoteDirection() {
    if (!queuedScaleNotes_.empty()) {
        playNextNote(false);
    }
    if (!queuedScaleNotesReverse_.empty()) {
        playNextNote(true);
    }
}

// Takes the next note from the back of the queue; when that empties the queue, the direction is
// finished.
void FretboardModel::playNextNote(bool reverse) {
    std::vector<NoteToBePlayed>& queue = reverse ? queuedScaleNotesReverse_ : queuedScaleNotes_;
    if (queue.empty()) {
        return;
    }
    const NoteToBePlayed note = queue.back();
    queue.pop_back();
    // With sound available, the note is handed to the sound scheduler for the instrument.
    if (const auto s = sound()) {
        s->scheduleNotetoBePlayed(instrument_, note, 0);
    } else {
        // Silent: the note still shows where it is.
        strumString(note.string());
        flashButton(note.button());
    }
    if (queue.empty()) {
        finishScalePlay(reverse);
    }
}

void FretboardModel::finishScalePlay(bool reverse) {
    // Each direction ends on its own: the other may still be playing.
    (reverse ? reverseScalesPlaying_ : forwardScalesPlaying_) = false;
    post(notify::kPlayScaleComplete, reverse);
}

// Cancels scheduled notes for the instrument and empties both queues, so later playNextNote calls
// do nothing.
void FretboardModel::stopPlayScale() {
    if (const auto s = sound()) {
        s->clearTimers(instrument_);
    }
    queuedScaleNotes_.clear();
    queuedScaleNotesReverse_.clear();
}

} // namespace veltano

#pragma once
// What one fretboard shows and how it answers touches: the note buttons with their titles and
// fills, the strings, the capo, the chord-detective selection, the label modes, the marks of a
// chord, chord tones, a scale or the note finder, scale playback, and the piano keyboard that
// takes the neck's place for the "Piano" instrument. It knows nothing of widgets: whoever shows
// it observes it (`FretboardObserver`) and feeds it the pointer input; the note player's feedback
// comes back to it. Everything here runs on the main thread and can be driven without a window.

#include "audio/FretboardFeedback.h"
#include "core/NotificationNames.h"
#include "core/VeltanoSharedData.h"
#include "fretboard/FretboardController.h"
#include "fretboard/FretboardGeometry.h"
#include "fretboard/FretboardObserver.h"
#include "fretboard/FretboardSound.h"
#include "fretboard/FretboardViewport.h"
#include "fretboard/FretlightMirror.h"
#include "fretboard/PianoKey.h"
#include "fretboard/StringButton.h"
#include "theory/Chord.h"
#include "theory/ChordTone.h"
#include "theory/MutableIntArray.h"
#include "theory/NoteFinderNotes.h"
#include "theory/NoteToBePlayed.h"
#include "theory/Scale.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltano {

/// The look of one wood: the pictures and the tone the note buttons adapt to.
struct FretboardMaterial {
    std::string name;     // "Maple", "RoseWood", …
    std::string image;    // base name of the fret-piece pictures
    int fretPieces = 0;   // distinct piece pictures (0: one per fret; -1: one for all)
    std::string nutImage; // "Nut"
    std::string dotImage; // "FretDotPearl" or "FretDotBlack"
    std::string tone;     // "DARK" or "LIGHT"
    /// "%@InstrumentBody": the body beyond the last fret.
    std::string bodyImage() const { return name + "InstrumentBody"; }
    /// Name of the picture of fret piece k.
    std::string pieceImage(int k) const;
};

/// One string of the neck.
struct StringState {
    double alpha = 1.0;
    int strums = 0; // how often it was set vibrating
};

/// One of the four labels that name a barre's finger.
struct BarreLabel {
    std::string text;
    ButtonFill fill = ButtonFill::selected();
    UnitRect frame;
    bool hidden = true;
    /// Where the finger lies: across strings first to last at the fret.
    int fret = 0;
    int firstString = 0;
    int lastString = 0;
};

class FretboardModel : public FretboardFeedback {
public:
    static constexpr int kNotPlayed = -99;
    static constexpr int kSelectedNoteSlots = 12;
    static constexpr double kUnplayedStringAlpha = 0.2;
    static constexpr double kStringWidthStrumMultiplier = 1.5;
    static constexpr double kStrumSeconds = 2.0;      // s: a string's vibration
    static constexpr double kCapoSettleSeconds = 0.4; // s from a capo gesture's end to rest
    static constexpr double kLongPressSeconds = 2.0;  // s: a press that places the capo
    static constexpr int kLowestKey = 24;             // C1
    static constexpr int kHighestKey = 107;           // B7

    /// Shows the instrument (the keyboard for "Piano").
    FretboardModel(VeltanoSharedData& shared, const std::string& instrument);
    ~FretboardModel() override;
    FretboardModel(const FretboardModel&) = delete;
    FretboardModel& operator=(const FretboardModel&) = delete;

    VeltanoSharedData& shared() const { return shared_; }

    // ---- Who shows it ----
    /// Not owned; an observer removes itself before it goes.
    void addObserver(FretboardObserver* observer);
    void removeObserver(FretboardObserver* observer);
    /// The window it scrolls in; not owned. Without one nothing is visible (width 0) and the
    /// fretboard counts as shown.
    void setViewport(const FretboardViewport* viewport) { viewport_ = viewport; }

    // ---- Handles of where a scheduled note is shown ----
    FretboardHandle* handle() { return reinterpret_cast<FretboardHandle*>(this); }
    static FretboardModel* fromHandle(FretboardHandle* handle) {
        return reinterpret_cast<FretboardModel*>(handle);
    }
    static ButtonHandle* handleOf(StringButton* button) {
        return reinterpret_cast<ButtonHandle*>(button);
    }
    static StringButton* buttonOf(ButtonHandle* handle) {
        return reinterpret_cast<StringButton*>(handle);
    }
    /// What the note player needs of a note record: its fretboard's feedback.
    static ScheduledNote scheduled(const NoteToBePlayed& note) {
        return {note.note(), note.string(), fromHandle(note.fretboard()), note.button()};
    }

    // ---- Creation and attachment ----
    /// The screen that receives the reports; not owned, and the screen outlives its attachment.
    void setViewController(FretboardController* controller);
    FretboardController* viewController() const { return viewController_; }
    void updateInContext(FretboardController* controller, const std::string& instrument);
    void setInstrument(const std::string& instrument);
    void setup();
    /// Cancels pending notes and scale playback; leaves note-selection and canvas modes.
    void refreshFretboard();
    /// The comparison screen's second fretboard keeps its own capo; the neck is drawn again with
    /// it.
    void setSecondary(bool secondary);
    bool secondary() const { return secondary_; }

    // ---- Services ----
    /// Replaces the sound found through the shared object's services ("fretboardSound").
    void setSound(std::shared_ptr<FretboardSound> sound) { sound_ = std::move(sound); }
    std::shared_ptr<FretboardSound> sound() const;
    /// Replaces the Fretlight found through the shared object's services ("fretlightMirror").
    void setFretlight(std::shared_ptr<FretlightMirror> fretlight) {
        fretlight_ = std::move(fretlight);
    }
    /// The Fretlight while the link is switched on; null otherwise.
    std::shared_ptr<FretlightMirror> fretlightIfOn() const;
    std::shared_ptr<InstrumentToolsModel> instrumentModel() const;

    // ---- Reading ----
    const std::string& instrument() const { return instrument_; }
    int numberOfStrings() const { return geometry_.numberOfStrings(); }
    int supportedFrets() const { return geometry_.supportedFrets(); }
    bool isABanjo5String() const { return isABanjo5String_; }
    const FretboardGeometry& fretGeometry() const { return geometry_; }
    const FretboardMaterial& material() const { return material_; }
    MutableIntArray& selectedNotes();
    int capoPosition() const { return capoPosition_; }
    bool capoVisible() const { return capoVisible_; }
    bool capoShown() const { return capoShown_; }
    bool capoAppearing() const { return capoAppearing_; }
    bool capoInFlight() const { return capoInFlight_; }
    bool capoDragging() const { return capoDragging_; }
    double capoOpacity() const { return capoOpacity_; }
    /// Where the capo is drawn: at its fret, or under the finger while dragged.
    UnitRect capoRect() const;
    bool pianoMode() const { return pianoMode_; }
    double viewScale() const { return viewScale_; }
    void setViewScale(double scale);
    float fretStartPositionForFret(int k) const { return geometry_.fretStartPositionForFret(k); }
    float fretWidthForFret(int k) const { return geometry_.fretWidthForFret(k); }
    float fullFretboardWidth() const { return geometry_.fullFretboardWidth(); }
    /// The button of the string and fret; null outside the neck's strings and frets.
    StringButton* stringButton(int string, int fret);
    const StringButton* stringButton(int string, int fret) const;
    const StringState& stringState(int string) const;
    /// Where the nut-side parts of the strings end: the nut, or the capo's right edge.
    double nutStringsEdge() const { return nutStringsEdge_; }
    const std::array<BarreLabel, 4>& chordBarLabels() const { return chordBarLabels_; }
    const std::optional<UnitRect>& noteFinderLine() const { return noteFinderLine_; }
    int tagbase() const { return tagbase_; }
    int baseStringButtonTag() const { return tagbase_ + 100; }
    int keyBoardBaseTag() const { return tagbase_ + 600; }
    /// The view's width in drawing units: the neck and body, or the keyboard.
    double contentWidth() const;
    double contentOffsetOriginX() const { return contentOffsetX_; }
    double contentOffsetOriginY() const { return contentOffsetY_; }
    bool leftHanded() const { return leftHandedNess_; }
    bool flipped() const { return flipGuitar_; }
    /// Exactly one of left-handed and flipped: the nut is on the right.
    bool rightToLeft() const { return leftHandedNess_ != flipGuitar_; }
    const std::string& fretboardButtonDefaultText(int string, int fret) const;
    StringButton* currentlySelectedButton() const { return currentlySelectedButton_; }
    int lastStringPlayed() const { return lastStringPlayed_; }
    bool notesHaveBeenPlayed() const { return notesHaveBeenPlayed_; }
    /// The note an open string sounds (the banjo's short string from its fifth fret).
    int openStringNote(int string) const;

    // ---- Note buttons ----
    void showStringButton(int string, int fret);
    void hideStringButton(int string, int fret);
    void hideAllFretboardButtons();
    void setSelectedNote(int string, int note);
    void setStringButtonToDefault(int string, int fret);
    void setStringButtonText(int string, int fret, const std::string& text);
    void setFretButtonState(int string, int fret, bool on);
    /// 1 when the fill is the selected colour, else 0.
    int stringButtonBackgroundType(int string, int fret) const;
    int toggleFretButtonState(int string, int fret);
    int toggleFretButtonStateWithState(int string, int fret, int state);
    void clearNote(int string, int fret);
    void highlitedNote(int string, int fret);
    void assignStringButtonNotUsedImage(int string);
    /// The title changes only when it differs; a title on a transparent button gives it the plain
    /// fill, an empty title makes it transparent.
    void setButtonTitle(StringButton& button, const std::string& text);
    void setButtonBackground(StringButton& button, const ButtonFill& fill);
    void setButtonBackgroundImage(StringButton& button, bool notUsed);

    // ---- Whole board ----
    void clearFretboardButtonStatus();
    void clearFretboardButtonStatusForString(int string);
    void clearFretboardButtonStateToOn();
    void clearFretboardButtonLabels(bool withQuestionMarks = false);
    void clearStrings();
    void clearString(int string);
    void hideInvisibleButtons();
    void updateStringButtonLabels();
    void updateFretboardButtonDefaults();
    void updateFretboardButtonText();
    void setStringsOpen();
    void storeCurrentState();
    void restoreCurrentState();

    // ---- Modes ----
    /// What the buttons a display leaves unmarked show. 0: nothing (blank, unused hidden);
    /// 1: blank buttons; 2: the names of the shown chord's or scale's notes where they lie, and
    /// nothing elsewhere; 3: every note's name.
    void setClearFretboardMode(int mode);
    int clearFretboardMode() const { return clearFretboardMode_; }
    bool shouldBeBlank() const { return clearFretboardMode_ == 0 || clearFretboardMode_ == 1; }
    bool showAllNotesOfChordOrScale() const { return showAllNotesOfChordOrScale_; }
    bool showAllNotesOnFretboard() const { return showAllNotesOnFretboard_; }
    bool showAllButtonsOnFretboard() const { return showAllButtonsOnFretboard_; }
    /// Chord Detective on (every string unplayed, nothing picked; again when it is already on)
    /// or off (the open strings again).
    void setupNoteSelectionMode(bool on);
    bool noteSelectionMode() const { return noteSelectionMode_; }
    void setStringSelectionMode(bool on) { stringSelectionMode_ = on; }
    bool stringSelectionMode() const { return stringSelectionMode_; }
    void setCanvasMode(bool on) { canvasMode_ = on; }
    bool canvasMode() const { return canvasMode_; }

    // ---- Touches (the view translates pointer input into these) ----
    /// A touch begins on a button: announces it, then presses it. The rest of that touch slides
    /// over buttons only; it strums no string and makes no swipe.
    void stringButtonTouchBegan(StringButton& button);
    /// A note button pressed, or slid onto.
    void fretboardButton(StringButton& button);
    void touchBeganAtString(int string);
    /// The finger moved over a string (-1: none) and a button (null: none).
    void touchMovedOver(int string, StringButton* button);
    /// The touch ended; `swipeUp` tells a recognised vertical swipe's direction.
    void touchEnded(std::optional<bool> swipeUp);

    // ---- Sound ----
    void playString(int string);
    /// Starts the string's vibration; the view animates it.
    void strumString(int string) override;
    bool isStringPlayable(int /*string*/) const { return true; }
    void playSelectedChordArray(bool reverse);
    /// The button shown highlighted for a moment (a scheduled note sounding there).
    void flashButton(ButtonHandle* button) override;

    // ---- Capo ----
    /// Places the capo in the fret space under x (drawing units) or, without x, on fret 1;
    /// removes a shown capo.
    /// `fromGesture`: a long press or pinch, with the finger still down (the capo is drawn faint
    /// until it lifts).
    void toggleCapo(std::optional<double> x, bool fromGesture = false);
    void showCapo();
    void hideCapo();
    void moveCapo(int fret);
    void moveNutStringsforCapo(double x);
    /// Long press or pinch: began at x (neck units), or ended.
    void capoGestureBegan(double x);
    void capoGestureEnded();
    /// Dragging the capo: the finger's x in neck units.
    void capoDragBegan(double x);
    void capoDragMoved(double x);
    void capoDragEnded();

    // ---- What the neck shows ----
    void showNotePositions(const Chord* chord);
    void showFingerPositions(const Chord& chord);
    void showChordTone(const ChordTone& tone);
    void showScalePositions(const Scale& scale);
    void showFindNotes(const NoteFinderNotes& finder);
    void showButtonsScaleDef(const std::string& noteName, const ChordDefinition& definition,
                             bool flag = false);
    void drawNoteFinderLine(double x);
    void clearNoteFinderLine();
    void resetOrigin();
    void resetOriginForFret(int fret);

    // ---- Scale playback ----
    void playSelectedScale(const Scale& scale, bool reverse);
    void playNextNoteDirection();
    void stopPlayScale();
    bool forwardScalesPlaying() const { return forwardScalesPlaying_; }
    bool reverseScalesPlaying() const { return reverseScalesPlaying_; }
    const std::vector<NoteToBePlayed>& queuedScaleNotes() const { return queuedScaleNotes_; }
    const std::vector<NoteToBePlayed>& queuedScaleNotesReverse() const {
        return queuedScaleNotesReverse_;
    }

    // ---- Piano keyboard ----
    void setupKeyboard();
    const std::vector<PianoKey>& pianoKeys() const { return keys_; }
    /// The key of the note; null when the keyboard has none.
    PianoKey* pianoKey(int note);
    double keyboardWidth() const { return keyboardWidth_; }
    void clearKeyboardButtonStatus();
    void highlightPianoKeyColour(int note, const std::string& colour);
    void highlightPianoKeyForNote(int note, int root);
    void highlightAllPianoKeysForNote(int pitchClass, bool isRoot);
    void showChordPositionsKeyboard(const Chord& chord);
    void showChordToneKeyboard(const ChordTone& tone);
    void showScalePositionsKeyboard(const Scale& scale);
    void showNoteFinderPositionsKeyboard(const NoteFinderNotes& finder);
    void setNoteFindPianoKeyColour(int note, const std::string& colour, const std::string& text);
    void setAllNoteFindPianoKeysForNote(int pitchClass, const std::string& colour,
                                        const std::string& text);
    void updateKeyboardNoteLabels();
    /// The key shown down for `seconds`; the caller makes the sound.
    void playKeyboardNote(int note, double seconds) override;
    void playKeyboardNote(int note) { playKeyboardNote(note, 1.0); }
    double keyStartPositionForKey(int note) const;
    void resetKeyboardOriginForNote(int note);
    void resetKeyboardOriginForNotes(int low, int high);
    /// A key touched: reported, shown down, sounded from the play-notes queue.
    void keyPressed(PianoKey& key);
    void keyReleased(PianoKey& key);

    /// The width of the visible part, in drawing units (0 without a viewport).
    double visibleWidth() const { return viewport_ ? viewport_->visibleWidth() : 0; }
    bool isViewVisible() const { return viewport_ ? viewport_->isShown() : true; }

private:
    /// Tell the observers.
    void changed();
    void geometryChanged();
    void contentOffsetChanged();
    template <class Call> void notify(Call call);

    void setContentOffset(double x, double y);
    /// Runs on the main queue after `seconds`, unless this fretboard is gone by then.
    void afterOnMain(double seconds, std::function<void()> task);
    void initParameters();
    void setupVariables(const std::string& instrument);
    void drawNoteButtons();
    bool buttonExists(int string, int fret) const;
    /// Behind the capo: no note sounds there, so nothing is marked there.
    bool behindCapo(int fret) const { return capoPosition_ > 0 && fret < capoPosition_; }
    std::string shortName(int note, int fret) const;
    void playNote(int note);
    void playNoteToMidi(int note);
    void post(const std::string& name, std::any object);
    /// Fills the LED only while the link is on.
    void led(int state, int string, int fret);
    /// Fills a chord tone or scale note: the root red (and lit as a root on the guitar), an
    /// alternate note green, any other blue.
    void markToneButton(StringButton& b, int string, int fret, bool root, bool alternate);
    void beginFretlight();
    void endFretlight();
    void playNextNote(bool reverse);
    void finishScalePlay(bool reverse);
    std::string noteTitle(const ChordDefinition* definition, int note, int key, int offset) const;
    /// The label names of a chord's tones, or of the pitch classes a layout marks.
    void setLabelNames(const Chord& chord, int offset);
    void setLabelNames(const std::vector<MutableIntSet>& positions,
                       const ChordDefinition* definition, int key);
    void createKeys();

    VeltanoSharedData& shared_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    FretboardController* viewController_ = nullptr;
    std::vector<FretboardObserver*> observers_;
    const FretboardViewport* viewport_ = nullptr;
    std::shared_ptr<FretboardSound> sound_;
    std::shared_ptr<FretlightMirror> fretlight_;

    std::string instrument_;
    bool isABanjo5String_ = false;
    FretboardGeometry geometry_;
    FretboardMaterial material_;
    int tagbase_ = 1000;
    double viewScale_ = 1.0;
    bool leftHandedNess_ = false, flipGuitar_ = false;
    bool initialised_ = false, kbdInitialised_ = false;
    double drawnFretElementWidth_ = -1;

    std::vector<StringButton> stringButtonArray_; // string × kMaxFrets + fret
    std::array<StringState, FretboardGeometry::kMaxStrings> strings_{};
    std::vector<std::vector<std::string>> fretboardButtonDefaultText_;
    std::vector<std::string> stringButtonTextCopy_;
    std::vector<ButtonFill> stringButtonBackgroundCopy_;
    std::array<BarreLabel, 4> chordBarLabels_{};
    std::optional<UnitRect> noteFinderLine_;
    std::optional<MutableIntArray> selectedNotes_;
    /// The notes of the chord or scale shown last, by pitch class, with the names they are shown
    /// by: what label mode 2 names on the buttons left unmarked.
    std::map<int, std::string> labelNames_;

    int capoPosition_ = 0;
    bool capoVisible_ = false, capoShown_ = false, capoAppearing_ = false, capoInFlight_ = false,
         capoDragging_ = false;
    double capoOpacity_ = 1.0;
    double capoDragOffset_ = 0; // units from the finger to the capo's left edge
    std::optional<double> capoDragX_;
    double nutStringsEdge_ = FretboardGeometry::kXOffset;

    bool noteSelectionMode_ = false, stringSelectionMode_ = false, canvasMode_ = false;
    bool pianoMode_ = false, secondary_ = false;
    int clearFretboardMode_ = 1;
    bool showAllNotesOfChordOrScale_ = false, showAllNotesOnFretboard_ = false,
         showAllButtonsOnFretboard_ = true;
    int lastStringPlayed_ = -1;
    bool notesHaveBeenPlayed_ = false;
    bool touchOnButton_ = false; // the touch now down began on a note button
    StringButton* currentlySelectedButton_ = nullptr;
    double contentOffsetX_ = 0, contentOffsetY_ = 0;

    std::vector<NoteToBePlayed> queuedScaleNotes_, queuedScaleNotesReverse_;
    bool forwardScalesPlaying_ = false, reverseScalesPlaying_ = false;

    std::vector<PianoKey> keys_;
    double keyboardWidth_ = 0;
};

} // namespace veltano

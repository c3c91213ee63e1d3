/*
 * Holds the state of one fretboard or keyboard: a fixed grid of kMaxStrings × kMaxFrets string
 * buttons, each string's alpha and strum count, the capo's position and drag state, one selected
 * note per string, and the default label of each button. Each mutating method updates buttons,
 * drives the optional Fretlight mirror and sound service, and then calls notify hooks such as
 * changed() and geometryChanged(), which fan out to the registered observers. setup() rebuilds the
 * geometry and material from the shared instrument record, and resets buttons, strings and capo
 * only while the model is not initialised. setInstrument switches between the piano and fretted
 * paths. Work queued on the main queue holds a weak pointer to alive_ and is skipped once the
 * destructor clears it.
 */
#include "fretboard/FretboardModel.h"
#include "core/NotificationNames.h"
#include "fretlight/FretlightLinkStatus.h"

#include "platform/NotificationCenter.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <set>
#include <utility>

namespace veltano {

namespace {

constexpr int kMaxStrings = FretboardGeometry::kMaxStrings;
constexpr int kMaxFrets = FretboardGeometry::kMaxFrets;

/// The first `n` characters of a UTF-8 text (a "♭" is one character of three bytes).
std::string utf8Prefix(const std::string& text, int n) {
    std::size_t i = 0;
    int chars = 0;
    while (i < text.size() && chars < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The width in bytes comes from the lead byte: below 0x80 one byte, below 0xE0 two, below
        // 0xF0 three, else four. For example, "B♭" with n = 1 keeps 1 byte. The min keeps a
        // cut-off final sequence from running past the end.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    return text.substr(0, std::min(i, text.size()));
}

int utf8Length(const std::string& text) {
    int n = 0;
    for (const char c : text) {
        // Continuation bytes (10xxxxxx) are skipped, so each character counts once: "B♭" is 4
        // bytes but length 2.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

/// The text from its second character on.
std::string utf8FromSecond(const std::string& text) {
    // Skips the first character by its byte width: "C♯" gives "♯".
    return text.substr(utf8Prefix(text, 1).size());
}

/// A base of identifiers that no other fretboard of this process uses.
int freshTagbase() {
    // The static set and generator are shared by every call, so the mutex serialises picking and
    // recording.
    static std::mutex mutex;
    static std::set<int> used;
    static std::mt19937 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> pick(0, 999);
    int base = 0;
    // Bases are multiples of 1000 from 1000 to 1000000. Once 1000 bases are recorded, the loop
    // stops retrying and returns its last pick whether used or not.
    do {
        base = 1000 * (1 + pick(random));
    } while (used.contains(base) && used.size() < 1000);
    used.insert(base);
    return base;
}

} // namespace

std::string FretboardMaterial::pieceImage(int k) const {
    int index = k;
    // -1 means one image for every piece (index 0). A positive count cycles, so with 3 pieces,
    // piece 7 uses index 1. 0 keeps k itself.
    if (fretPieces == -1) {
        index = 0;
    } else if (fretPieces > 0) {
        index = k % fretPieces;
    }
    return image + std::to_string(index);
}

FretboardModel::FretboardModel(VeltanoSharedData& shared, const std::string& instrument)
    : shared_(shared), instrument_(instrument) {
    // The button grid must exist before setup(), because drawNoteButtons writes into it.
    initParameters();
    setup();
    // setup() has already run the fretted path; for "Piano" the keyboard is set up as well.
    pianoMode_ = instrument == "Piano";
    if (pianoMode_) {
        setupKeyboard();
    }
}

FretboardModel::~FretboardModel() {
    *alive_ = false;
}

void FretboardModel::initParameters() {
    tagbase_ = freshTagbase();
    viewScale_ = 1.0;
    clearFretboardMode_ = 1;
    // The grid is filled once, here, in string-major order, so stringButton can index it as string
    // * kMaxFrets + fret.
    stringButtonArray_.reserve(static_cast<std::size_t>(kMaxStrings * kMaxFrets));
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f < kMaxFrets; ++f) {
            StringButton b(baseStringButtonTag());
            // Tags are (string + 1) × base + fret: with base B, string 2 fret 3 gets 3B + 3.
            b.setTag((s + 1) * baseStringButtonTag() + f);
            stringButtonArray_.push_back(std::move(b));
        }
    }
}

// ---- Who shows it ----

void FretboardModel::addObserver(FretboardObserver* observer) {
    // Null and duplicate observers are ignored, so each observer is told once per event.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void FretboardModel::removeObserver(FretboardObserver* observer) {
    // Removing an observer that was never added does nothing.
    std::erase(observers_, observer);
}

template <class Call> void FretboardModel::notify(Call call) {
    // A copy: an observer may come or go while it is told.
    const std::vector<FretboardObserver*> observers = observers_;
    for (FretboardObserver* o : observers) {
        call(*o);
    }
}

void FretboardModel::changed() {
    notify([](FretboardObserver& o) { o.fretboardChanged(); });
}

void FretboardModel::geometryChanged() {
    notify([](FretboardObserver& o) { o.fretboardGeometryChanged(); });
}

void FretboardModel::contentOffsetChanged() {
    notify([](FretboardObserver& o) { o.fretboardScrolled(); });
}

// ---- Services ----

std::shared_ptr<FretboardSound> FretboardModel::sound() const {
    // A locally held sound wins; otherwise it is looked up by name on each call and may be null,
    // which callers check.
    if (sound_) {
        return sound_;
    }
    return shared_.services().service<FretboardSound>("fretboardSound");
}

std::shared_ptr<FretlightMirror> FretboardModel::fretlightIfOn() const {
    // While the link is off, no mirror is returned even if one is held, so every LED call becomes
    // a no-op.
    if (!FretlightLinkStatus::isOn(shared_)) {
        return nullptr;
    }
    if (fretlight_) {
        return fretlight_;
    }
    return shared_.services().service<FretlightMirror>("fretlightMirror");
}

std::shared_ptr<InstrumentToolsModel> FretboardModel::instrumentModel() const {
    return shared_.getInstrumentModel(instrument_);
}

void FretboardModel::setContentOffset(double x, double y) {
    contentOffsetX_ = x;
    contentOffsetY_ = y;
    contentOffsetChanged();
}

void FretboardModel::afterOnMain(double seconds, std::function<void()> task) {
    // A weak pointer, so the task neither keeps the flag alive nor runs after the model is gone or
    // being destroyed.
    std::weak_ptr<bool> alive = alive_;
    shared_.queueMain().postAfter(seconds, [alive, task = std::move(task)] {
        if (const auto a = alive.lock(); a && *a) {
            task();
        }
    });
}

void FretboardModel::post(const std::string& name, std::any object) {
    shared_.notifications().postOn(shared_.queueMain(), Notification{name, std::move(object), {}});
}

void FretboardModel::led(int state, int string, int fret) {
    if (const auto light = fretlightIfOn()) {
        light->setLED(state, string, fret);
    }
}

void FretboardModel::beginFretlight() {
    if (const auto light = fretlightIfOn()) {
        light->clearData();
    }
}

void FretboardModel::endFretlight() {
    if (const auto light = fretlightIfOn()) {
        light->sendCurrentSetting();
        light->setFlashState(true);
    }
}

// ---- Creation and attachment ----

void FretboardModel::setViewController(FretboardController* controller) {
    viewController_ = controller;
}

void FretboardModel::updateInContext(FretboardController* controller,
                                     const std::string& instrument) {
    instrument_.clear();
    viewController_ = controller;
    setInstrument(instrument);
}

void FretboardModel::setupVariables(const std::string& instrument) {
    // Compared with the translated name, so the banjo's short-string rules follow the shared
    // translation.
    isABanjo5String_ = instrument == shared_.tr("Banjo");
    const Instrument record = shared_.instrument(instrument);
    FretboardGeometry::Instrument in;
    // The width is taken from the number of frets shown, not from the record. For example, 1 fret
    // shown gives 1000 units, and 0 gives 65.
    in.fretElementWidth = FretboardGeometry::firstFretWidth(record.fretsToDisplay);
    in.fretElementHeight = record.fretElementHeight;
    in.fretSpacing = record.fretSpacing;
    // Narrowed to 8 bits; the geometry then clamps it to 0–24.
    in.supportedFrets = static_cast<std::int8_t>(record.supportedFrets);
    in.numberOfStrings = record.strings;
    in.banjo5String = isABanjo5String_;
    in.singleDots = record.inlays;
    in.doubleDots = record.doubleInlays;
    // A fresh geometry each time, so the inlay dots are placed again for the new instrument.
    geometry_ = FretboardGeometry(in, VeltanoSharedData::fretboardHeight());

    const std::string materialName = shared_.instrumentFretboardMaterial(instrument);
    const BundleTables& tables = shared_.tables();
    material_.name = materialName;
    material_.image = tables.fretboardMaterialImage(materialName);
    // Without a table entry, the material's name itself is the image's base name.
    if (material_.image.empty()) {
        material_.image = materialName;
    }
    material_.fretPieces = tables.fretboardMaterialFretPieces(materialName);
    material_.nutImage = tables.fretboardMaterialNutImage(materialName);
    material_.dotImage = tables.fretboardMaterialFretDotImage(materialName);
    material_.tone = tables.fretboardMaterialTone(materialName);
    leftHandedNess_ = shared_.leftHandedNess();
    flipGuitar_ = shared_.flipGuitar();
}

void FretboardModel::setInstrument(const std::string& instrument) {
    // The mode is set first so that clearing takes the keyboard path for a piano. The clear still
    // runs before instrument_ changes.
    pianoMode_ = instrument == "Piano";
    clearFretboardButtonStatus();
    instrument_ = instrument;
    clearNoteFinderLine();
    // Observers hear of the new instrument before its geometry is rebuilt; geometry and content
    // notifications follow at the end.
    notify([](FretboardObserver& o) { o.fretboardInstrumentChanged(); });
    if (pianoMode_) {
        // Dropping the flag forces the full rebuild in setupKeyboard or setup.
        kbdInitialised_ = false;
        setupKeyboard();
    } else {
        initialised_ = false;
        setup();
    }
    geometryChanged();
    changed();
}

void FretboardModel::setup() {
    capoVisible_ = false;
    // The Note Finder keeps its line; every other context loses it.
    if (shared_.context() != "Note Finder") {
        clearNoteFinderLine();
    }
    setContentOffset(0, 0);
    // A placeholder only: the stored capo position replaces it below.
    capoPosition_ = -1;
    // If the current instrument's first-fret width differs from the one last drawn, both the board
    // and the keyboard must be rebuilt.
    if (drawnFretElementWidth_ !=
        FretboardGeometry::firstFretWidth(shared_.instrument(instrument_).fretsToDisplay)) {
        initialised_ = false;
        kbdInitialised_ = false;
    }
    setupVariables(instrument_);
    // Recreated on the next selectedNotes() call as all -1, that is, nothing selected.
    selectedNotes_.reset();
    // A second fretboard keeps its own capo.
    capoPosition_ = secondary_ ? shared_.capoPosition2() : shared_.capoPosition();
    if (!initialised_) {
        drawnFretElementWidth_ = geometry_.fretElementWidth();
        resetOrigin();
        for (int s = 0; s < kMaxStrings; ++s) {
            // Strings past the instrument's count become invisible, so a 4-string instrument shows
            // strings 0–3.
            strings_[static_cast<std::size_t>(s)].alpha = s < numberOfStrings() ? 1.0 : 0.0;
        }
        nutStringsEdge_ = FretboardGeometry::kXOffset;
        // A stored 0 or -1 hides the capo without writing the setting back; a real fret goes
        // through moveCapo, which also marks the open strings and saves the setting.
        if (capoPosition_ < 1) {
            hideCapo();
        } else {
            moveCapo(capoPosition_);
        }
        drawNoteButtons();
        initialised_ = true;
    }
    // Lets the next swipe on the strings play the selected chord again (see touchEnded).
    notesHaveBeenPlayed_ = false;
    geometryChanged();
    changed();
}

void FretboardModel::drawNoteButtons() {
    const auto model = instrumentModel();
    // Resized to the whole grid with empty texts; buttons that don't exist keep an empty default.
    fretboardButtonDefaultText_.assign(static_cast<std::size_t>(kMaxStrings),
                                       std::vector<std::string>(kMaxFrets));
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f < kMaxFrets; ++f) {
            StringButton& b = *stringButton(s, f);
            b.setNotUsedImage(false);
            b.setAlpha(1.0);
            if (!buttonExists(s, f)) {
                b.setHidden(true);
                continue;
            }
            // Named like every later relabel: the fret's own note, whatever the capo.
            const std::string title = shortName(model->actualStringReferenceNote(s) + f, f);
            fretboardButtonDefaultText_[static_cast<std::size_t>(s)][static_cast<std::size_t>(f)] =
                title;
            b.setFillRaw(ButtonFill::plain());
            b.setTitleRaw(title);
            b.setHidden(false);
        }
    }
}

std::string FretboardModel::shortName(int note, int fret) const {
    std::string name = instrumentModel()->realNoteName(note);
    // Only fretted buttons are shortened. For example, a three-character name becomes its first
    // two characters, while fret 0 keeps the full name.
    if (fret > 0 && utf8Length(name) > 2) {
        name = utf8Prefix(name, 2);
    }
    return name;
}

void FretboardModel::refreshFretboard() {
    if (const auto s = sound()) {
        // Stops sounds scheduled for this instrument, then leaves every playback and selection
        // mode.
        s->clearTimers(instrument_);
    }
    forwardScalesPlaying_ = false;
    reverseScalesPlaying_ = false;
    noteSelectionMode_ = false;
    canvasMode_ = false;
}

void FretboardModel::setSecondary(bool secondary) {
    // Unchanged: no rebuild. Otherwise the fretted board sets up again so it reads the capo from
    // its own settings slot.
    if (secondary == secondary_) {
        return;
    }
    secondary_ = secondary;
    if (!pianoMode_) {
        initialised_ = false;
        setup();
    }
}

void FretboardModel::setViewScale(double scale) {
    // Zero or negative scales fall back to 1.
    viewScale_ = scale > 0 ? scale : 1.0;
    geometryChanged();
}

// ---- Reading ----

MutableIntArray& FretboardModel::selectedNotes() {
    if (!selectedNotes_) {
        // -1 in a slot means nothing is selected; playString then uses the open string, except in
        // note-selection mode.
        selectedNotes_ = MutableIntArray::filled(kSelectedNoteSlots, -1);
    }
    return *selectedNotes_;
}

UnitRect FretboardModel::capoRect() const {
    // At least fret 1, so a hidden capo (position 0 or -1) still has a rectangle. During a drag
    // its x follows the finger.
    UnitRect r = geometry_.capoRect(std::max(capoPosition_, 1));
    if (capoDragX_) {
        r.x = *capoDragX_;
    }
    return r;
}

double FretboardModel::contentWidth() const {
    return pianoMode_ ? keyboardWidth_ : FretboardGeometry::kViewWidth;
}

bool FretboardModel::buttonExists(int string, int fret) const {
    // The banjo's short string has no buttons below fret 5. Frets run up to the supported fret
    // inclusive.
    return string >= 0 && string < numberOfStrings() &&
           fret >= geometry_.firstFretOfString(string) && fret <= supportedFrets();
}

StringButton* FretboardModel::stringButton(int string, int fret) {
    // Outside the grid gives null. Inside it, a button is returned even where buttonExists is
    // false.
    if (string < 0 || fret < 0 || string >= kMaxStrings || fret >= kMaxFrets) {
        return nullptr;
    }
    return &stringButtonArray_[static_cast<std::size_t>(string * kMaxFrets + fret)];
}

const StringButton* FretboardModel::stringButton(int string, int fret) const {
    // The non-const overload changes nothing, so the cast only avoids duplicating the lookup.
    return const_cast<FretboardModel*>(this)->stringButton(string, fret);
}

const StringState& FretboardModel::stringState(int string) const {
    // Out-of-range strings read as a shared invisible, never-strummed state.
    static const StringState none{0.0, 0};
    if (string < 0 || string >= kMaxStrings) {
        return none;
    }
    return strings_[static_cast<std::size_t>(string)];
}

const std::string& FretboardModel::fretboardButtonDefaultText(int string, int fret) const {
    // Empty outside the table, including before drawNoteButtons has sized it.
    static const std::string empty;
    if (string < 0 || fret < 0 ||
        static_cast<std::size_t>(string) >= fretboardButtonDefaultText_.size() ||
        fret >= kMaxFrets) {
        return empty;
    }
    return fretboardButtonDefaultText_[static_cast<std::size_t>(string)]
                                      [static_cast<std::size_t>(fret)];
}

int FretboardModel::openStringNote(int string) const {
    const int note = instrumentModel()->actualStringReferenceNote(string);
    // The short string starts at the fifth fret: its open note is the stored note plus five.
    return isABanjo5String_ && string == 0 && note >= 0 ? note + 5 : note;
}

// ---- Note buttons ----

void FretboardModel::setButtonTitle(StringButton& button, const std::string& text) {
    // An unchanged title leaves the fill as it is. New text on a button without a disc gives it a
    // plain one, and empty text removes the disc.
    if (button.title() == text) {
        return;
    }
    button.setTitleRaw(text);
    if (!text.empty() && button.fill().kind == ButtonFill::Kind::None) {
        button.setFillRaw(ButtonFill::plain());
    } else if (text.empty()) {
        button.setFillRaw(ButtonFill::none());
    }
}

void FretboardModel::setButtonBackground(StringButton& button, const ButtonFill& fill) {
    // Writes only on a difference.
    if (!(button.fill() == fill)) {
        button.setFillRaw(fill);
    }
}

void FretboardModel::setButtonBackgroundImage(StringButton& button, bool notUsed) {
    if (button.notUsedImage() != notUsed) {
        button.setNotUsedImage(notUsed);
    }
}

void FretboardModel::showStringButton(int string, int fret) {
    // Only buttons that exist are shown; hiding works for any grid position.
    if (StringButton* b = stringButton(string, fret); b && buttonExists(string, fret)) {
        b->setHidden(false);
        changed();
    }
}

void FretboardModel::hideStringButton(int string, int fret) {
    if (StringButton* b = stringButton(string, fret)) {
        b->setHidden(true);
        changed();
    }
}

void FretboardModel::hideAllFretboardButtons() {
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f < kMaxFrets; ++f) {
            // Existing buttons become visible and all others hidden.
            stringButton(s, f)->setHidden(!buttonExists(s, f));
        }
    }
    changed();
}

void FretboardModel::setSelectedNote(int string, int note) {
    // Slots outside 0 to kSelectedNoteSlots - 1 are ignored.
    if (string >= 0 && string < kSelectedNoteSlots) {
        selectedNotes().setIntAtIndexWithIndex(string, note);
    }
}

void FretboardModel::setStringButtonToDefault(int string, int fret) {
    if (StringButton* b = stringButton(string, fret)) {
        setButtonTitle(*b, fretboardButtonDefaultText(string, fret));
        changed();
    }
}

void FretboardModel::setStringButtonText(int string, int fret, const std::string& text) {
    if (StringButton* b = stringButton(string, fret)) {
        setButtonTitle(*b, text);
        changed();
    }
}

void FretboardModel::setFretButtonState(int string, int fret, bool on) {
    StringButton* b = stringButton(string, fret);
    if (!b) {
        return;
    }
    setButtonBackground(*b, on ? ButtonFill::selected() : ButtonFill::plain());
    led(on ? FretlightMirror::kOn : FretlightMirror::kOff, string, fret);
    changed();
}

int FretboardModel::stringButtonBackgroundType(int string, int fret) const {
    const StringButton* b = stringButton(string, fret);
    // 1 only for a Selected fill; root, plain and none all read 0.
    return b && b->fill().kind == ButtonFill::Kind::Selected ? 1 : 0;
}

int FretboardModel::toggleFretButtonState(int string, int fret) {
    return toggleFretButtonStateWithState(string, fret, FretlightMirror::kOn);
}

// Returns the background type from before the toggle. A plain button takes the root fill when the
// state is kRoot, otherwise the selected fill. Any other fill, including none, goes back to plain
// with its LED off, and for kRoot its flashing LED is also removed.
int FretboardModel::toggleFretButtonStateWithState(int string, int fret, int state) {
    StringButton* b = stringButton(string, fret);
    if (!b) {
        return 0;
    }
    const int before = stringButtonBackgroundType(string, fret);
    if (b->fill().kind == ButtonFill::Kind::Plain) {
        setButtonBackground(*b, state == FretlightMirror::kRoot ? ButtonFill::root()
                                                                : ButtonFill::selected());
        led(state, string, fret);
    } else {
        setButtonBackground(*b, ButtonFill::plain());
        if (const auto light = fretlightIfOn()) {
            if (state == FretlightMirror::kRoot) {
                light->removeFlashingLED(string, fret);
            }
            light->setLED(FretlightMirror::kOff, string, fret);
        }
    }
    changed();
    return before;
}

void FretboardModel::clearNote(int string, int fret) {
    StringButton* b = stringButton(string, fret);
    if (!b) {
        return;
    }
    const std::string& def = fretboardButtonDefaultText(string, fret);
    // The cleared title is empty unless sharps and flats are shown and the default has at least
    // two characters. Then the title is the default from its second character, and the fill
    // follows: none when empty, plain otherwise.
    std::string title;
    if (shared_.settings().showSharpFlatNotes() && utf8Length(def) >= 2) {
        title = utf8FromSecond(def);
    }
    b->setTitleRaw(title);
    b->setFillRaw(title.empty() ? ButtonFill::none() : ButtonFill::plain());
    if (const auto light = fretlightIfOn()) {
        light->setLED(FretlightMirror::kOff, string, fret);
        light->sendCurrentSetting();
    }
    changed();
}

void FretboardModel::highlitedNote(int string, int fret) {
    StringButton* b = stringButton(string, fret);
    if (!b) {
        return;
    }
    // Shown first, then marked "?" and played at the string's reference note plus the fret,
    // without the capo.
    showStringButton(string, fret);
    b->setTitleRaw("?");
    b->setFillRaw(ButtonFill::selected());
    const int note = instrumentModel()->actualStringReferenceNote(string) + fret;
    playNote(note);
    playNoteToMidi(note);
    if (const auto light = fretlightIfOn()) {
        light->setLED(FretlightMirror::kOn, string, fret);
        light->sendCurrentSetting();
    }
    changed();
}

void FretboardModel::assignStringButtonNotUsedImage(int string) {
    if (string < 0 || string >= numberOfStrings()) {
        return;
    }
    // The string's lowest playable button: the capo fret, but at least 5 on the banjo's short
    // string. With capo 3, string 0 of a banjo marks fret 5; with capo 7 it marks fret 7.
    int fret = std::max(capoPosition_, 0);
    if (isABanjo5String_ && string == 0) {
        fret = std::max(fret, 5);
    }
    if (StringButton* b = stringButton(string, fret)) {
        setButtonBackgroundImage(*b, true);
        b->setHidden(false);
        changed();
    }
}

// ---- Whole board ----

void FretboardModel::clearFretboardButtonStatus() {
    if (const auto light = fretlightIfOn()) {
        light->clearAndSend();
    }
    // A piano has its own reset. A fretted board first hides the rows past the instrument's
    // strings, then resets every string.
    if (pianoMode_) {
        clearKeyboardButtonStatus();
        return;
    }
    for (int s = numberOfStrings(); s < kMaxStrings; ++s) {
        for (int f = 0; f < kMaxFrets; ++f) {
            stringButton(s, f)->setHidden(true);
        }
    }
    for (int s = 0; s < kMaxStrings; ++s) {
        clearFretboardButtonStatusForString(s);
    }
}

void FretboardModel::clearFretboardButtonStatusForString(int string) {
    // The barre labels belong to the whole chord. They are hidden when string 0 is cleared, which
    // the whole-board clear does first.
    if (string == 0) {
        for (BarreLabel& label : chordBarLabels_) {
            label.hidden = true;
        }
    }
    if (string < 0 || string >= kMaxStrings) {
        return;
    }
    strings_[static_cast<std::size_t>(string)].alpha = string < numberOfStrings() ? 1.0 : 0.0;
    const auto model = instrumentModel();
    // Rows past the string count never read a note; their buttons are only hidden.
    const int open = string < numberOfStrings() ? model->actualStringReferenceNote(string) : 0;
    for (int f = 0; f <= supportedFrets(); ++f) {
        StringButton& b = *stringButton(string, f);
        if (string >= numberOfStrings()) {
            b.setHidden(true);
            continue;
        }
        setButtonBackgroundImage(b, false);
        setButtonBackground(b, ButtonFill::plain());
        // What an unmarked button shows, by label mode.
        std::optional<std::string> title;
        // Mode 1 gives a blank plain disc. Mode 2 gives the chord's label for the pitch class, and
        // a pitch class with no label gets no title and no disc. Mode 3 and above give the full
        // note name. Any other mode, such as 0, leaves no title and no disc.
        if (clearFretboardMode_ == 1) {
            title = "";
        } else if (clearFretboardMode_ == 2) {
            const auto it = labelNames_.find(InstrumentToolsModel::pitchClass(open + f));
            if (it != labelNames_.end()) {
                title = it->second;
            }
        } else if (clearFretboardMode_ >= 3) {
            title = model->realNoteName(open + f);
        }
        if (!title) {
            setButtonTitle(b, "");
            setButtonBackground(b, ButtonFill::none());
        } else {
            // A blank button keeps its plain disc.
            setButtonTitle(b, *title);
            setButtonBackground(b, ButtonFill::plain());
        }
    }
    changed();
}

void FretboardModel::clearFretboardButtonStateToOn() {
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f <= supportedFrets(); ++f) {
            StringButton& b = *stringButton(s, f);
            setButtonBackground(b, ButtonFill::none());
            // Every disc is removed; existing buttons stay visible at full alpha.
            b.setHidden(!buttonExists(s, f));
            b.setAlpha(1.0);
        }
    }
    changed();
}

void FretboardModel::clearFretboardButtonLabels(bool withQuestionMarks) {
    clearStrings();
    const bool sharpFlat = shared_.settings().showSharpFlatNotes();
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f <= supportedFrets(); ++f) {
            StringButton& b = *stringButton(s, f);
            std::string title = withQuestionMarks ? "?" : "";
            std::optional<ButtonFill> fill;
            if (sharpFlat) {
                const std::string& def = fretboardButtonDefaultText(s, f);
                // Sharp/flat mode keeps the default from its second character, for example "♯"
                // from "C♯". A button with no default gets no disc, even when it shows "?".
                if (utf8Length(def) >= 2) {
                    title = utf8FromSecond(def);
                    fill = ButtonFill::plain();
                } else if (def.empty()) {
                    fill = ButtonFill::none();
                }
            }
            // Frets 0–4 of the banjo's short string stay hidden.
            if (isABanjo5String_ && s == 0 && f <= 4) {
                b.setHidden(true);
            }
            b.setTitleRaw(title);
            if (!title.empty()) {
                b.setFillRaw(fill ? *fill : ButtonFill::plain());
            } else {
                b.setFillRaw(ButtonFill::none());
            }
        }
    }
    changed();
}

void FretboardModel::clearStrings() {
    for (int s = 0; s < kMaxStrings; ++s) {
        clearString(s);
    }
}

void FretboardModel::clearString(int string) {
    if (string >= 0 && string < kMaxStrings) {
        strings_[static_cast<std::size_t>(string)].alpha = string < numberOfStrings() ? 1.0 : 0.0;
        changed();
    }
}

void FretboardModel::hideInvisibleButtons() {
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f < kMaxFrets; ++f) {
            if (!buttonExists(s, f)) {
                stringButton(s, f)->setHidden(true);
            }
        }
    }
    changed();
}

void FretboardModel::updateStringButtonLabels() {
    for (int s = 0; s < numberOfStrings(); ++s) {
        strings_[static_cast<std::size_t>(s)].alpha = 1.0;
    }
    if (showAllNotesOfChordOrScale_ || showAllNotesOnFretboard_) {
        const auto model = instrumentModel();
        for (int s = 0; s < numberOfStrings(); ++s) {
            // Names the open (fret 0) button of each string as sounded with the capo. On the
            // banjo's short string below capo 5, the offset lifts it to fret 5: capo 2 gives
            // offset 3, so the name is of reference + 5.
            const int offset =
                isABanjo5String_ && s == 0 && capoPosition_ < 5 ? 5 - capoPosition_ : 0;
            StringButton& b = *stringButton(s, 0);
            const std::string name = model->realNoteName(model->actualStringReferenceNote(s) +
                                                         std::max(capoPosition_, 0) + offset);
            setButtonTitle(b, name);
            if (name.empty()) {
                setButtonBackground(b, ButtonFill::none());
            }
        }
    }
    changed();
}

void FretboardModel::updateFretboardButtonDefaults() {
    if (pianoMode_) {
        updateKeyboardNoteLabels();
        return;
    }
    const auto model = instrumentModel();
    for (int s = 0; s < numberOfStrings(); ++s) {
        const int open = model->actualStringReferenceNote(s);
        auto& row = fretboardButtonDefaultText_[static_cast<std::size_t>(s)];
        for (int f = 0; f <= supportedFrets(); ++f) {
            std::string name = model->realNoteName(open + f);
            StringButton& b = *stringButton(s, f);
            // A button that shows its plain note name follows the new spelling; marked buttons
            // keep what the display gave them.
            if (!b.title().empty() && b.title() != "?" &&
                b.fill().kind == ButtonFill::Kind::Plain &&
                b.title() == row[static_cast<std::size_t>(f)]) {
                b.setTitleRaw(name);
            }
            // The default follows the new spelling even for marked buttons, so a later clear shows
            // it.
            row[static_cast<std::size_t>(f)] = std::move(name);
        }
    }
    changed();
}

void FretboardModel::updateFretboardButtonText() {
    if (pianoMode_) {
        updateKeyboardNoteLabels();
        return;
    }
    const auto model = instrumentModel();
    for (int s = 0; s < numberOfStrings(); ++s) {
        const int open = model->actualStringReferenceNote(s);
        auto& row = fretboardButtonDefaultText_[static_cast<std::size_t>(s)];
        for (int f = 0; f <= supportedFrets(); ++f) {
            row[static_cast<std::size_t>(f)] = model->realNoteName(open + f);
            setButtonTitle(*stringButton(s, f), row[static_cast<std::size_t>(f)]);
        }
    }
    // Every title is now a plain note name; setStringsOpen then clears the board and marks the
    // open strings.
    setStringsOpen();
}

void FretboardModel::setStringsOpen() {
    // Clears everything, LEDs included, before marking the open strings at the capo.
    clearFretboardButtonStatus();
    const auto model = instrumentModel();
    const int capo = std::max(capoPosition_, 0);
    for (int s = 0; s < numberOfStrings(); ++s) {
        // The same short-string offset as in updateStringButtonLabels: with capo 0, string 0 of a
        // banjo selects fret 5.
        const int offset = isABanjo5String_ && s == 0 && capo < 5 ? 5 - capo : 0;
        setSelectedNote(s, model->actualStringReferenceNote(s) + capo + offset);
        if (StringButton* b = stringButton(s, capo + offset)) {
            setButtonBackground(*b, ButtonFill::selected());
        }
    }
    changed();
}

void FretboardModel::storeCurrentState() {
    // The snapshot walks existing buttons in string-then-fret order; hidden buttons store an empty
    // title. restoreCurrentState walks the same order, so the set of existing buttons must not
    // change between the two calls.
    stringButtonTextCopy_.clear();
    stringButtonBackgroundCopy_.clear();
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f <= supportedFrets(); ++f) {
            const StringButton& b = *stringButton(s, f);
            if (!buttonExists(s, f)) {
                continue;
            }
            stringButtonTextCopy_.push_back(b.isHidden() ? std::string() : b.title());
            stringButtonBackgroundCopy_.push_back(b.fill());
        }
    }
}

void FretboardModel::restoreCurrentState() {
    std::size_t i = 0;
    for (int s = 0; s < kMaxStrings; ++s) {
        for (int f = 0; f <= supportedFrets(); ++f) {
            if (!buttonExists(s, f)) {
                continue;
            }
            // With fewer stored entries than buttons, the rest keep their current look.
            if (i >= stringButtonTextCopy_.size()) {
                changed();
                return;
            }
            StringButton& b = *stringButton(s, f);
            b.setTitleRaw(stringButtonTextCopy_[i]);
            b.setFillRaw(stringButtonBackgroundCopy_[i]);
            ++i;
        }
    }
    changed();
}

// ---- Modes ----

void FretboardModel::setClearFretboardMode(int mode) {
    // Mode 3 shows all notes, mode 2 the chord's or scale's notes, and mode 0 turns the
    // all-buttons flag off. Every other mode leaves only that flag on.
    clearFretboardMode_ = mode;
    showAllNotesOfChordOrScale_ = false;
    showAllNotesOnFretboard_ = false;
    showAllButtonsOnFretboard_ = true;
    if (mode == 3) {
        showAllNotesOnFretboard_ = true;
    }
    if (mode == 2) {
        showAllNotesOfChordOrScale_ = true;
    }
    if (mode == 0) {
        showAllButtonsOnFretboard_ = false;
    }
    updateFretboardButtonDefaults();
}

void FretboardModel::setupNoteSelectionMode(bool on) {
    // Entering again starts afresh: notes picked before must not join the next chord.
    if (!on && !noteSelectionMode_) {
        return;
    }
    noteSelectionMode_ = on;
    if (on) {
        labelNames_.clear(); // no chord is shown: the detective finds one
        clearFretboardButtonStatus();
        // Each string's lowest playable button is then marked as not used, so the chord starts
        // with every string silent.
        selectedNotes_.reset();
        for (int s = 0; s < numberOfStrings(); ++s) {
            assignStringButtonNotUsedImage(s);
        }
    } else {
        setStringsOpen();
        if (viewController_) {
            // The detective's text is reset through the translation.
            viewController_->setChordDetectorText(shared_.tr("Chord Detective Off"));
        }
    }
    changed();
}

// ---- Touches ----

void FretboardModel::stringButtonTouchBegan(StringButton& button) {
    // The touch belongs to the buttons: moving it won't strum strings, and ending it won't play
    // the chord.
    touchOnButton_ = true;
    post(notify::kStringButtonTouched, &button);
    fretboardButton(button);
}

void FretboardModel::fretboardButton(StringButton& button) {
    // Canvas mode ignores presses; so do buttons outside the instrument's strings and frets.
    if (canvasMode_) {
        return;
    }
    const int s = button.string();
    const int f = button.fret();
    if (s < 0 || s >= numberOfStrings() || f < 0 || f > supportedFrets()) {
        return;
    }
    currentlySelectedButton_ = &button;
    // The note at this fret, without the capo.
    const int note = instrumentModel()->actualStringReferenceNote(s) + f;
    strumString(s);
    playNote(note);
    playNoteToMidi(note);
    if (viewController_) {
        viewController_->selectedNoteOnFretboard(s, note);
    }
    if (noteSelectionMode_) {
        int flag = 0;
        // Pressing the selected button again mutes the string with kNotPlayed and marks it not
        // used. Any other press selects only this button on the string. The flag goes to the LED
        // as its state.
        if (button.fill().kind == ButtonFill::Kind::Selected) {
            clearFretboardButtonStatusForString(s);
            assignStringButtonNotUsedImage(s);
            setSelectedNote(s, kNotPlayed);
        } else {
            clearFretboardButtonStatusForString(s);
            setButtonBackground(button, ButtonFill::selected());
            setSelectedNote(s, note);
            flag = 1;
        }
        led(flag, s, f);
        if (viewController_) {
            viewController_->selectedNoteOnFretboard(
                s, static_cast<int>(selectedNotes().intAtIndexWithIndex(s)));
        }
    } else if (stringSelectionMode_ && f == geometry_.firstFretOfString(s)) {
        if (viewController_) {
            viewController_->stringSelected(s, &button);
        }
    }
    if (const auto light = fretlightIfOn()) {
        light->sendCurrentSetting();
    }
    changed();
}

void FretboardModel::touchBeganAtString(int string) {
    notesHaveBeenPlayed_ = false;
    touchOnButton_ = false;
    if (string >= 0 && string < numberOfStrings()) {
        lastStringPlayed_ = string;
        playString(string);
    }
}

void FretboardModel::touchMovedOver(int string, StringButton* button) {
    // A touch that began on a button belongs to the buttons: it never strums a string.
    if (!touchOnButton_ && string >= 0 && string < numberOfStrings() &&
        string != lastStringPlayed_) {
        // Dragging across the strings strums them one by one.
        lastStringPlayed_ = string;
        playString(string);
        return;
    }
    if (button && button != currentlySelectedButton_ && !button->isHidden() &&
        button->string() >= 0 && button->string() < numberOfStrings()) {
        // Sliding onto another button plays it, as pressing it would.
        fretboardButton(*button);
    }
}

void FretboardModel::touchEnded(std::optional<bool> swipeUp) {
    const bool onButton = std::exchange(touchOnButton_, false);
    // The chord plays only when the touch was on the strings, no string sounded during it and a
    // swipe direction was given. The direction passed is the negation of swipeUp.
    if (!onButton && !notesHaveBeenPlayed_ && swipeUp) {
        if (viewController_) {
            viewController_->playNotes(selectedNotes(), !*swipeUp, this, 30);
        }
        return;
    }
    lastStringPlayed_ = -1;
}

// ---- Sound ----

void FretboardModel::playNote(int note) {
    if (const auto s = sound()) {
        s->playSoundByNote(instrument_, note);
    }
}

void FretboardModel::playNoteToMidi(int note) {
    if (const auto s = sound()) {
        s->playNoteToMidi(note);
    }
}

void FretboardModel::playString(int string) {
    if (string < 0 || string >= numberOfStrings()) {
        return;
    }
    int note = static_cast<int>(selectedNotes().intAtIndexWithIndex(string));
    // -1 means nothing selected: in note-selection mode the string stays silent, otherwise it
    // plays open. The short string's open note is at fret 5.
    if (note == -1) {
        if (noteSelectionMode_) {
            return;
        }
        note = openStringNote(string);
    }
    if (note < 0) {
        return; // a muted string
    }
    notesHaveBeenPlayed_ = true;
    std::weak_ptr<bool> alive = alive_;
    // Captures this; the alive check runs before it is touched.
    shared_.queueMain().post([this, alive, string, note] {
        if (const auto a = alive.lock(); !a || !*a) {
            return;
        }
        if (viewController_) {
            viewController_->selectedNoteOnFretboard(string, note);
        }
        playNote(note);
        playNoteToMidi(note);
        if (pianoMode_) {
            playKeyboardNote(note);
        } else {
            strumString(string);
        }
    });
}

void FretboardModel::strumString(int string) {
    if (string >= 0 && string < kMaxStrings) {
        // The count rises on each strum, so observers can tell repeat strums apart.
        ++strings_[static_cast<std::size_t>(string)].strums;
        notify([string](FretboardObserver& o) { o.fretboardStringStrummed(string); });
        changed();
    }
}

void FretboardModel::flashButton(ButtonHandle* handle) {
    if (StringButton* button = buttonOf(handle)) {
        // Stamped with the main queue's clock.
        button->setFlashedAt(shared_.queueMain().clock().now());
        notify([](FretboardObserver& o) { o.fretboardButtonFlashed(); });
        changed();
    }
}

void FretboardModel::playSelectedChordArray(bool reverse) {
    MutableIntArray& notes = selectedNotes();
    const int count = notes.arraySize();
    for (int k = 0; k < count; ++k) {
        // Reverse plays from the highest slot down. Slots past the string count are skipped, and
        // any negative slot is reset to kNotPlayed.
        const int i = reverse ? count - 1 - k : k;
        if (i >= numberOfStrings()) {
            continue;
        }
        const auto note = notes.intAtIndexWithIndex(i);
        if (note < 0) {
            notes.setIntAtIndexWithIndex(i, kNotPlayed);
            continue;
        }
        playNote(static_cast<int>(note));
        strumString(i);
        playNoteToMidi(static_cast<int>(note));
    }
}

// ---- Capo ----

void FretboardModel::toggleCapo(std::optional<double> x, bool fromGesture) {
    int fret = 0;
    if (!capoShown_) {
        // Without a place, the middle of the first fret's space.
        const double refX = x ? *x : FretboardGeometry::kXOffset + fretWidthForFret(0) / 2;
        // A gesture makes the capo appear faint; capoGestureEnded raises it to full.
        capoOpacity_ = fromGesture ? 0.3 : 1.0;
        fret = geometry_.capoFretAt(refX, std::max(capoPosition_, 0));
        moveCapo(fret);
        if (fromGesture) {
            // The gesture's state; a menu choice has no gesture to finish.
            capoInFlight_ = true;
            capoAppearing_ = true;
        }
        if (fret > 0) {
            showCapo();
        }
    } else {
        // moveCapo(-1) stores 0, hides the capo and writes the setting.
        moveCapo(-1);
        hideCapo();
    }
    if (viewController_) {
        viewController_->moveCapoPositionFromFretboard(fret, this);
        viewController_->updateChordValues();
    }
    changed();
}

void FretboardModel::showCapo() {
    capoShown_ = true;
    capoVisible_ = true;
    notify([](FretboardObserver& o) { o.fretboardCapoShown(true); });
    changed();
}

void FretboardModel::hideCapo() {
    capoShown_ = false;
    capoVisible_ = false;
    notify([](FretboardObserver& o) { o.fretboardCapoShown(false); });
    changed();
}

void FretboardModel::moveCapo(int fret) {
    // A real fret ends any drag, shows the capo, marks the open strings at it and relabels the
    // open buttons. The nut strings then end at the capo's right edge.
    capoPosition_ = fret;
    double edge = FretboardGeometry::kXOffset;
    if (fret > 0) {
        capoDragX_.reset();
        showCapo();
        setStringsOpen();
        updateStringButtonLabels();
        edge = capoRect().right();
    } else {
        capoPosition_ = 0;
        hideCapo();
    }
    if (secondary_) {
        // Each fretboard saves to its own slot, narrowed to 8 bits.
        shared_.settings().setCapoPosition2(static_cast<std::int8_t>(capoPosition_));
    } else {
        shared_.settings().setCapoPosition(static_cast<std::int8_t>(capoPosition_));
    }
    if (viewController_) {
        viewController_->updateAfterCapoMove(this);
    }
    moveNutStringsforCapo(edge);
}

void FretboardModel::moveNutStringsforCapo(double x) {
    nutStringsEdge_ = x;
    changed();
}

void FretboardModel::capoGestureBegan(double x) {
    // A capo placed by a gesture ignores new gestures while it appears and until it has settled.
    if (capoAppearing_ || capoInFlight_) {
        return;
    }
    toggleCapo(x, true);
}

void FretboardModel::capoGestureEnded() {
    // Only ends a gesture that placed a capo. New gestures are accepted kCapoSettleSeconds later,
    // if the model is still alive.
    if (!capoAppearing_) {
        return;
    }
    capoOpacity_ = 1.0;
    capoAppearing_ = false;
    afterOnMain(kCapoSettleSeconds, [this] { capoInFlight_ = false; });
    changed();
}

void FretboardModel::capoDragBegan(double x) {
    capoDragging_ = true;
    // The grab offset keeps the same point of the capo under the finger.
    capoDragOffset_ = x - capoRect().x;
}

void FretboardModel::capoDragMoved(double x) {
    if (!capoDragging_) {
        return;
    }
    capoDragX_ = x - capoDragOffset_;
    changed();
}

void FretboardModel::capoDragEnded() {
    if (!capoDragging_) {
        return;
    }
    capoDragging_ = false;
    // Read before the drag position is dropped: the capo lands by its dragged right edge.
    const double x = capoRect().right();
    capoDragX_.reset();
    const int fret = geometry_.capoFretAt(x, std::max(capoPosition_, 0));
    if (secondary_) {
        // The shared setter is called first; moveCapo then writes the same fret to the settings.
        shared_.setCapoPosition2(fret);
    } else {
        shared_.setCapoPosition(fret);
    }
    moveCapo(fret);
    if (viewController_) {
        viewController_->moveCapoPositionFromFretboard(fret, this);
    }
    changed();
}

} // namespace veltano

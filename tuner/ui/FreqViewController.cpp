/*
 * Runs the tuner panel: it builds the dial, the seven-segment frequency display and the buttons,
 * and while shown it makes a PitchDetector that capture feeds samples into. Each detected
 * frequency goes into the median of recent pitches, then through readPitch with the reference A
 * and the strings of shownModel_, and the result goes onto the meter. shownModel_, recentPitches_,
 * silence_ and the single-shot timer_ carry state between calls. viewWillAppear must run
 * showInstrument before startListening, which dereferences shownModel_. viewWillDisappear sets
 * closing_ so that results still queued are dropped.
 */
#include "tuner/ui/FreqViewController.h"
#include "core/NotificationNames.h"

#include "audio/AudioController.h"
#include "audio/PitchDetector.h"
#include "core/AppQueues.h"
#include "core/EngineRegistry.h"
#include "core/InstrumentCatalog.h"
#include "core/Selection.h"
#include "core/Settings.h"
#include "kit/Popover.h"
#include "kit/SevenSegmentPanel.h"
#include "theory/InstrumentToolsModel.h"
#include "tuner/TunerReading.h"
#include "tuner/ui/InstrumentTunerView.h"
#include "tuner/ui/StringTunerPopover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace veltano {

namespace {
constexpr int kDisplayDigits = 5; // up to 4500.0 Hz

// Both heard and timeLeft take this same steady clock, so only the differences between its values
// matter and wall-clock changes cannot shift them.
TunerSilence::Ms steadyNow() {
    return std::chrono::duration_cast<TunerSilence::Ms>(
        std::chrono::steady_clock::now().time_since_epoch());
}
} // namespace

// Built once on first use and indexed by pitch class 0 to 11; the black keys carry both their
// sharp and flat names.
const QStringList& FreqViewController::noteNames() {
    static const QStringList names = {
        "C",
        QString::fromUtf8("C\u266F/D\u266D"),
        "D",
        QString::fromUtf8("D\u266F/E\u266D"),
        "E",
        "F",
        QString::fromUtf8("F\u266F/G\u266D"),
        "G",
        QString::fromUtf8("G\u266F/A\u266D"),
        "A",
        QString::fromUtf8("A\u266F/B\u266D"),
        "B",
    };
    return names;
}

FreqViewController::FreqViewController(TunerPieces pieces, QWidget* parent)
    : GenericPopoverViewController(tr("Instrument Tuner"), QStringLiteral("Instrument Tuner"),
                                   pieces.help, parent),
      pieces_(std::move(pieces)) {
    setObjectName("freqViewController");
    // The reference given here is only the starting value; viewWillAppear sets it again each time
    // the panel is shown.
    meter_ = new InstrumentTunerView(pieces_.settings.referenceFrequency(), this);
    meter_->setMinimumSize(meter_->sizeHint());
    body()->addWidget(meter_, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    display_ = new SevenSegmentPanel(this);
    display_->setObjectName("frequencyDisplay");
    display_->setFixedSize(128, 38);
    display_->setUpDigits(kDisplayDigits);
    display_->setToolTip(tr("Measured frequency (Hz)"));
    row->addWidget(display_);
    auto* hz = new QLabel(tr("Hz"), this);
    row->addWidget(hz);
    instrumentLabel_ = new QLabel(this);
    instrumentLabel_->setObjectName("instrumentLabel");
    row->addWidget(instrumentLabel_, 1, Qt::AlignCenter);
    tuningButton_ = new QPushButton(tr("String Tuning…"), this);
    tuningButton_->setObjectName("stringTuningButton");
    tuningButton_->setToolTip(tr("Retune the strings of the current instrument"));
    connect(tuningButton_, &QPushButton::clicked, this, &FreqViewController::showStringTuner);
    row->addWidget(tuningButton_);
    detachButton_ = new QPushButton(tr("Open in a Window"), this);
    detachButton_->setObjectName("detachButton");
    detachButton_->setToolTip(tr("Keep the tuner open in a window of its own"));
    // Stays hidden until setDetachable(true).
    detachButton_->hide();
    connect(detachButton_, &QPushButton::clicked, this, &FreqViewController::detachRequested);
    row->addWidget(detachButton_);
    body()->addLayout(row);

    // One shot with the full clearing interval; updatedPitch restarts it on every reading, so it
    // fires only after a second with no readings.
    timer_.setSingleShot(true);
    timer_.setInterval(TunerSilence::kClearAfter);
    connect(&timer_, &QTimer::timeout, this, &FreqViewController::handleTimer);
    connect(meter_, &InstrumentTunerView::cleared, this,
            [this] { pieces_.notifications.post(notify::kClearTuner); });
    // Must come last: it writes to the label, meter and button made above and sets shownModel_.
    showInstrument();
}

// If the panel is still shown, this stops capture, drops the observers and posts kCloseTuner so
// the sound banks come back.
FreqViewController::~FreqViewController() {
    if (appeared_) {
        viewWillDisappear();
    }
}

// Looked up afresh on each call from the current selection, so it can differ from shownModel_ once
// the selection changes.
std::shared_ptr<InstrumentToolsModel> FreqViewController::engine() const {
    return pieces_.engines.engine(pieces_.selection.currentInstrument());
}

// The tuning name is shown only for instruments with strings, and the icon only when the catalog
// knows the name. The tuning button is disabled for instruments without strings.
void FreqViewController::showInstrument() {
    const auto model = engine();
    const std::string name = pieces_.selection.currentInstrument();
    QString text = QString::fromStdString(name);
    if (model->numberOfStrings() > 0) {
        text += QString::fromUtf8("  \u00B7  ") + QString::fromStdString(model->tuningName());
    }
    instrumentLabel_->setText(text);
    if (const auto instrument = pieces_.catalog.find(name)) {
        meter_->setInstrument(QString::fromStdString(instrument->icon));
    }
    shownModel_ = model;
    tuningButton_->setEnabled(model->numberOfStrings() > 0);
}

void FreqViewController::showEvent(QShowEvent* event) {
    GenericPopoverViewController::showEvent(event);
    // appeared_ keeps repeated show and hide events from starting or stopping the tuner twice.
    if (!appeared_) {
        viewWillAppear();
    }
}

void FreqViewController::hideEvent(QHideEvent* event) {
    GenericPopoverViewController::hideEvent(event);
    if (appeared_) {
        viewWillDisappear();
    }
}

void FreqViewController::viewWillAppear() {
    appeared_ = true;
    pieces_.notifications.post(notify::kOpenTuner);
    closing_ = false;
    showInstrument();
    meter_->setReferenceFrequency(pieces_.settings.referenceFrequency());
    startListening();
    // The observers live only while the panel is shown; viewWillDisappear drops both tokens.
    backgroundToken_ = pieces_.notifications.addObserver(
        notify::kEnterBackground, [this](const Notification&) { enterBackground(); });
    foregroundToken_ = pieces_.notifications.addObserver(
        notify::kEnterForeground, [this](const Notification&) { enterForeground(); });
}

// The detector's lowest frequency follows the sounding strings; for a standard guitar at 44100 Hz
// it is 44100 / 1024, about 43.07 Hz. It reports back to this object, using the high and main
// queues.
void FreqViewController::startListening() {
    const double rate = pieces_.capture.sampleRate();
    pitchDetector_ = PitchDetector::create(static_cast<float>(rate),
                                           tunerLowBound(soundingOpenStrings(*shownModel_), rate,
                                                         pieces_.settings.referenceFrequency()),
                                           PitchDetector::kHighBound, this, &pieces_.queues.high(),
                                           &pieces_.queues.main());
    pieces_.capture.setDelegate(this);
    const bool listening = pieces_.capture.startAudioCapture();
    meter_->clearReading();
    // If capture fails to start, the dial shows "No microphone".
    meter_->showNoMicrophone(!listening);
}

bool FreqViewController::onScreen() const {
    return isVisible() && !window()->isMinimized();
}

void FreqViewController::enterBackground() {
    // The tuner's own window stays on screen when the main window is minimised: a player tuning
    // by it must not find it deaf.
    if (onScreen()) {
        return;
    }
    timer_.stop();
    clearState();
    // appeared_ stays true here, so enterForeground can start listening again.
    clearHistory();
}

void FreqViewController::enterForeground() {
    // After clearState the detector is gone, so listening() is false and listening starts again; a
    // tuner that never stopped is left running.
    if (appeared_ && !listening()) {
        startListening();
    }
}

void FreqViewController::viewWillDisappear() {
    appeared_ = false;
    timer_.stop();
    clearState();
    // Set after capture has stopped; from here updatedPitch drops any result that was already on
    // its way.
    closing_ = true;
    clearHistory();
    backgroundToken_.reset();
    foregroundToken_.reset();
    pieces_.notifications.post(notify::kCloseTuner);
}

void FreqViewController::clearState() {
    // Capture is stopped only while it still delivers to this controller.
    if (pieces_.capture.delegate() == this) {
        pieces_.capture.stopAudioCapture();
        pieces_.capture.setDelegate(nullptr);
    }
    if (pitchDetector_) {
        // An analysis still running keeps the detector alive; its result goes nowhere.
        pitchDetector_->setDelegate(nullptr);
        pitchDetector_.reset();
    }
}

void FreqViewController::clearHistory() {
    // The meter's clear emits cleared, which posts kClearTuner.
    recentPitches_.clear();
    silence_.reset();
    meter_->clear();
    // Built again: a decimal point, once lit, stays lit until then.
    display_->setUpDigits(kDisplayDigits);
}

void FreqViewController::handleTimer() {
    // A coarse timer may fire a little early: wait out what the rule says is left.
    const TunerSilence::Ms left = silence_.timeLeft(steadyNow());
    // For example, a timer firing 990 ms after the last reading finds 10 ms left and waits those
    // 10 ms before clearing.
    if (left > TunerSilence::Ms::zero()) {
        timer_.start(left);
        return;
    }
    clearHistory();
    timer_.stop();
}

void FreqViewController::receivedAudioSamples(const std::int16_t* samples, int length) {
    if (pitchDetector_) {
        pitchDetector_->addSamples(samples, length);
    }
}

// The detector is kept, so samples can flow into it again if capture comes back.
void FreqViewController::captureLost() {
    timer_.stop();
    clearHistory();
    meter_->showNoMicrophone(true);
}

void FreqViewController::updatedPitch(float frequency) {
    // Stopped first so that a result arriving while closing leaves no timer running.
    timer_.stop();
    if (closing_) {
        return;
    }
    const TunerSilence::Ms now = steadyNow();
    silence_.heard(now);
    // Straight after heard, timeLeft is the full 1000 ms.
    timer_.start(silence_.timeLeft(now));
    // Takes the median of the last five usable readings; for example 400, 800 and 401 give 401, so
    // an octave slip does not move the dial.
    const double m = recentPitches_.add(frequency);
    const auto reading =
        readPitch(m, pieces_.settings.referenceFrequency(), soundingOpenStrings(*shownModel_));
    // The dial names notes from MIDI 0 up.
    if (!reading || reading->midiNote < 0) {
        // A reading below MIDI 0 still restarted the silence timer, but it leaves the dial as it
        // was.
        return;
    }
    meter_->setValue(static_cast<float>(reading->dialCents()));
    meter_->setNote(noteNames().at(reading->pitchClass));
    meter_->setOctave(reading->octave);
    meter_->setFrequency(static_cast<float>(m));
    meter_->setString(reading->stringNumber);
    display_->setDisplayValue(QString::asprintf("%.1f", m));
}

void FreqViewController::showStringTuner() {
    // A second click on the button closes the open popover; the QPointer turns null once the
    // popover is destroyed.
    if (tunerPopover_) {
        tunerPopover_->cancel();
        return;
    }
    auto* panel = new StringTunerPopover(engine(), pieces_.help, nullptr);
    panel->setDelegate(this);
    tunerPopover_ = Popover::present(panel, tuningButton_);
}

void FreqViewController::setDetachable(bool detachable) {
    detachButton_->setVisible(detachable);
}

void FreqViewController::tuneComplete(FretboardView*, StringTunerPopover*, bool modified) {
    // showInstrument then sets shownModel_ again, so later readings name the strings as they are
    // now tuned.
    pieces_.selection.setAlternateTuning(modified);
    showInstrument();
    // Screens that show the instrument take the new tuning as they take a new instrument.
    pieces_.notifications.post(notify::kInstrumentChanged, pieces_.selection.currentInstrument());
}

} // namespace veltano

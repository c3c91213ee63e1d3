/*
 * Builds a status bar of four permanent labels for audio output, MIDI output, the Fretlight link
 * and the sound bank. Each label shows a translated prefix plus a value. The bare value is also
 * stored in the label's "value" property, so the getters return it without the prefix. The
 * constructor fills in starting values, then observes Bluetooth status notifications and shows
 * their text as the Fretlight status on the main thread.
 */
#include "shell/StatusPanel.h"
#include "core/NotificationNames.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>

namespace veltano {

namespace {
QLabel* makeField(QStatusBar* bar, const QString& tip) {
    auto* label = new QLabel(bar);
    label->setToolTip(tip);
    label->setContentsMargins(8, 0, 8, 0);
    bar->addPermanentWidget(label);
    return label;
}
// Reads the stored property rather than the label text, so the prefix never comes back to callers.
QString valueOf(const QLabel* label) {
    return label->property("value").toString();
}
// For example, setMidiOutput("off") shows "MIDI: off", while midiOutput() returns just "off".
void setField(QLabel* label, const QString& prefix, const QString& value) {
    label->setProperty("value", value);
    label->setText(prefix + value);
}
} // namespace

StatusPanel::StatusPanel(NotificationCenter& center, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    audio_ = makeField(this, tr("Where the sound goes"));
    midi_ = makeField(this, tr("Where played notes are sent as MIDI"));
    fretlight_ = makeField(this, tr("The Fretlight guitar's connection"));
    bank_ = makeField(this, tr("The sound bank the instruments play from"));
    setAudioOutput(tr("starting…"));
    setMidiOutput(tr("off"));
    setFretlightStatus(tr("Not Connected."));
    setSoundBank(tr("none"));
    // The guarded pointer goes stale if the panel is destroyed, so later notifications cannot
    // reach a deleted widget.
    QPointer<StatusPanel> self(this);
    bluetoothToken_ =
        center.addObserver(notify::kBluetoothStatusChanged, [self](const Notification& n) {
            // Notifications whose payload is not a std::string are ignored.
            const auto* text = std::any_cast<std::string>(&n.object);
            if (!text) {
                return;
            }
            const QString status = QString::fromStdString(*text);
            // Status changes may come from the Bluetooth thread: show them on the main thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, status] {
                    // Checked again because the queued call may run after the panel is gone.
                    if (self) {
                        self->setFretlightStatus(status);
                    }
                },
                Qt::AutoConnection);
        });
}

void StatusPanel::setAudioOutput(const QString& text) {
    setField(audio_, tr("Audio: "), text);
}
void StatusPanel::setMidiOutput(const QString& text) {
    setField(midi_, tr("MIDI: "), text);
}
void StatusPanel::setFretlightStatus(const QString& text) {
    setField(fretlight_, tr("Fretlight: "), text);
}
void StatusPanel::setSoundBank(const QString& text) {
    setField(bank_, tr("Sounds: "), text);
}
QString StatusPanel::audioOutput() const {
    return valueOf(audio_);
}
QString StatusPanel::midiOutput() const {
    return valueOf(midi_);
}
QString StatusPanel::fretlightStatus() const {
    return valueOf(fretlight_);
}
QString StatusPanel::soundBank() const {
    return valueOf(bank_);
}

} // namespace veltano

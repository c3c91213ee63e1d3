#pragma once
// The status bar: what a player must know without asking — audio output, MIDI output, the
// Fretlight link and the sound bank in use.

#include "platform/NotificationCenter.h"

#include <QStatusBar>

class QLabel;

namespace veltano {

class StatusPanel : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusPanel(NotificationCenter& center, QWidget* parent = nullptr);

    void setAudioOutput(const QString& text);
    void setMidiOutput(const QString& text);
    void setFretlightStatus(const QString& text);
    void setSoundBank(const QString& text);

    QString audioOutput() const;
    QString midiOutput() const;
    QString fretlightStatus() const;
    QString soundBank() const;

private:
    QLabel* audio_;
    QLabel* midi_;
    QLabel* fretlight_;
    QLabel* bank_;
    NotificationCenter::Token bluetoothToken_;
};

} // namespace veltano

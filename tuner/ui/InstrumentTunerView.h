#pragma once
// The tuner's dial: the nearest note in large type with its octave, a needle over a ±50 cent
// scale, two lights (red: tune down or up, both green: in tune), the measured and the reference
// frequency, the string of the instrument the note belongs to and the instrument's picture.

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <limits>
#include <optional>

class QLabel;

namespace veltano {

class InstrumentTunerView : public QWidget {
    Q_OBJECT
public:
    explicit InstrumentTunerView(double referenceFrequency, QWidget* parent = nullptr);

    /// Cents shown by the needle and the lights; below −99 (or not a number) hides both. A value
    /// equal to the one shown changes nothing; the dial starts (and clears) with no value, so
    /// that the first reading always shows.
    void setValue(float cents);
    float value() const { return value_; }
    void setNote(const QString& name);
    QString note() const;
    /// "Octave N" (scientific: A 440 Hz is in octave 4), nothing for none.
    void setOctave(std::optional<int> octave);
    std::optional<int> octave() const { return octave_; }
    void setFrequency(float hz);
    float frequency() const { return frequency_; }
    /// The string label: the string number (1 = the highest string) that sounds the note shown,
    /// none for a note no open string sounds.
    void setString(std::optional<int> number);
    void setReferenceFrequency(double hz);
    /// The instrument's picture, by icon name.
    void setInstrument(const QString& iconName);
    /// Says in the display that no microphone could be opened.
    void showNoMicrophone(bool missing);
    bool noMicrophoneShown() const { return noMicrophone_; }
    /// Shows no reading: no value, no lights, no octave, frequency or string; the note stays.
    void clearReading();
    /// No reading and no note, and says so (cleared()).
    void clear();

    // What is shown, for tests and the accessibility text.
    bool needleVisible() const { return needleVisible_; }
    /// Degrees from straight up, positive clockwise.
    double needleAngle() const { return needleAngle_; }
    QString upLed() const { return upLed_; }     // "upLedOff", "upLedGreen", "upLedRed", "" hidden
    QString downLed() const { return downLed_; } // "downLedOff", "downLedGreen", "downLedRed"
    QString octaveText() const;
    QString stringText() const;
    QString frequencyText() const;
    QString referenceText() const;

    QSize sizeHint() const override { return {420, 250}; }
    QSize minimumSizeHint() const override { return {320, 220}; }

Q_SIGNALS:
    /// The display was cleared (no pitch for a while, or the tuner closed).
    void cleared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* makeLabel(int pointSize, const QString& name);
    void layoutLabels();
    void paintLed(QPainter& p, const QRectF& box, const QString& state, bool up) const;
    void paintNeedle(QPainter& p) const;

    QColor colour_;
    float value_ = std::numeric_limits<float>::quiet_NaN();
    std::optional<int> octave_;
    float frequency_ = 0;
    bool needleVisible_ = true;
    double needleAngle_ = -45;
    QString upLed_, downLed_;
    bool noMicrophone_ = false;
    QPixmap instrumentPicture_;
    QLabel *noteLabel_, *octaveLabel_, *stringLabel_, *freqLabel_, *refLabel_, *minusLabel_,
        *plusLabel_;
};

} // namespace veltano

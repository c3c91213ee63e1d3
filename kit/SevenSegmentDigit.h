#pragma once
// One digit of an LED-style display: seven bars, a decimal point and a colon, drawn as vectors
// on a 39-unit grid so that it stays sharp at any size and scale factor.

#include <QColor>
#include <QString>
#include <QWidget>

namespace veltano {

class SevenSegmentDigit : public QWidget {
    Q_OBJECT
public:
    explicit SevenSegmentDigit(QWidget* parent = nullptr);

    /// The segments a character lights, as letters "a" (top) to "g" (middle); empty for a
    /// character the display cannot show.
    static QString litSegments(QChar c);

    QChar character() const { return character_; }
    void setCharacter(QChar c);
    bool dotIsOn() const { return dotIsOn_; }
    void setDotIsOn(bool on);
    bool colonIsOn() const { return colonIsOn_; }
    void setColonIsOn(bool on);
    qreal alpha() const { return alpha_; }
    /// 1.0 is full brightness; a dimmed display draws its lit segments at 0.5.
    void setAlpha(qreal alpha);

    QColor fillColour() const { return fill_; }
    void setFillColour(const QColor& c);
    QColor strokeColour() const { return stroke_; }
    void setStrokeColour(const QColor& c);
    QColor shadowColour() const { return shadow_; }
    void setShadowColour(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar character_ = QLatin1Char(' ');
    bool dotIsOn_ = false;
    bool colonIsOn_ = false;
    qreal alpha_ = 1.0;
    QColor fill_, stroke_, shadow_;
};

} // namespace veltano

#pragma once
// A short text (digits, a few letters, a minus sign, decimal points and colons) on a row of
// drawn seven-segment digits, right-aligned like an LED display. A click on the panel is
// reported, for displays that reset their value when clicked.

#include "kit/SevenSegmentDigit.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace veltano {

class SevenSegmentPanel : public QWidget {
    Q_OBJECT
public:
    explicit SevenSegmentPanel(QWidget* parent = nullptr);

    /// The display's colours: blue for a value in use, red for one switched off.
    struct Colours {
        QColor fill, stroke, shadow;
    };
    static Colours blue();
    static Colours red();

    /// Builds `count` blank digits, `inset` pixels in from the panel's edges.
    void setUpDigits(int count, qreal inset = 2);
    bool initialised() const { return initialised_; }
    int displaySegments() const { return static_cast<int>(digits_.size()); }
    const QList<SevenSegmentDigit*>& digits() const { return digits_; }

    /// Shows the text right-aligned; ignored before the digits exist.
    void setDisplayValue(const QString& text);
    /// The text last shown.
    const QString& displayValue() const { return text_; }
    /// The characters the digits show now, left to right (" " for a blank digit).
    QString shownCharacters() const;

    /// Lights the point or the colon of a digit; an index past the digits is ignored.
    void setDotForDigit(int index);
    void setColonForDigit(int index);

    void setDisplayColours(const Colours& colours);
    void setDisplayColours(const QColor& fill, const QColor& shadow, const QColor& stroke);
    void setFillColour(const QColor& c);
    void setStrokeColour(const QColor& c);
    void setShadowColour(const QColor& c);
    QColor fillColour() const { return fill_; }
    QColor strokeColour() const { return stroke_; }
    QColor shadowColour() const { return shadow_; }
    /// Dims every digit to half brightness, or back to full.
    void dimDisplay(bool dim);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutDigits();

    QList<SevenSegmentDigit*> digits_;
    bool initialised_ = false;
    qreal inset_ = 2;
    QString text_;
    QColor fill_, stroke_, shadow_;
    bool pressed_ = false;
};

} // namespace veltano

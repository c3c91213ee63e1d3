#pragma once
// A rotary knob for an amount from 0 to 1 (reverb, distortion) with its caption and value shown
// beside it. Turned by dragging round the knob, the mouse wheel, or the arrow, Page and Home/End
// keys.

#include <QAbstractSlider>
#include <QString>

namespace veltano {

class ValueDial : public QAbstractSlider {
    Q_OBJECT
public:
    explicit ValueDial(QString caption, QWidget* parent = nullptr);

    /// The amount, 0 to 1.
    double amount() const { return value() / static_cast<double>(kSteps); }
    /// Sets the amount without a report; outside 0 to 1 (or not a number) is brought inside.
    void setAmount(double amount);
    const QString& caption() const { return caption_; }
    /// What the value reads beside the knob ("35 %").
    QString valueText() const;
    /// The knob's circle within the widget.
    QRectF knobRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kSteps = 100;

Q_SIGNALS:
    /// The user turned the knob.
    void amountChanged(double amount);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// The value under a point, by its angle round the knob's centre.
    int valueAt(const QPointF& point) const;

    QString caption_;
    bool dragging_ = false;
};

} // namespace veltano

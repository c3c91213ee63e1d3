#pragma once
// The blue light that sweeps from one side to the other once per quarter note.

#include <QVariantAnimation>
#include <QWidget>

namespace veltano {

class BeatSweepView : public QWidget {
    Q_OBJECT
public:
    explicit BeatSweepView(QWidget* parent = nullptr);

    /// Sweeps to the far side over `seconds` (to the left end when `reverse`).
    void animateProgress(double seconds, bool reverse);
    /// Back to the left end at once.
    void reset();
    /// 0 at the left end, 1 at the right.
    double position() const { return position_; }

    QSize sizeHint() const override { return {450, 18}; }

Q_SIGNALS:
    void sweepFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation animation_;
    double position_ = 0;
};

} // namespace veltano

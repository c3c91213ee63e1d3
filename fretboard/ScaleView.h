#pragma once
// A scale position's picture with the fret number of its lowest fret; the rows of the scale list.

#include "fretboard/ScaleDiagram.h"

#include <QPixmap>
#include <QTransform>
#include <QWidget>

namespace veltano {

class ScaleView : public QWidget {
    Q_OBJECT
public:
    ScaleView(VeltanoSharedData& shared, const QRect& frame, const Scale& scale,
              const QTransform& transform, QWidget* parent = nullptr);

    ScaleDiagram* diagram();
    void applyTransform(const QTransform& transform);
    const Scale& scale() const { return scale_; }
    int firstFret() const { return firstFret_; }
    int lastFret() const { return lastFret_; }
    /// The picture at `scale` times its size, for a list row.
    QPixmap pixmap(double scale = 1.0, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLabel(QPainter& p) const;

    VeltanoSharedData& shared_;
    Scale scale_;
    int labelWidth_ = 30, numberLabelWidth_ = 20;
    int firstFret_ = 99, lastFret_ = 0;
    QTransform viewOrientation_;
    ScaleDiagram* diagram_ = nullptr;
};

} // namespace veltano

#pragma once
// The twelve note names around a circle with tick marks: a passive dial.

#include <QStringList>
#include <QWidget>

namespace veltano {

class NotesCircle : public QWidget {
    Q_OBJECT
public:
    explicit NotesCircle(QWidget* parent = nullptr);

    const QStringList& noteNames() const { return noteNames_; }
    /// Where label k is centred and how far it is turned (degrees; C at the top, clockwise).
    QPointF labelCentre(int k) const;
    double labelAngle(int k) const;
    /// A picture of the dial.
    QPixmap imageView(qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paint(QPainter& p) const;
    QStringList noteNames_;
};

} // namespace veltano

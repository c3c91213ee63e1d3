#pragma once
// The interactive neck (or piano keyboard) inside the owning screen's scroll area. It holds its
// model, repaints whenever the model changes, and turns mouse, touch-screen and touchpad input
// into the model's touches: pressing and sliding across note buttons, dragging across strings,
// swiping to strum, long press and pinch to place the capo, dragging the capo, and a right-click
// menu for the capo.

#include "fretboard/FretboardModel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStaticText>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace veltano {

class FretboardView : public QWidget, private FretboardObserver, private FretboardViewport {
    Q_OBJECT
public:
    /// Shows a fretboard of the instrument, made here and held for the view's life.
    FretboardView(VeltanoSharedData& shared, const std::string& instrument,
                  QWidget* parent = nullptr);
    ~FretboardView() override;

    /// What the view shows: every marking, mode and capo operation goes here.
    FretboardModel& model() const { return *model_; }

    /// A screen comes to the front: it receives the reports and shows the view in its scroll
    /// area (taken from the scroll area that showed it before).
    void setViewControllerAndScrolView(FretboardController* controller, QScrollArea* scroll);
    QScrollArea* scrollView() const { return scroll_; }

    /// Drawing units to widget pixels: the orientation (about the view's centre), then the scale.
    QTransform unitsToWidget() const;
    QPointF widgetToUnits(const QPointF& p) const;
    /// Orientation alone, in drawing units.
    QTransform orientation() const;
    /// Where a part drawn upright (a button, a dot, the capo) sits in widget pixels.
    QRectF uprightRect(const UnitRect& r) const;

    /// What lies under a point in drawing units.
    StringButton* buttonAt(const QPointF& units);
    int stringAt(const QPointF& units) const;
    PianoKey* keyAt(const QPointF& units);
    bool capoAt(const QPointF& units) const;

    /// The right-click menu while it is open.
    QMenu* contextMenu() const { return contextMenu_; }

    /// Memory of the view's own picture caches (tiles of the still parts, button discs), bytes.
    qsizetype cachedPictureBytes() const;

    /// Paints a region of the view (widget pixels) into an image at the given density.
    QImage renderUnits(const QRectF& widgetRect, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the model tells the view.
    void fretboardChanged() override;
    void fretboardGeometryChanged() override;
    void fretboardScrolled() override;
    void fretboardStringStrummed(int string) override;
    void fretboardButtonFlashed() override;
    /// Takes the model's size and grows its wood.
    void fitToModel();
    // What the model asks of it.
    double visibleWidth() const override;
    bool isShown() const override;

    struct Title {
        QFont font;
        QStaticText text;
        double scale = 0;
    };
    void paintNeck(QPainter& p, const QRectF& exposed);
    /// The parts that never move, cached in tiles of the view at the screen's density.
    void paintStaticTiles(QPainter& p, const QRectF& exposed);
    void paintStatic(QPainter& p, const QRectF& exposed, qreal devicePixelRatio);
    QString staticLayerKey(qreal devicePixelRatio) const;
    const QPixmap& buttonSprite(const QColor& fill, bool coloured, qreal devicePixelRatio);
    const Title& titleText(const QString& text, double width);
    void paintKeyboard(QPainter& p, const QRectF& exposed);
    void prepareWood();
    void paintButton(QPainter& p, const StringButton& b, const QRectF& r, double now);
    void paintBarre(QPainter& p, const BarreLabel& label, const QFont& font);
    QColor fillColour(const ButtonFill& fill) const;
    QColor namedColour(const std::string& name, const QColor& fallback) const;
    void pointerPressed(const QPointF& pos, qint64 time);
    void pointerMoved(const QPointF& pos);
    void pointerReleased(const QPointF& pos, qint64 time, bool cancelled);
    void startAnimation();
    void animationTick();
    double clockNow() const;

    std::unique_ptr<FretboardModel> model_;
    QPointer<QScrollArea> scroll_;
    QPointer<QMenu> contextMenu_;
    QTimer longPress_;
    QTimer animation_;
    QElapsedTimer clock_;
    std::array<double, FretboardGeometry::kMaxStrings> strumStarted_{}; // s on clock_; <0 none

    // The pointer now down.
    bool pointerDown_ = false;
    QPointF pressAt_;      // widget pixels
    qint64 pressTime_ = 0; // ms
    bool longPressFired_ = false;
    bool draggingCapo_ = false;
    PianoKey* pressedKey_ = nullptr;
    // Two fingers: a pinch places the capo.
    bool pinching_ = false;
    bool pinchStarted_ = false;
    double pinchStartDistance_ = 0;
    bool nativeGesture_ = false;

    // Painting caches: the still layer in tiles, the button discs, the titles laid out.
    static constexpr int kTileWidth = 512; // px
    static constexpr int kMaxTiles = 8;    // about two screens wide
    QString tilesKey_;
    QHash<int, QImage> tiles_;
    QHash<QString, QPixmap> sprites_;
    QHash<QString, Title> titles_;
};

} // namespace veltano

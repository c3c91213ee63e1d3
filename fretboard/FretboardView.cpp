/*
 * Draws a FretboardModel as a Qt widget and turns mouse, touch and touchpad input into calls on
 * that model. The view owns its model, observes it, and resizes, scrolls or repaints when told.
 * All drawing goes through unitsToWidget, which applies the model's orientation (none for the
 * keyboard) and then its view scale. The neck's unchanging parts are rendered into cached column
 * tiles keyed by what they depend on, and strings, capo, buttons and barres are painted over them
 * on every paint, with button discs and titles cached as well. Input goes through pointerPressed,
 * pointerMoved and pointerReleased, which find the piano key, capo, button or string under the
 * point; long presses and two-finger or touchpad pinches start the model's capo gesture.
 */
#include "fretboard/FretboardView.h"

#include "fretboard/FretboardArt.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStaticText>
#include <QThreadPool>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace veltano {

namespace {

// In units. It serves both the hit test in buttonAt and, times the scale, the drawn discs.
constexpr double kButtonRadius = FretboardGeometry::kButtonSize / 2;
constexpr int kLongPressMs = static_cast<int>(FretboardModel::kLongPressSeconds * 1000);
constexpr double kSlop = 10;             // px a press may wander and still be a long press
constexpr double kSwipeDistance = 70;    // px of vertical travel that make a swipe
constexpr qint64 kSwipeMaxMs = 700;      // ms: slower than this is a drag, not a swipe
constexpr double kPinchThreshold = 0.15; // relative change of the fingers' distance
constexpr double kFlashSeconds = 0.25;   // s a flashed button glows

// The pixel size is rounded and kept at 1 or more.
QFont unitFont(const char* family, double pixelSize, int weight, bool condensed = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    if (condensed) {
        f.setStretch(QFont::Condensed);
    }
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

/// A font no larger than `size` px in which the text fits the width.
QFont fittedFont(const QFont& base, const QString& text, double width) {
    QFont f = base;
    // Steps down one pixel at a time and stops at the first size that fits. If nothing down to 7
    // px fits, 7 px is returned; a base of 6 px or less is returned unchanged.
    for (int px = f.pixelSize(); px > 6; --px) {
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width) {
            break;
        }
    }
    return f;
}

/// A font no larger than the base in which the text's ink fits a circle of the diameter.
QFont fittedInCircle(const QFont& base, const QString& text, double diameter) {
    QFont f = base;
    for (int px = f.pixelSize(); px > 4; --px) {
        f.setPixelSize(px);
        const QRectF ink = QFontMetricsF(f).tightBoundingRect(text);
        // The ink box's diagonal must stay within 94% of the diameter: a 40 px dot allows a
        // diagonal of up to 37.6 px. The floor here is 5 px.
        if (std::hypot(ink.width(), ink.height()) <= diameter * 0.94) {
            break;
        }
    }
    return f;
}

QRectF toQ(const UnitRect& r) {
    return {r.x, r.y, r.width, r.height};
}

void drawShadowedText(QPainter& p, const QRectF& r, const QString& text, const QColor& colour,
                      const QColor& shadow, double offset) {
    // The shadow is drawn first, offset down and right, so the text covers it.
    p.setPen(shadow);
    p.drawText(r.translated(offset, offset), Qt::AlignCenter, text);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

FretboardView::FretboardView(VeltanoSharedData& shared, const std::string& instrument,
                             QWidget* parent)
    : QWidget(parent), model_(std::make_unique<FretboardModel>(shared, instrument)) {
    // From here on, the model's changes reach this view through the observer calls.
    model_->addObserver(this);
    model_->setViewport(this);
    // −1 marks a string that is not vibrating.
    strumStarted_.fill(-1);
    // clock_ times strum animations; button flashes use the main queue's clock instead.
    clock_.start();
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Every paint fills its whole exposed rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The pointer may have been lifted, or the keyboard shown, after the timer started.
        if (!pointerDown_ || model_->pianoMode()) {
            return;
        }
        longPressFired_ = true;
        // The gesture starts at the x where the press began, not where the pointer is now.
        model_->capoGestureBegan(widgetToUnits(pressAt_).x());
    });
    animation_.setInterval(16); // ms: one frame
    connect(&animation_, &QTimer::timeout, this, [this] { animationTick(); });
    fitToModel();
}

// A scroll area that still shows the view forgets it by itself (it keeps a guarded pointer).
FretboardView::~FretboardView() {
    // Detaching first stops the model from calling back into this view while the model is
    // destroyed with it.
    model_->removeObserver(this);
    model_->setViewport(nullptr);
}

void FretboardView::setViewControllerAndScrolView(FretboardController* controller,
                                                  QScrollArea* scroll) {
    model_->setViewController(controller);
    // The old scroll area gives the view up only if it still holds it, so another view it shows is
    // left alone.
    if (scroll_ && scroll_ != scroll && scroll_->widget() == this) {
        scroll_->takeWidget();
    }
    scroll_ = scroll;
    if (scroll) {
        // The view sets its own fixed size in fitToModel, so the scroll area must not resize it.
        scroll->setWidgetResizable(false);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (scroll->widget() != this) {
            scroll->setWidget(this);
        }
    }
    // setup runs after the controller and scroll area are set, because visibleWidth reads scroll_.
    model_->setup();
}

// ---- Coordinates ----

QTransform FretboardView::orientation() const {
    if (model_->pianoMode()) {
        return {};
    }
    const AffineTransform m =
        VeltanoSharedData::getOrientationTransform(1.0, model_->leftHanded(), model_->flipped());
    const QTransform t(m.a, m.b, m.c, m.d, m.tx, m.ty);
    const double cx = model_->contentWidth() / 2;
    const double cy = model_->fretGeometry().boardHeight() / 2;
    // Moving the board's centre to the origin, transforming, and moving it back makes the
    // orientation act about the centre instead of the top-left corner.
    return QTransform::fromTranslate(-cx, -cy) * t * QTransform::fromTranslate(cx, cy);
}

QTransform FretboardView::unitsToWidget() const {
    // QTransform applies the left factor first, so points are oriented in units and then scaled to
    // pixels.
    return orientation() * QTransform::fromScale(model_->viewScale(), model_->viewScale());
}

QPointF FretboardView::widgetToUnits(const QPointF& p) const {
    return unitsToWidget().inverted().map(p);
}

// Only the centre is mapped; width and height keep their unrotated size, so the rectangle stays
// upright whatever the orientation, which keeps discs and texts readable.
QRectF FretboardView::uprightRect(const UnitRect& r) const {
    const QPointF c = unitsToWidget().map(QPointF(r.centreX(), r.centreY()));
    const double s = model_->viewScale();
    return {c.x() - r.width * s / 2, c.y() - r.height * s / 2, r.width * s, r.height * s};
}

// Circle hit test in units over frets 0 to supportedFrets, string by string. It returns the first
// visible button whose disc contains the point.
StringButton* FretboardView::buttonAt(const QPointF& u) {
    if (model_->pianoMode()) {
        return nullptr;
    }
    for (int s = 0; s < model_->numberOfStrings(); ++s) {
        for (int f = 0; f <= model_->supportedFrets(); ++f) {
            StringButton* b = model_->stringButton(s, f);
            if (!b || b->isHidden()) {
                continue;
            }
            const UnitRect r = model_->fretGeometry().buttonRect(s, f);
            const double dx = u.x() - r.centreX();
            const double dy = u.y() - r.centreY();
            if (dx * dx + dy * dy <= kButtonRadius * kButtonRadius) {
                return b;
            }
        }
    }
    return nullptr;
}

int FretboardView::stringAt(const QPointF& u) const {
    if (model_->pianoMode()) {
        return -1;
    }
    // Only the strings this instrument has can be touched.
    for (int s = 0; s < model_->numberOfStrings(); ++s) {
        if (model_->fretGeometry()
                .stringRect(s, FretboardArt::kStringImageHeight)
                .contains(u.x(), u.y())) {
            return s;
        }
    }
    return -1;
}

PianoKey* FretboardView::keyAt(const QPointF& u) {
    if (!model_->pianoMode()) {
        return nullptr;
    }
    PianoKey* white = nullptr;
    for (const PianoKey& key : model_->pianoKeys()) {
        if (key.frame().contains(u.x(), u.y())) {
            // pianoKeys() yields const keys, so the mutable key is fetched again by its note
            // number.
            PianoKey* k = model_->pianoKey(key.noteNumber());
            if (key.black()) {
                return k; // black keys lie on top
            }
            // A white key is only remembered, so a black key found later in the list still wins.
            white = k;
        }
    }
    return white;
}

bool FretboardView::capoAt(const QPointF& u) const {
    // The capo can be hit only while it is shown on the neck.
    return model_->capoShown() && !model_->pianoMode() && model_->capoRect().contains(u.x(), u.y());
}

// ---- What the model tells ----

void FretboardView::fretboardChanged() {
    update();
}

void FretboardView::fretboardGeometryChanged() {
    fitToModel();
}

void FretboardView::fitToModel() {
    const double s = model_->viewScale();
    // Unit size times scale, rounded up: a content width of 1234.5 at scale 2 gives 2469 px.
    setFixedSize(static_cast<int>(std::ceil(model_->contentWidth() * s)),
                 static_cast<int>(std::ceil(model_->fretGeometry().boardHeight() * s)));
    prepareWood();
    update();
}

void FretboardView::prepareWood() {
    if (model_->pianoMode()) {
        return;
    }
    // Growing the grain takes a good part of a second at 2×: do it off the main thread before
    // the neck is first painted (the pictures are shared and made once).
    const std::string wood = model_->material().name;
    // Zero or negative piece counts, including the −1 paintStatic uses for one shared piece,
    // prepare a single picture.
    const int pieces = model_->material().fretPieces > 0 ? model_->material().fretPieces : 1;
    const double w = model_->fretGeometry().fretElementWidth();
    const double h = model_->fretGeometry().fretElementHeight();
    const double ppu = model_->viewScale() * devicePixelRatioF();
    // The values are captured by copy, so the pool job reads nothing from the view or model.
    QThreadPool::globalInstance()->start([wood, pieces, w, h, ppu] {
        for (int i = 0; i < pieces; ++i) {
            FretboardArt::wood(wood, i, w, h, ppu);
        }
    });
}

// The scroll area's viewport is preferred, then the parent, then the view itself, each converted
// to units.
double FretboardView::visibleWidth() const {
    const double s = model_->viewScale();
    if (scroll_) {
        return scroll_->viewport()->width() / s;
    }
    if (parentWidget()) {
        return parentWidget()->width() / s;
    }
    return width() / s;
}

bool FretboardView::isShown() const {
    return isVisible();
}

void FretboardView::fretboardScrolled() {
    if (!scroll_) {
        return;
    }
    // The model's offset in units becomes pixels at the view scale, rounded.
    scroll_->horizontalScrollBar()->setValue(
        static_cast<int>(std::lround(model_->contentOffsetOriginX() * model_->viewScale())));
    // The scroll range follows a resize only once the scroll area has laid out again; then the
    // latest offset applies, not the one of this call.
    QPointer<QScrollArea> scroll = scroll_;
    QTimer::singleShot(0, this, [this, scroll] {
        if (scroll && scroll == scroll_) {
            scroll->horizontalScrollBar()->setValue(static_cast<int>(
                std::lround(model_->contentOffsetOriginX() * model_->viewScale())));
        }
    });
}

// ---- Feedback and animation ----

double FretboardView::clockNow() const {
    // Seconds since the view was constructed.
    return static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
}

void FretboardView::fretboardStringStrummed(int string) {
    // Strings outside the strum array's range are ignored.
    if (string >= 0 && string < FretboardGeometry::kMaxStrings) {
        // Any running vibration starts over.
        strumStarted_[static_cast<std::size_t>(string)] = clockNow();
        startAnimation();
    }
}

void FretboardView::fretboardButtonFlashed() {
    startAnimation();
}

void FretboardView::startAnimation() {
    // A running timer keeps its phase instead of being restarted.
    if (!animation_.isActive()) {
        animation_.start();
    }
    update();
}

void FretboardView::animationTick() {
    const double now = clockNow();
    bool running = false;
    for (double& started : strumStarted_) {
        // Strums older than kStrumSeconds are marked finished.
        if (started >= 0 && now - started > FretboardModel::kStrumSeconds) {
            started = -1;
        }
        running = running || started >= 0;
    }
    // Flashes are stamped on the main queue's clock, so they are compared against it and not
    // against clock_.
    const double media = model_->shared().queueMain().clock().now();
    for (int s = 0; s < model_->numberOfStrings() && !running; ++s) {
        for (int f = 0; f <= model_->supportedFrets(); ++f) {
            const StringButton* b = model_->stringButton(s, f);
            if (b && b->flashedAt() >= 0 && media - b->flashedAt() < kFlashSeconds) {
                running = true;
                break;
            }
        }
    }
    // Once nothing moves the timer stops; the update below still paints the resting frame.
    if (!running) {
        animation_.stop();
    }
    update();
}

// ---- Painting ----

QColor FretboardView::namedColour(const std::string& name, const QColor& fallback) const {
    // An entry is red, green, blue and an optional alpha, so [255, 0, 0, 0.5] is half-transparent
    // red. Fewer than three values gives the fallback.
    const Value& c = model_->shared().bundleTable("NamedColours")[name];
    if (c.size() < 3) {
        return fallback;
    }
    QColor colour(static_cast<int>(c.at(0).toInt()), static_cast<int>(c.at(1).toInt()),
                  static_cast<int>(c.at(2).toInt()));
    colour.setAlphaF(static_cast<float>(c.size() > 3 ? c.at(3).toDouble(1.0) : 1.0));
    return colour;
}

QColor FretboardView::fillColour(const ButtonFill& fill) const {
    switch (fill.kind) {
    case ButtonFill::Kind::None:
        return Qt::transparent;
    case ButtonFill::Kind::Plain:
        // Light buttons on dark wood, dark buttons on light wood.
        return model_->material().tone == model_->shared().tr("DARK") ? QColor(255, 255, 255, 77)
                                                                      : QColor(0, 0, 0, 51);
    case ButtonFill::Kind::Selected:
        return namedColour("selectedFretboardButtonColour", QColor(60, 132, 249, 153));
    case ButtonFill::Kind::Root:
        return namedColour("rootNoteButtonBackground", QColor(255, 60, 61, 153));
    case ButtonFill::Kind::Alternate:
        return namedColour("alternateNoteButtonBackground", QColor(24, 193, 36, 230));
    case ButtonFill::Kind::Named:
        return namedColour(fill.name, QColor(60, 132, 249, 200));
    }
    // Reached only for a kind the switch does not list.
    return Qt::transparent;
}

void FretboardView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing is clipped to the exposed area, which both paint paths also use to skip unseen
    // parts.
    p.setClipRect(event->rect());
    if (model_->pianoMode()) {
        paintKeyboard(p, event->rect());
    } else {
        paintNeck(p, event->rect());
    }
}

qsizetype FretboardView::cachedPictureBytes() const {
    qsizetype bytes = 0;
    for (const QImage& tile : tiles_) {
        bytes += tile.sizeInBytes();
    }
    for (const QPixmap& sprite : sprites_) {
        // Pixmaps are estimated at four bytes per pixel.
        bytes += static_cast<qsizetype>(sprite.width()) * sprite.height() * 4;
    }
    return bytes;
}

QImage FretboardView::renderUnits(const QRectF& widgetRect, qreal dpr) {
    // Renders any widget-coordinate rectangle offscreen at the given density, on black. The
    // translation puts the rectangle's top-left at the image origin.
    QImage img((widgetRect.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-widgetRect.topLeft());
    p.setClipRect(widgetRect);
    if (model_->pianoMode()) {
        paintKeyboard(p, widgetRect);
    } else {
        paintNeck(p, widgetRect);
    }
    return img;
}

QString FretboardView::staticLayerKey(qreal dpr) const {
    // Tiles are reused while this string stays the same, so a paintStatic input left out of it
    // does not invalidate them. The first arg call fills %1 and %2.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(QString::fromStdString(model_->instrument()),
             QString::fromStdString(model_->material().name))
        .arg(model_->leftHanded())
        .arg(model_->flipped())
        .arg(model_->viewScale())
        .arg(dpr)
        .arg(model_->shared().settings().showFretNumbering());
}

// exposed is in widget coordinates; the visible lambda maps unit rectangles into them before
// testing.
void FretboardView::paintStatic(QPainter& p, const QRectF& exposed, qreal dpr) {
    // What stays put: the stage, headstock, wood, body, wires, nut, inlays and fret numbers.
    const FretboardGeometry& g = model_->fretGeometry();
    const QTransform toWidget = unitsToWidget();
    const double s = model_->viewScale();
    const double ppu = s * dpr;
    const int n = model_->numberOfStrings();
    const int frets = model_->supportedFrets();
    const double boardEnd = g.boardEnd();
    const double top = g.yoffset();
    const double bottom = top + g.fretElementHeight();
    auto visible = [&](const QRectF& unitRect) {
        return toWidget.mapRect(unitRect).intersects(exposed);
    };
    // The dark stage fills everything, so the opaque tiles have no undefined pixels.
    p.fillRect(exposed, QColor(18, 18, 21));
    p.save();
    p.setTransform(toWidget, true);
    const QRectF nut = toQ(g.nutRect(FretboardArt::kNutImageWidth / 2));
    // The headstock spans from x = 0 to the nut's left edge, at the nut's height.
    FretboardArt::paintHeadstock(p, QRectF(0, nut.top(), nut.left(), nut.height()),
                                 model_->material().name);
    for (int k = 0; k <= frets; ++k) {
        const QRectF piece = toQ(g.fretPieceRect(k));
        if (!visible(piece)) {
            continue;
        }
        int index = k;
        // −1 uses piece 0 for every fret, a positive count cycles (with 3 pieces, fret 4 uses
        // piece 1), and 0 gives each fret its own index.
        if (model_->material().fretPieces == -1) {
            index = 0;
        } else if (model_->material().fretPieces > 0) {
            index = k % model_->material().fretPieces;
        }
        FretboardArt::paintWoodPiece(p, piece, model_->material().name, index, g.fretElementWidth(),
                                     ppu);
        FretboardArt::paintBoardShading(p, piece);
    }
    // The body, its strings and the shadow are drawn only when the region past the board's end is
    // exposed.
    if (visible(QRectF(boardEnd, 0, model_->contentWidth() - boardEnd, g.boardHeight()))) {
        QList<double> ys;
        QList<FretboardArt::StringLook> looks;
        const auto model = model_->instrumentModel();
        const std::string base = model_->shared().instrument(model_->instrument()).stringBaseName;
        for (int i = 0; i < n; ++i) {
            ys.append(g.stringCentreY(i));
            looks.append(FretboardArt::stringLook(base, model->actualStringReferenceNote(i)));
        }
        FretboardArt::paintBody(p, FretboardArt::bodyFor(model_->instrument()), boardEnd,
                                model_->contentWidth(), g.boardHeight(), ys, looks, top, bottom);
        // The end of the board casts a shadow on the body.
        QLinearGradient shade(boardEnd, 0, boardEnd + 14, 0);
        shade.setColorAt(0, QColor(0, 0, 0, 130));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(boardEnd, top, 14, bottom - top + 6), shade);
    }
    const bool brass =
        model_->shared().instrument(model_->instrument()).fretImageName.find("Brass") !=
        std::string::npos;
    for (int k = 1; k <= frets; ++k) {
        const QRectF wire = toQ(g.fretWireRect(k));
        // Wires at or past the board's end are skipped; the widened test also covers the shadow to
        // the wire's left.
        if (wire.left() >= boardEnd || !visible(wire.adjusted(-10, 0, 2, 0))) {
            continue;
        }
        FretboardArt::paintFretShadow(p, toQ(g.fretShadowRect(k, FretboardArt::kFretShadowWidth)));
        FretboardArt::paintFretWire(p, wire, brass);
    }
    if (visible(nut)) {
        QList<double> nutYs;
        for (int i = 0; i < n; ++i) {
            // On a five-string banjo, string 0 does not cross the main nut.
            if (!(model_->isABanjo5String() && i == 0)) {
                nutYs.append(g.stringCentreY(i));
            }
        }
        FretboardArt::paintNut(p, nut, nutYs);
    }
    p.restore();

    // Inlays and fret numbers are drawn upright, so the numbers read in every orientation.
    const bool numbers = model_->shared().settings().showFretNumbering();
    const bool pearl = model_->material().dotImage.find("Pearl") != std::string::npos;
    // 24 units at the current scale, then shrunk by fittedInCircle to fit each dot.
    const QFont numberFont = unitFont("DejaVu Sans", 24 * s, QFont::Black, true);
    for (const FretDot& dot : g.dots()) {
        const QRectF r = uprightRect(dot.rect);
        if (!r.intersects(exposed)) {
            continue;
        }
        p.save();
        p.translate(r.topLeft());
        // The dot is drawn in units inside its upright rectangle.
        p.scale(s, s);
        FretboardArt::paintDot(p, QRectF(0, 0, dot.rect.width, dot.rect.height), pearl);
        p.restore();
        if (numbers) {
            // The number stays inside the dot's round clearance, off the strings and buttons.
            const QString text = QString::number(dot.fret);
            const QFont font = fittedInCircle(numberFont, text, r.width());
            p.setFont(font);
            const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
            // Centring the ink box rather than the text box puts the digits themselves in the
            // middle of the dot.
            const QPointF at = r.center() - ink.center();
            p.setPen(pearl ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 140));
            p.drawText(at + QPointF(0.8 * s, 0.8 * s), text);
            p.setPen(pearl ? QColor(36, 30, 26) : QColor(245, 245, 245));
            p.drawText(at, text);
        }
    }
}

void FretboardView::paintStaticTiles(QPainter& p, const QRectF& exposed) {
    const qreal dpr = p.device()->devicePixelRatioF();
    const QString key = staticLayerKey(dpr);
    if (key != tilesKey_) {
        tiles_.clear();
        tilesKey_ = key;
    }
    // Tiles are kTileWidth px columns. The small subtraction keeps a right edge exactly on a
    // boundary from pulling in the next tile: with a width of 256, an exposed 250 to 512 needs
    // only tiles 0 and 1.
    const int first = std::max(0, static_cast<int>(std::floor(exposed.left() / kTileWidth)));
    const int last = static_cast<int>(std::floor((exposed.right() - 0.001) / kTileWidth));
    for (int i = first; i <= last; ++i) {
        auto it = tiles_.find(i);
        if (it == tiles_.end()) {
            const QRectF tileRect(i * kTileWidth, 0, kTileWidth, height());
            // An opaque format is enough, because paintStatic fills the whole tile.
            QImage tile((tileRect.size() * dpr).toSize(), QImage::Format_RGB32);
            tile.setDevicePixelRatio(dpr);
            QPainter tp(&tile);
            tp.setRenderHint(QPainter::Antialiasing);
            tp.setRenderHint(QPainter::TextAntialiasing);
            tp.setRenderHint(QPainter::SmoothPixmapTransform);
            tp.translate(-tileRect.topLeft());
            paintStatic(tp, tileRect, dpr);
            tp.end();
            // Keep the tiles around what is shown; the far ones are painted again if needed.
            while (tiles_.size() >= kMaxTiles) {
                auto farthest = tiles_.begin();
                for (auto t = tiles_.begin(); t != tiles_.end(); ++t) {
                    if (std::abs(t.key() - i) > std::abs(farthest.key() - i)) {
                        farthest = t;
                    }
                }
                tiles_.erase(farthest);
            }
            it = tiles_.insert(i, tile);
        }
        p.drawImage(QPointF(i * kTileWidth, 0), *it);
    }
}

void FretboardView::paintNeck(QPainter& p, const QRectF& exposed) {
    const FretboardGeometry& g = model_->fretGeometry();
    const QTransform toWidget = unitsToWidget();
    const double s = model_->viewScale();
    const double now = clockNow();
    const double media = model_->shared().queueMain().clock().now();
    const int n = model_->numberOfStrings();
    const int frets = model_->supportedFrets();
    const double top = g.yoffset();
    const double bottom = top + g.fretElementHeight();
    auto visible = [&](const QRectF& unitRect) {
        return toWidget.mapRect(unitRect).intersects(exposed);
    };

    // Tiles and button discs are drawn at the device's density: blit them pixel for pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    paintStaticTiles(p, exposed);

    // ---- In the neck's own orientation: what changes ----
    p.save();
    p.setTransform(toWidget, true);
    if (model_->noteFinderLine()) {
        // The note-finder line is painted in unit coordinates with the selected colour.
        p.fillRect(toQ(*model_->noteFinderLine()), fillColour(ButtonFill::selected()));
    }
    const auto model = model_->instrumentModel();
    const std::string stringBase = model_->shared().instrument(model_->instrument()).stringBaseName;
    // The exposed area in units bounds the part of each string that is painted.
    const QRectF exposedUnits = toWidget.inverted().mapRect(exposed);
    // Strings: the part behind the nut or capo, then the part that vibrates.
    for (int i = 0; i < n; ++i) {
        const FretboardArt::StringLook look =
            FretboardArt::stringLook(stringBase, model->actualStringReferenceNote(i));
        const UnitRect vib = g.stringRect(i, FretboardArt::kStringImageHeight);
        double alpha = model_->stringState(i).alpha;
        double stretch = 1.0;
        const double started = strumStarted_[static_cast<std::size_t>(i)];
        if (started >= 0 && now - started < FretboardModel::kStrumSeconds) {
            // From faint and thick back to rest, like a string blurred by its swing.
            const double t = (now - started) / FretboardModel::kStrumSeconds;
            // An ease-out over t from 0 to 1: halfway through, ease is 0.75, so alpha has covered
            // three quarters of the way from kUnplayedStringAlpha to 1, and the width three
            // quarters of the way from the strum multiplier back to 1.
            const double ease = 1 - (1 - t) * (1 - t);
            alpha = FretboardModel::kUnplayedStringAlpha +
                    (1 - FretboardModel::kUnplayedStringAlpha) * ease;
            stretch = FretboardModel::kStringWidthStrumMultiplier -
                      (FretboardModel::kStringWidthStrumMultiplier - 1) * ease;
        }
        const bool shortString = model_->isABanjo5String() && i == 0;
        // The banjo's short string starts its nut part 6 units before its vibrating part; other
        // strings start at 0.
        const double nutStart = shortString ? vib.x - 6 : 0;
        const double edge = model_->nutStringsEdge();
        // The part behind the nut or capo is drawn only when the edge lies more than a unit past
        // its start, and for the short string only when the edge reaches within 2 units of its
        // vibrating part.
        if (edge > nutStart + 1 && (!shortString || edge >= vib.x - 2)) {
            const QRectF nr(nutStart, vib.y, edge - nutStart, vib.height);
            if (visible(nr)) {
                p.setOpacity(1.0);
                FretboardArt::paintString(p, nr, look);
            }
        }
        p.setOpacity(alpha);
        // Only the exposed stretch is painted: a string is as long as the neck.
        const double from = std::max({vib.x, edge, exposedUnits.left() - 4});
        const double to = std::min(vib.right(), exposedUnits.right() + 4);
        if (to > from) {
            FretboardArt::paintString(p, QRectF(from, vib.y, to - from, vib.height), look, stretch);
        }
        p.setOpacity(1.0);
    }
    if (model_->isABanjo5String() && n > 0 && visible(toQ(g.banjoNutRect()))) {
        FretboardArt::paintBanjoNut(p, toQ(g.banjoNutRect()));
    }
    p.restore();

    // ---- Upright parts: their texts stay readable whatever the orientation ----
    if (model_->capoShown()) {
        const UnitRect cr = model_->capoRect();
        const QRectF r = uprightRect(cr);
        if (r.intersects(exposed)) {
            p.save();
            p.setOpacity(model_->capoOpacity());
            p.translate(r.topLeft());
            p.scale(s, s);
            // The capo is centred on the board, so its pad fits whichever way up it is drawn.
            FretboardArt::paintCapo(p, QRectF(0, 0, cr.width, cr.height), top - cr.y,
                                    bottom - cr.y);
            p.restore();
        }
    }

    // Every possible string is visited; the null check skips strings the instrument does not have.
    for (int i = 0; i < FretboardGeometry::kMaxStrings; ++i) {
        for (int f = 0; f <= frets; ++f) {
            const StringButton* b = model_->stringButton(i, f);
            if (!b || b->isHidden()) {
                continue;
            }
            const QRectF r = uprightRect(g.buttonRect(i, f));
            if (!r.intersects(exposed)) {
                continue;
            }
            paintButton(p, *b, r, media);
        }
    }

    const QFont barreFont = unitFont("DejaVu Sans", 20 * s, QFont::Bold);
    // Barres are painted after the buttons, so they lie on top of them.
    for (const BarreLabel& label : model_->chordBarLabels()) {
        if (label.hidden) {
            continue;
        }
        paintBarre(p, label, barreFont);
    }
}

void FretboardView::paintBarre(QPainter& p, const BarreLabel& label, const QFont& font) {
    // A disc on every barred string, joined by a band that stays clear of the fret's inlay.
    const FretboardGeometry& g = model_->fretGeometry();
    const double s = model_->viewScale();
    // The band spans from the first disc's centre to the last one's, because the frame is inset by
    // one radius at each end.
    const double half = g.barreHalfWidth(label.fret);
    const QRectF frame = uprightRect(label.frame);
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    const double radius = FretboardGeometry::kButtonSize / 2 * s;
    const double bandTop = frame.top() + radius;
    const double bandBottom = frame.bottom() - radius;
    shape.addRect(
        QRectF(frame.center().x() - half * s, bandTop, 2 * half * s, bandBottom - bandTop));
    QRectF numberAt;
    for (int string = label.firstString; string <= label.lastString; ++string) {
        const QRectF disc = uprightRect(g.buttonRect(string, label.fret));
        shape.addEllipse(disc);
        // The finger's number on the disc nearest the middle of the barre.
        if (numberAt.isNull() || std::abs(disc.center().y() - frame.center().y()) <
                                     std::abs(numberAt.center().y() - frame.center().y())) {
            numberAt = disc;
        }
    }
    // Simplifying merges discs and band into one outline, so the rim below is stroked once around
    // the whole shape.
    shape = shape.simplified();
    p.setPen(Qt::NoPen);
    p.setBrush(fillColour(label.fill));
    p.drawPath(shape);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.2 * s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setFont(font);
    drawShadowedText(p, numberAt, QString::fromStdString(label.text), Qt::white, Qt::black, 2 * s);
}

const QPixmap& FretboardView::buttonSprite(const QColor& fill, bool coloured, qreal dpr) {
    const double s = model_->viewScale();
    // One sprite per fill colour, rim style, scale and density.
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(fill.rgba()).arg(coloured).arg(s).arg(dpr);
    auto it = sprites_.find(key);
    if (it != sprites_.end()) {
        return *it;
    }
    // The disc with its shadow and rim, drawn once per colour and scale.
    const double size = (FretboardGeometry::kButtonSize + 8) * s;
    QPixmap pm(QSizeF(size * dpr, size * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = kButtonRadius * s;
    const QPointF c(4 * s + radius, 4 * s + radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(c + QPointF(1.2 * s, 1.8 * s), radius, radius);
    p.setBrush(fill);
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(coloured ? fill.lighter(150) : QColor(255, 255, 255, 60), 1.3 * s));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius - 0.7 * s, radius - 0.7 * s);
    p.end();
    return *sprites_.insert(key, pm);
}

const FretboardView::Title& FretboardView::titleText(const QString& text, double width) {
    auto it = titles_.find(text);
    // The cache is keyed by text alone: the width counts only when an entry is built or the scale
    // changed.
    if (it != titles_.end() && it->scale == model_->viewScale()) {
        return *it;
    }
    Title t;
    t.scale = model_->viewScale();
    t.font =
        fittedFont(unitFont("DejaVu Sans", 22 * model_->viewScale(), QFont::Bold), text, width);
    t.text = QStaticText(text);
    t.text.setTextFormat(Qt::PlainText);
    t.text.prepare(QTransform(), t.font);
    return *titles_.insert(text, t);
}

void FretboardView::paintButton(QPainter& p, const StringButton& b, const QRectF& r, double media) {
    const double s = model_->viewScale();
    const qreal dpr = p.device()->devicePixelRatioF();
    // Faded buttons are drawn inside a save and restore with the button's opacity.
    const bool faded = b.alpha() < 1.0;
    if (faded) {
        p.save();
        p.setOpacity(b.alpha());
    }
    const QColor fill = fillColour(b.fill());
    const QPointF c = r.center();
    const double radius = r.width() / 2;
    // A transparent fill, such as Kind::None, draws no disc.
    if (fill.alpha() > 0) {
        // The sprite's 4-unit margin is offset so the disc lands on r.
        p.drawPixmap(QPointF(r.left() - 4 * s, r.top() - 4 * s),
                     buttonSprite(fill, b.fill().kind != ButtonFill::Kind::Plain, dpr));
    }
    // A flash glows for kFlashSeconds measured on the main queue's clock.
    if (b.flashedAt() >= 0 && media - b.flashedAt() < kFlashSeconds) {
        // The glow of a highlighted button.
        QRadialGradient glow(c, radius * 1.5);
        glow.setColorAt(0.55, QColor(255, 255, 255, 150));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, radius * 1.5, radius * 1.5);
    }
    if (!b.title().empty()) {
        const Title& title = titleText(QString::fromStdString(b.title()), r.width() * 0.9);
        p.setFont(title.font);
        const QSizeF size = title.text.size();
        const QPointF at(c.x() - size.width() / 2, c.y() - size.height() / 2);
        // Dark text only for plain buttons on wood that is not dark; every other case gets white
        // text over a shadow.
        const bool darkText = b.fill().kind == ButtonFill::Kind::Plain &&
                              model_->material().tone != model_->shared().tr("DARK");
        if (darkText) {
            p.setPen(QColor(20, 16, 12));
        } else {
            p.setPen(QColor(0, 0, 0, 170));
            p.drawStaticText(at + QPointF(1.2 * s, 1.2 * s), title.text);
            p.setPen(Qt::white);
        }
        p.drawStaticText(at, title.text);
    }
    if (b.notUsedImage()) {
        FretboardArt::paintNotUsed(p, r);
    }
    if (faded) {
        p.restore();
    }
}

void FretboardView::paintKeyboard(QPainter& p, const QRectF& exposed) {
    // The keyboard has no orientation, only the scale, so unit rectangles map to the widget by
    // multiplying by s.
    const double s = model_->viewScale();
    p.fillRect(exposed, namedColour("BG40", QColor(40, 40, 40)));
    p.save();
    p.scale(s, s);
    const QRectF exposedUnits(exposed.left() / s, exposed.top() / s, exposed.width() / s,
                              exposed.height() / s);
    // These sizes are in units, because the painter is already scaled.
    const QFont whiteFont = unitFont("DejaVu Sans", 13, QFont::DemiBold);
    const QFont finderFont = unitFont("DejaVu Sans", 15, QFont::Bold);
    for (const PianoKey& key : model_->pianoKeys()) {
        const QRectF r = toQ(key.frame());
        // The 8-unit margin keeps edges and the finder disc of keys just outside the exposed area
        // painted.
        if (!r.adjusted(-8, -8, 8, 8).intersects(exposedUnits)) {
            continue;
        }
        if (key.black()) {
            FretboardArt::paintBlackKey(p, r, key.keyStateDown());
        } else {
            FretboardArt::paintWhiteKey(p, r, key.keyStateDown());
        }
        if (!key.colourHighlight().empty()) {
            QColor c = namedColour(key.colourHighlight(), QColor(60, 132, 249));
            c.setAlphaF(0.4f);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // White keys are inset one unit on each side; black keys are not.
            p.drawRoundedRect(r.adjusted(key.black() ? 0 : 1, 0, key.black() ? 0 : -1, 0), 4, 4);
        }
        // A pressed key's labels move one unit down and right with it.
        const QPointF shift = key.keyStateDown() ? QPointF(1, 1) : QPointF(0, 0);
        if (key.noteLabelShown()) {
            const QString text = QString::fromStdString(key.noteLabel());
            QRectF lr = key.black() ? QRectF(r.left() + 10, r.bottom() - 20, r.width() - 20, 20)
                                    : QRectF(r.left(), r.bottom() - 30, r.width(), 20);
            lr.translate(shift);
            if (key.black()) {
                // The label needs the full key width to stay readable on a narrow key.
                lr = QRectF(r.left() + 1, r.bottom() - 24, r.width() - 2, 18).translated(shift);
            }
            p.setFont(fittedFont(whiteFont, text, lr.width() - 2));
            p.setPen(key.black() ? QColor(255, 255, 255, 153) : QColor(0, 0, 0, 153));
            p.drawText(lr, Qt::AlignCenter, text);
        }
        if (key.noteFinderColour()) {
            // The finder disc is 30 units wide, centred 60 units above the key's bottom.
            const QRectF fr((r.width() - 30) / 2 + r.left(), r.bottom() - 60, 30, 30);
            p.setOpacity(0.8);
            p.setPen(Qt::NoPen);
            p.setBrush(namedColour(*key.noteFinderColour(), QColor(255, 60, 61)));
            p.drawEllipse(fr);
            p.setOpacity(1.0);
            p.setFont(fittedFont(finderFont, QString::fromStdString(key.noteFinderText()), 28));
            p.setPen(Qt::white);
            p.drawText(fr, Qt::AlignCenter, QString::fromStdString(key.noteFinderText()));
        }
        if (key.keyStateDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(key.black() ? QColor(255, 255, 255, 77) : QColor(0, 0, 0, 77));
            p.drawEllipse(QRectF(r.left() + r.width() / 2 - 10, r.bottom() - 80, 20, 20));
        }
    }
    // A 5-unit strip in the root colour runs across the whole keyboard's top.
    p.fillRect(QRectF(0, 0, model_->keyboardWidth(), 5),
               namedColour("rootNoteColour", QColor(255, 60, 61)));
    p.restore();
}

// ---- Input ----

void FretboardView::pointerPressed(const QPointF& pos, qint64 time) {
    // Each press resets the gesture state left by the last one.
    pointerDown_ = true;
    pressAt_ = pos;
    pressTime_ = time;
    longPressFired_ = false;
    draggingCapo_ = false;
    const QPointF u = widgetToUnits(pos);
    if (model_->pianoMode()) {
        // On the keyboard a press plays at once; there is no long press.
        pressedKey_ = keyAt(u);
        if (pressedKey_) {
            model_->keyPressed(*pressedKey_);
        }
        return;
    }
    longPress_.start();
    if (capoAt(u)) {
        draggingCapo_ = true;
        model_->capoDragBegan(u.x());
        return;
    }
    if (StringButton* b = buttonAt(u)) {
        // The string touch is reset first, so a press on a button touches no string.
        model_->touchBeganAtString(-1);
        model_->stringButtonTouchBegan(*b);
        return;
    }
    model_->touchBeganAtString(stringAt(u));
}

void FretboardView::pointerMoved(const QPointF& pos) {
    if (!pointerDown_) {
        return;
    }
    const QPointF d = pos - pressAt_;
    // Measured as |dx| + |dy|: a drift of (6, 5) gives 11 > 10 and cancels a long press not yet
    // fired.
    if (std::abs(d.x()) + std::abs(d.y()) > kSlop && !longPressFired_) {
        longPress_.stop();
    }
    const QPointF u = widgetToUnits(pos);
    if (model_->pianoMode()) {
        PianoKey* key = keyAt(u);
        // Sliding off a key releases it and sliding onto the next plays it.
        if (key != pressedKey_) {
            // Sliding off a key lets it go; sliding onto the next one plays it.
            if (pressedKey_) {
                model_->keyReleased(*pressedKey_);
            }
            pressedKey_ = key;
            if (key) {
                model_->keyPressed(*key);
            }
        }
        return;
    }
    if (draggingCapo_) {
        model_->capoDragMoved(u.x());
        return;
    }
    // After a long press, the capo gesture owns the pointer and moves are not passed on.
    if (longPressFired_) {
        return;
    }
    StringButton* b = buttonAt(u);
    // Over a button no string is reported; elsewhere the string under the point, or −1.
    model_->touchMovedOver(b ? -1 : stringAt(u), b);
}

void FretboardView::pointerReleased(const QPointF& pos, qint64 time, bool cancelled) {
    if (!pointerDown_) {
        return;
    }
    pointerDown_ = false;
    longPress_.stop();
    if (model_->pianoMode()) {
        if (pressedKey_) {
            model_->keyReleased(*pressedKey_);
        }
        pressedKey_ = nullptr;
        return;
    }
    // A fired long press wins over a capo drag and ends the gesture.
    if (longPressFired_) {
        longPressFired_ = false;
        draggingCapo_ = false;
        model_->capoGestureEnded();
        return;
    }
    if (draggingCapo_) {
        draggingCapo_ = false;
        model_->capoDragEnded();
        return;
    }
    std::optional<bool> swipeUp;
    const QPointF d = pos - pressAt_;
    // A swipe needs at least 70 px vertically, more than twice the horizontal travel, and at most
    // 700 ms. (20, −90) in 300 ms is a swipe up, since widget y grows downward.
    if (!cancelled && std::abs(d.y()) >= kSwipeDistance && std::abs(d.y()) > 2 * std::abs(d.x()) &&
        time - pressTime_ <= kSwipeMaxMs) {
        swipeUp = d.y() < 0;
    }
    model_->touchEnded(swipeUp);
}

void FretboardView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Other buttons are left to QWidget, which opens the context menu.
        QWidget::mousePressEvent(event);
        return;
    }
    pointerPressed(event->position(), static_cast<qint64>(event->timestamp()));
    event->accept();
}

void FretboardView::mouseMoveEvent(QMouseEvent* event) {
    // Moves without the left button are accepted but ignored.
    if (event->buttons() & Qt::LeftButton) {
        pointerMoved(event->position());
    }
    event->accept();
}

void FretboardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pointerReleased(event->position(), static_cast<qint64>(event->timestamp()), false);
    }
    event->accept();
}

void FretboardView::contextMenuEvent(QContextMenuEvent* event) {
    if (model_->pianoMode()) {
        return;
    }
    // The click's position in units is taken now, so the capo lands where the menu was opened.
    const double x = widgetToUnits(event->pos()).x();
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool shown = model_->capoShown();
    const QString title = QString::fromStdString(model_->shared().tr(
        model_->secondary() ? (shown ? "Hide Instrument 2 Capo" : "Show Instrument 2 Capo")
                            : (shown ? "Hide Capo" : "Show Capo")));
    QAction* capo = menu->addAction(title);
    // shown is read when the menu opens, so the action does what its title says even if the capo
    // changed meanwhile.
    connect(capo, &QAction::triggered, this, [this, x, shown] {
        // The desktop's way to the capo: placed at the fret under the click.
        if (shown) {
            model_->toggleCapo(std::nullopt);
        } else {
            model_->toggleCapo(x);
        }
    });
    contextMenu_ = menu;
    menu->popup(event->globalPos());
}

bool FretboardView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const auto& points = touch->points();
        const qint64 time = static_cast<qint64>(touch->timestamp());
        // Two fingers on the keyboard fall through to the one-finger path with the first point.
        if (points.size() >= 2 && !model_->pianoMode()) {
            // Two fingers: leave any one-finger touch and watch for a pinch.
            if (!pinching_) {
                if (pointerDown_) {
                    // Passed as cancelled, so leaving the one-finger touch is never taken as a
                    // swipe.
                    pointerReleased(points[0].position(), time, true);
                }
                pinching_ = true;
                pinchStarted_ = false;
                pinchStartDistance_ = QLineF(points[0].position(), points[1].position()).length();
            }
            const double distance = QLineF(points[0].position(), points[1].position()).length();
            if (!pinchStarted_ && pinchStartDistance_ > 0 &&
                std::abs(distance / pinchStartDistance_ - 1) > kPinchThreshold) {
                pinchStarted_ = true;
                const QPointF mid = (points[0].position() + points[1].position()) / 2;
                model_->capoGestureBegan(widgetToUnits(mid).x());
            }
            if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel ||
                touch->touchPointStates().testFlag(QEventPoint::State::Released)) {
                if (pinchStarted_) {
                    model_->capoGestureEnded();
                }
                pinching_ = false;
                pinchStarted_ = false;
            }
            event->accept();
            return true;
        }
        if (points.isEmpty()) {
            return true;
        }
        const QEventPoint& pt = points.first();
        // While a pinch is winding down, the remaining finger is ignored until the touch ends.
        if (pinching_) {
            // The second finger lifted; the pinch has ended.
            if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel) {
                if (pinchStarted_) {
                    model_->capoGestureEnded();
                }
                pinching_ = false;
                pinchStarted_ = false;
            }
            return true;
        }
        switch (pt.state()) {
        case QEventPoint::State::Pressed:
            pointerPressed(pt.position(), time);
            break;
        case QEventPoint::State::Updated:
        case QEventPoint::State::Stationary:
            pointerMoved(pt.position());
            break;
        case QEventPoint::State::Released:
            pointerReleased(pt.position(), time, event->type() == QEvent::TouchCancel);
            break;
        default:
            break;
        }
        if (event->type() == QEvent::TouchCancel) {
            // After a cancel the pointer is released again as cancelled; if the release above
            // already ran, this call returns at once because pointerDown_ is false.
            pointerReleased(pt.position(), time, true);
        }
        event->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        // A touchpad pinch.
        auto* g = static_cast<QNativeGestureEvent*>(event);
        if (model_->pianoMode()) {
            break;
        }
        // A zoom begins the capo gesture only once, and the end gesture closes only one that
        // began.
        if (g->gestureType() == Qt::ZoomNativeGesture && !nativeGesture_) {
            nativeGesture_ = true;
            model_->capoGestureBegan(widgetToUnits(g->position()).x());
        } else if (g->gestureType() == Qt::EndNativeGesture && nativeGesture_) {
            nativeGesture_ = false;
            model_->capoGestureEnded();
        }
        event->accept();
        return true;
    }
    case QEvent::ParentChange:
        // A new parent can change the width the model sees, so the fretboard is refreshed.
        model_->refreshFretboard();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace veltano

/*
 * A card widget for one song event. `createView` must run after the frame is set, because it lays
 * out a name label and, for chords and notes, a diagram label from the widget's current size. The
 * diagram is rendered flat by ChordView into a pixmap at the screen's pixel ratio, then rotated
 * 90°. `paintEvent` draws the rounded card, with highlight colours from the shared "NamedColours"
 * table, and a rest symbol for tick events. A left click is passed to the `tapped` callback, which
 * is how the owning strip plays the event and moves the highlight.
 */
#include "songs/ui/SongDetailView.h"

#include "core/VeltanoSharedData.h"
#include "fretboard/ChordView.h"
#include "songs/Song_Unmanaged.h"
#include "theory/InstrumentToolsModel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace veltano {

namespace {

// Reads a colour given as at least three components (red, green, blue) and an optional fourth,
// alpha as a fraction. Entries with fewer than three components give the fallback.
QColor named(VeltanoSharedData& shared, const char* name, QColor fallback) {
    const Value& c = shared.bundleTable("NamedColours")[name];
    if (c.size() < 3) {
        return fallback;
    }
    QColor colour(static_cast<int>(c.at(0).toInt()), static_cast<int>(c.at(1).toInt()),
                  static_cast<int>(c.at(2).toInt()));
    // Alpha defaults to 1.0, both when there is no fourth component and when it is not a number.
    colour.setAlphaF(static_cast<float>(c.size() > 3 ? c.at(3).toDouble(1.0) : 1.0));
    return colour;
}

} // namespace

SongDetailView::SongDetailView(VeltanoSharedData& shared, const QRect& frame, QWidget* parent)
    : QWidget(parent), shared_(shared) {
    setGeometry(frame);
    setCursor(Qt::PointingHandCursor);
}

void SongDetailView::createView(const Value& event, const std::string& instrument) {
    // The item width is taken from the frame given at construction, so it reflects the size at
    // build time.
    itemWidth_ = width();
    note_ = event;
    name_ = new QLabel(this);
    name_->setAlignment(Qt::AlignCenter);
    QFont font = name_->font();
    font.setPointSize(13);
    font.setBold(true);
    name_->setFont(font);
    name_->setGeometry(0, 4, width(), 24);
    // The diagram is drawn lying down (frets along its width) and turned a quarter turn, so the
    // strings run down the item.
    const QRect picture(4, 32, width() - 8, height() - 38);
    // Width and height are swapped because the rendered diagram is rotated a quarter turn
    // afterwards to fill `picture`.
    const QRect lying(0, 0, picture.height(), picture.width());
    const auto engine =
        shared_.hasInstrument(instrument) ? shared_.engines().engine(instrument) : nullptr;
    const ChordColourScheme& scheme = shared_.colourSchemeLightOnDark();
    std::unique_ptr<ChordView> view;
    if (Song_Unmanaged::isChord(event)) {
        name_->setText(QString::fromStdString(event.toString()));
        if (engine) {
            // A chord the engine cannot resolve keeps its name label but gets no diagram.
            if (const auto chord = engine->determineChordNotes(event.toString())) {
                view.reset(ChordView::initWithSongWriterTransform(shared_, *chord, QTransform(),
                                                                  scheme, lying));
            }
        }
    } else if (Song_Unmanaged::isNote(event)) {
        const int note = Song_Unmanaged::noteOf(event);
        const std::string noteName = engine ? engine->realNoteName(note) : std::to_string(note);
        // The note's name is followed by its number, so without an engine a note 64 would read
        // "64-64".
        name_->setText(QString::fromStdString(noteName) + QStringLiteral("-%1").arg(note));
        view.reset(ChordView::initWithSongWriterNoteTransform(
            shared_, static_cast<int>(event.toInt()), -99, QTransform(), scheme, lying));
    } else if (Song_Unmanaged::isTick(event)) {
        name_->setText(tr("Rest"));
        // A rest gets no diagram; `paintEvent` draws its symbol instead.
        setToolTip(tr("A beat without a chord"));
    }
    if (view) {
        const qreal ratio = devicePixelRatioF();
        const QPixmap flat = view->pixmap(1.0, ratio);
        // The pixel ratio is set again after rotating, so the turned pixmap keeps the size of the
        // logical picture on high-density screens.
        QPixmap turned = flat.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
        turned.setDevicePixelRatio(ratio);
        diagram_ = new QLabel(this);
        diagram_->setObjectName(QStringLiteral("diagram"));
        diagram_->setPixmap(turned);
        diagram_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        diagram_->setGeometry(picture);
        // Clicks pass through the diagram to this widget, so `mousePressEvent` sees a click
        // anywhere on the card.
        diagram_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QString SongDetailView::nameText() const {
    return name_ ? name_->text() : QString();
}

void SongDetailView::setHighlighted(bool on) {
    // Repaints only when the state actually changes.
    if (highlighted_ != on) {
        highlighted_ = on;
        update();
    }
}

void SongDetailView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && tapped) {
        tapped(*this);
    }
}

void SongDetailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Inset by half a pixel so a 1-pixel border lands on whole pixels and is not clipped at the
    // widget edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    const QColor border = named(shared_, "groupBorder", QColor(80, 80, 90));
    p.fillPath(card, highlighted_
                         ? named(shared_, "songDetailighLiteColour", QColor(60, 132, 249, 90))
                         : named(shared_, "controlBackground", QColor(48, 48, 55)));
    // The highlighted border is fixed and 2 pixels wide. The normal border comes from the table
    // and is 1 pixel wide.
    p.setPen(QPen(highlighted_ ? QColor(60, 132, 249) : border, highlighted_ ? 2 : 1));
    p.drawPath(card);
    if (Song_Unmanaged::isTick(note_)) {
        // A rest: a short bar on the middle line, as a rest is written.
        const QRectF bar(width() / 2.0 - 12, height() / 2.0, 24, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::WindowText));
        p.drawRect(bar);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        p.drawLine(QPointF(width() / 2.0 - 22, height() / 2.0),
                   QPointF(width() / 2.0 + 22, height() / 2.0));
    }
}

} // namespace veltano

/*
 * Builds and refreshes a horizontal strip for one song: three clickable labels at the left (key,
 * instrument name, instrument icon), then one SongDetailView per event placed to their right.
 * setSong deletes and rebuilds every item from the song it is given, and sizes the widget so a
 * scroll area can scroll it. highlightPosition and clearHighlight keep at most one item lit,
 * tracked by lastHighlitedPosition_. eventFilter turns presses on the labels into calls on the
 * parent. The strip's height comes from height_, set by the constructor's frame or by
 * setStripHeight before the next setSong.
 */
#include "songs/ui/SongView.h"

#include "core/VeltanoSharedData.h"
#include "kit/IconCache.h"
#include "songs/ui/SongDetailView.h"
#include "theory/Instrument.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace veltano {

// The labels are made once here; setSong only changes their text and geometry.
SongView::SongView(VeltanoSharedData& shared, const QRect& frame, SongViewParent* parent,
                   QWidget* widgetParent)
    : QWidget(widgetParent), shared_(shared), parent_(parent), height_(frame.height()) {
    setGeometry(frame);
    setMinimumHeight(frame.height());
    keyLabel_ = new QLabel(this);
    keyLabel_->setObjectName(QStringLiteral("songKeyLabel"));
    keyLabel_->setAlignment(Qt::AlignCenter);
    QFont big = keyLabel_->font();
    big.setPointSize(30);
    big.setBold(true);
    keyLabel_->setFont(big);
    keyLabel_->setToolTip(tr("Transpose the song to another key"));
    keyLabel_->setCursor(Qt::PointingHandCursor);
    instrumentLabel_ = new QLabel(this);
    instrumentLabel_->setObjectName(QStringLiteral("songInstrumentLabel"));
    instrumentLabel_->setAlignment(Qt::AlignCenter);
    instrumentLabel_->setWordWrap(true);
    QFont small = instrumentLabel_->font();
    small.setPointSize(9);
    small.setBold(true);
    instrumentLabel_->setFont(small);
    instrumentLabel_->setToolTip(tr("Move the song to another instrument"));
    instrumentLabel_->setCursor(Qt::PointingHandCursor);
    instrumentIcon_ = new QLabel(this);
    instrumentIcon_->setAlignment(Qt::AlignCenter);
    instrumentIcon_->setCursor(Qt::PointingHandCursor);
    instrumentIcon_->setToolTip(instrumentLabel_->toolTip());
    // The filter sends presses on all three labels to eventFilter below; the icon and the
    // instrument name lead to the same action.
    for (QLabel* l : {keyLabel_, instrumentLabel_, instrumentIcon_}) {
        l->installEventFilter(this);
    }
}

void SongView::setSong(const Song_Unmanaged& song) {
    // Runs before the old items are deleted, because it unlights the old item through viewArray_,
    // which is emptied just below.
    clearHighlight();
    song_ = song;
    hasSong_ = true;
    for (SongDetailView* v : viewArray_) {
        delete v;
    }
    viewArray_.clear();
    // The strip is never shorter than 120 px: a height_ of 80 still lays items out 120 high.
    const int h = std::max(height_, 120);

    keyLabel_->setText(QString::fromStdString(song.key) + (song.isMinor() ? "m" : ""));
    // The key sits in the lower half of the strip: with h = 200 its top is at 106.
    keyLabel_->setGeometry(kGap, h / 2 + 6, kItemWidth, 50);
    instrumentLabel_->setText(QString::fromStdString(song.instrument).toUpper());
    instrumentLabel_->setGeometry(kGap - 10, 4, kItemWidth + 20, 34);
    // The fallback icon name when the catalog has no entry for the song's instrument.
    std::string icon = "guitarIcon";
    if (const auto instrument = shared_.catalog().find(song.instrument)) {
        icon = instrument->icon;
    }
    instrumentIcon_->setPixmap(
        IconCache::pixmap(QString::fromStdString(icon), 44, devicePixelRatioF()));
    instrumentIcon_->setGeometry(kGap + 15, 40, 50, 50);

    const int count = static_cast<int>(song.notes.size());
    for (int i = 0; i < count; ++i) {
        auto* item = new SongDetailView(
            shared_, QRect((kItemWidth + kGap) * i + kStartXPosition, 0, kItemWidth, h), this);
        item->createView(song.notes[static_cast<std::size_t>(i)], song.instrument);
        item->setIndex(i);
        // A tap lights the item and passes its note and index to the parent; with no parent only
        // the highlight changes.
        item->tapped = [this](SongDetailView& v) {
            highlightPosition(v.index());
            if (parent_) {
                parent_->handleNote(v.note(), v.index());
            }
        };
        item->show();
        viewArray_.push_back(item);
    }
    // Three events give (80 + 30) * 3 + 150 = 480 px; an empty song leaves just the 150 px of
    // labels.
    const int width = (kItemWidth + kGap) * count + kStartXPosition;
    setMinimumWidth(width);
    resize(width, h);
}

int SongView::highlightPosition(int i) {
    // An index outside the items or a hidden strip lights nothing and returns 0, which
    // followDetail turns into a scroll to the start.
    if (i < 0 || i >= static_cast<int>(viewArray_.size()) || !isVisible()) {
        return 0;
    }
    // Lighting the item that is already lit skips the clear, so it does not flicker off and on.
    if (i != lastHighlitedPosition_) {
        clearHighlight();
    }
    SongDetailView* item = viewArray_[static_cast<std::size_t>(i)];
    item->setHighlighted(true);
    lastHighlitedPosition_ = i;
    return item->x();
}

void SongView::clearHighlight() {
    // The bounds check covers -1 (nothing lit) and an index left over from a longer song.
    if (lastHighlitedPosition_ >= 0 &&
        lastHighlitedPosition_ < static_cast<int>(viewArray_.size())) {
        viewArray_[static_cast<std::size_t>(lastHighlitedPosition_)]->setHighlighted(false);
    }
    lastHighlitedPosition_ = -1;
}

bool SongView::eventFilter(QObject* watched, QEvent* event) {
    // Only presses are taken, and only when there is a parent to tell; returning true keeps the
    // press from the label itself, and every other event goes to the base filter.
    if (event->type() == QEvent::MouseButtonPress && parent_) {
        if (watched == keyLabel_) {
            parent_->changeSongKey();
            return true;
        }
        if (watched == instrumentLabel_ || watched == instrumentIcon_) {
            parent_->changeSongInstrument();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veltano

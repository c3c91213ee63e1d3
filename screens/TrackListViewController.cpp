/*
 * Shows a popover list of a sequence's tracks, with a drawn mark for each track that sounds. The
 * constructor copies the track names and saves each row's current on/off state. A click or the
 * space key switches the track in the sequence at once, and the mark is drawn from the sequence's
 * live state. OK keeps whatever is live. Cancel writes the saved states back row by row. Without a
 * sequence the list is empty and nothing can be toggled.
 */
#include "screens/TrackListViewController.h"

#include "core/ui/Theme.h"
#include "midi/BSequence.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veltano {

namespace {
constexpr int kMarkSize = 18; // px

/// A green box with a tick for a track that sounds, an empty box for one switched off.
QIcon markIcon(bool on) {
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pm(QSize(kMarkSize, kMarkSize) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(1.5, 1.5, kMarkSize - 3, kMarkSize - 3);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alternateNote());
            p.drawRoundedRect(box, 3.5, 3.5);
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.79, box.top() + box.height() * 0.3);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(Theme::named("popoverBorder", QColor(78, 78, 88)).lighter(130), 1.2));
            p.setBrush(Theme::named("controlBackground", QColor(48, 48, 55)));
            p.drawRoundedRect(box, 3.5, 3.5);
        }
        icon.addPixmap(pm);
    }
    return icon;
}
} // namespace

TrackListViewController::TrackListViewController(std::shared_ptr<BSequence> sequence,
                                                 HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Tracks"), QStringLiteral("midiTrack"), std::move(help),
                                   parent),
      sequence_(std::move(sequence)) {
    setObjectName("TrackList");
    // With no sequence, the names and the saved states stay empty, so the list has no rows and
    // Cancel's loop does nothing.
    if (sequence_) {
        trackData_ = sequence_->trackNames;
        for (int row = 0; row < static_cast<int>(trackData_.size()); ++row) {
            // The saved states are what Cancel restores.
            originalEnabledTracks_.push_back(sequence_->checkRow(row));
        }
    }
    auto* group = makeGroup(tr("TRACK SELECTION"), this);
    auto* layout = new QVBoxLayout(group);
    table_ = new QListWidget(group);
    table_->setObjectName("trackTable");
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setUniformItemSizes(true);
    table_->setFont(Theme::textFont(11));
    table_->setIconSize(QSize(kMarkSize, kMarkSize));
    for (const std::string& name : trackData_) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), table_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The fixed 27 px row height matches the height sum below.
        item->setSizeHint(QSize(0, 27));
    }
    for (int row = 0; row < table_->count(); ++row) {
        showMark(row);
    }
    // The height is clamped between 4 and 14 rows. No tracks still give 4*27+8 = 116 px, and 30
    // tracks give 14*27+8 = 386 px.
    table_->setMinimumHeight(std::clamp(table_->count(), 4, 14) * 27 + 8);
    layout->addWidget(table_);
    body()->addWidget(group);
    addOkCancel();
    if (table_->count() > 0) {
        table_->setCurrentRow(0);
    }
    connect(table_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleSelection(table_->row(item)); });
    table_->installEventFilter(this);
    setMinimumWidth(320);
}

bool TrackListViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // The space press is consumed and flips the current row. A row of -1 fails the bounds
        // check in toggleSelection.
        toggleSelection(table_->currentRow());
        return true;
    }
    return GenericPopoverViewController::eventFilter(watched, event);
}

bool TrackListViewController::enabled(int row) const {
    // Reads the live state from the sequence. It is false when there is no sequence.
    return sequence_ && sequence_->checkRow(row);
}

void TrackListViewController::toggleSelection(int row) {
    if (!sequence_ || row < 0 || row >= static_cast<int>(trackData_.size())) {
        return;
    }
    // At once: the track's next notes follow the switch while the piece plays.
    if (enabled(row)) {
        sequence_->deselectRow(row);
    } else {
        sequence_->selectRow(row);
    }
    // showMark reads the sequence back, so the mark shows the state the sequence now holds.
    showMark(row);
}

void TrackListViewController::showMark(int row) {
    // These icons are drawn once, on the first call, and shared by every track row.
    static const QIcon on = markIcon(true);
    static const QIcon off = markIcon(false);
    QListWidgetItem* item = table_->item(row);
    item->setIcon(enabled(row) ? on : off);
    item->setData(Qt::AccessibleDescriptionRole, enabled(row) ? tr("playing") : tr("silent"));
}

void TrackListViewController::okButtonPushed() {
    // Nothing is written here, because each toggle already changed the sequence.
    notifyOfClose();
}

void TrackListViewController::cancelButtonPushed() {
    // Every row is set back from the saved state, so a row toggled any number of times ends where
    // it started.
    for (int row = 0; row < static_cast<int>(originalEnabledTracks_.size()); ++row) {
        if (originalEnabledTracks_[static_cast<std::size_t>(row)]) {
            sequence_->selectRow(row);
        } else {
            sequence_->deselectRow(row);
        }
    }
    notifyOfClose();
}

} // namespace veltano

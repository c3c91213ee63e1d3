#include "jam/ui/TrackListViewController.h"

#include "kit/Theme.h"
#include "midi/BSequence.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace veltano {

TrackListViewController::TrackListViewController(std::shared_ptr<BSequence> sequence,
                                                 HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Tracks"), QStringLiteral("midiTrack"), std::move(help),
                                   parent),
      sequence_(std::move(sequence)) {
    setObjectName("TrackList");
    if (sequence_) {
        trackData_ = sequence_->trackNames;
        for (int row = 0; row < static_cast<int>(trackData_.size()); ++row) {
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
    table_->setIconSize(QSize(kCheckMarkSize, kCheckMarkSize));
    for (const std::string& name : trackData_) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), table_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setSizeHint(QSize(0, 27));
    }
    for (int row = 0; row < table_->count(); ++row) {
        showMark(row);
    }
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
        toggleSelection(table_->currentRow());
        return true;
    }
    return GenericPopoverViewController::eventFilter(watched, event);
}

bool TrackListViewController::enabled(int row) const {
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
    showMark(row);
}

void TrackListViewController::showMark(int row) {
    static const QIcon on = checkMarkIcon(true);
    static const QIcon off = checkMarkIcon(false);
    QListWidgetItem* item = table_->item(row);
    item->setIcon(enabled(row) ? on : off);
    item->setData(Qt::AccessibleDescriptionRole, enabled(row) ? tr("playing") : tr("silent"));
}

void TrackListViewController::okButtonPushed() {
    notifyOfClose();
}

void TrackListViewController::cancelButtonPushed() {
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

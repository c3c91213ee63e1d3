/*
 * A song list that shows the delegate's rows as numbered names, each with its own delete button.
 * Choosing a row asks the delegate through `songRowSelected`. The delegate may refuse, which puts
 * the highlight back, or may save and reload the list, so the chosen row is found again by id
 * afterwards. Deleting takes two presses on the same row: the first arms the button and shows
 * "Delete", and the second asks the delegate and reloads on success. `reload` rebuilds every item
 * and button from `delegate_->songRows()` and resets the armed and chosen rows.
 */
#include "songs/ui/SongListTableViewController.h"

#include "songs/ui/ElidedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace veltano {

SongListTableViewController::SongListTableViewController(SongListDelegate* delegate,
                                                         QWidget* parent)
    : QWidget(parent), delegate_(delegate) {
    setObjectName(QStringLiteral("SongListTable"));
    songListTable_ = new QListWidget(this);
    songListTable_->setObjectName(QStringLiteral("songListTable"));
    songListTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for at least eight rows.
    songListTable_->setMinimumSize(460, 8 * kRowHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(songListTable_);
    // A press moves the highlight before the click chooses the row: where it was is kept, for
    // a choice the user takes back.
    songListTable_->viewport()->installEventFilter(this);
    connect(songListTable_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(songListTable_->row(item), rowBeforePress_); });
    connect(songListTable_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { chooseRow(songListTable_->row(item)); });
    reload();
}

void SongListTableViewController::reload() {
    // With no delegate the list is empty.
    rows_ = delegate_ ? delegate_->songRows() : std::vector<SongStore::Row>{};
    songListTable_->clear();
    // The buttons were owned by the cells that `clear` just removed, so the stored pointers are
    // dropped with them.
    deleteButtons_.clear();
    armedRow_ = -1;
    chosenRow_ = -1;
    const QIcon trash = style()->standardIcon(QStyle::SP_TrashIcon);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        auto* item = new QListWidgetItem(songListTable_);
        item->setSizeHint(QSize(0, kRowHeight + 4));
        // Rows are numbered from 1: row 0 named "Blues in A" reads "1 - Blues in A".
        const QString text =
            QStringLiteral("%1 - %2").arg(r + 1).arg(QString::fromStdString(rows_[r].name));
        // The text is kept in the item's user role because the item shows only its cell widget.
        // `rowText` reads it back from there.
        item->setData(Qt::UserRole, text);
        item->setToolTip(text);
        auto* cell = new QWidget;
        cell->setToolTip(text);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(8, 0, 4, 0);
        // The name gives way to the delete button: it ends in "…" where the row runs out.
        auto* label = new ElidedLabel(text, cell);
        label->setObjectName(QStringLiteral("songName"));
        label->setToolTip(text);
        QFont font = label->font();
        font.setPointSize(12);
        label->setFont(font);
        // Clicks go through the label to the list, so pressing the name still selects the row.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* remove = new QPushButton(trash, QString(), cell);
        remove->setObjectName(QStringLiteral("deleteSong"));
        remove->setToolTip(tr("Delete this song"));
        remove->setFlat(true);
        remove->setFixedHeight(kRowHeight - 4);
        // Each button is bound to its row index at build time, which holds until the next
        // `reload`.
        const int index = static_cast<int>(r);
        connect(remove, &QPushButton::clicked, this, [this, index] { deletePressed(index); });
        row->addWidget(label, 1);
        row->addWidget(remove);
        songListTable_->setItemWidget(item, cell);
        deleteButtons_.push_back(remove);
    }
}

int SongListTableViewController::rowCount() const {
    return static_cast<int>(rows_.size());
}

QString SongListTableViewController::rowText(int row) const {
    const QListWidgetItem* item = songListTable_->item(row);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QPushButton* SongListTableViewController::deleteButton(int row) const {
    return row >= 0 && row < static_cast<int>(deleteButtons_.size())
               ? deleteButtons_[static_cast<std::size_t>(row)]
               : nullptr;
}

bool SongListTableViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == songListTable_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Records the row only; the press itself still goes on to the list.
        rowBeforePress_ = songListTable_->currentRow();
    }
    return QWidget::eventFilter(watched, event);
}

bool SongListTableViewController::chooseRow(int row) {
    return choose(row, songListTable_->currentRow());
}

bool SongListTableViewController::choose(int row, int restore) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    // The row is highlighted before the delegate is asked, so it shows as picked while the
    // delegate decides.
    songListTable_->setCurrentRow(row);
    // A copy: choosing may first save the song being worked on, and the list then reloads.
    const SongStore::Row chosen = rows_[static_cast<std::size_t>(row)];
    if (delegate_ && !delegate_->songRowSelected(chosen)) {
        // On refusal the highlight goes back to `restore`, and `chosenRow_` and `currentCellName_`
        // are left as they were.
        songListTable_->setCurrentRow(restore);
        return false;
    }
    chosenRow_ = -1;
    // The delegate may have reloaded `rows_`, so the old index can point at another song. Matching
    // by id finds where the chosen song is now, or -1 if it is gone, which clears the highlight.
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].id == chosen.id) {
            chosenRow_ = static_cast<int>(r);
        }
    }
    songListTable_->setCurrentRow(chosenRow_);
    currentCellName_ = chosen.name;
    return true;
}

bool SongListTableViewController::chooseHighlightedRow() {
    const int row = songListTable_->currentRow();
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    // A row that is already chosen succeeds without asking the delegate again.
    return row == chosenRow_ || chooseRow(row);
}

void SongListTableViewController::selectSongByName(const std::string& name) {
    chosenRow_ = -1;
    // With no match, row 0 is still highlighted but `chosenRow_` stays -1. With an empty list
    // nothing is highlighted.
    int row = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].name == name) {
            row = static_cast<int>(r);
            chosenRow_ = row;
            currentCellName_ = name;
            break;
        }
    }
    if (row < rowCount()) {
        songListTable_->setCurrentRow(row);
    }
}

void SongListTableViewController::deletePressed(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    QPushButton* button = deleteButtons_[static_cast<std::size_t>(row)];
    // The first press on a row arms it and disarms any other row. Only a second press on the same
    // armed row deletes.
    if (armedRow_ != row) {
        if (QPushButton* previous = deleteButton(armedRow_)) {
            previous->setText(QString());
            previous->setStyleSheet(QString());
        }
        armedRow_ = row;
        button->setText(tr("Delete"));
        button->setStyleSheet(QStringLiteral("color: white; background-color: rgb(200, 40, 40); "
                                             "border-radius: 4px; padding: 2px 8px;"));
        return;
    }
    if (delegate_ && delegate_->deleteSongRow(static_cast<std::size_t>(row))) {
        // A successful delete reloads the list, which also disarms every button. A refused delete
        // leaves the row armed.
        reload();
    }
}

} // namespace veltano

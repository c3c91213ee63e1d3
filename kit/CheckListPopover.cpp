/*
 * A popover holding one list of names, each with a check-mark icon whose state comes from the
 * subclass's checked() and changes through its flip(). A click on a row, or Space on the current
 * row, goes through toggleSelection, which asks the subclass to flip and then repaints that one
 * mark. Subclasses fill the list with setRows once their own state is ready, since every mark is
 * read from checked().
 */
#include "kit/CheckListPopover.h"

#include "kit/Theme.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

CheckListPopover::CheckListPopover(const QString& title, QString helpPage, HelpPages help,
                                   Look look, QWidget* parent)
    : GenericPopoverViewController(title, std::move(helpPage), std::move(help), parent),
      look_(std::move(look)) {
    auto* group = makeGroup(look_.caption, this);
    auto* layout = new QVBoxLayout(group);
    table_ = new QListWidget(group);
    table_->setObjectName(look_.listName);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setUniformItemSizes(true);
    table_->setFont(Theme::textFont(11));
    table_->setIconSize(QSize(kCheckMarkSize, kCheckMarkSize));
    layout->addWidget(table_);
    body()->addWidget(group);
    addOkCancel();
    connect(table_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleSelection(table_->row(item)); });
    // The filter lets Space reach toggleSelection before the list handles the key.
    table_->installEventFilter(this);
}

void CheckListPopover::setRows(const std::vector<std::string>& names) {
    table_->clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), table_);
        // Not checkable: the mark is an icon, so the list's own check box never shows or changes
        // the state.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (look_.fixedRowHeight) {
            item->setSizeHint(QSize(0, kRowHeight));
        }
    }
    for (int row = 0; row < table_->count(); ++row) {
        showMark(row);
    }
    // Between fewestRowsShown and kMostRowsShown rows are shown: with fewestRowsShown 4, one track
    // or four tracks both get room for four rows. std::clamp needs fewestRowsShown no larger than
    // kMostRowsShown.
    const int shown = std::clamp(table_->count(), look_.fewestRowsShown, kMostRowsShown);
    table_->setMinimumHeight(shown * kRowHeight + 8); // the frame, 8 px
    if (table_->count() > 0) {
        // A current row from the start lets Space work before any click.
        table_->setCurrentRow(0);
    }
}

bool CheckListPopover::eventFilter(QObject* watched, QEvent* event) {
    // Space flips the mark of the current row, as a click does.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggleSelection(table_->currentRow());
        // Consumed, so the list does not also handle the Space press.
        return true;
    }
    return GenericPopoverViewController::eventFilter(watched, event);
}

void CheckListPopover::toggleSelection(int row) {
    // currentRow() is -1 when the list has no current row, and that case does nothing.
    if (row < 0 || row >= table_->count()) {
        return;
    }
    flip(row);
    showMark(row);
}

void CheckListPopover::showMark(int row) {
    // Built once, on the first call, and shared by every list.
    static const QIcon on = checkMarkIcon(true);
    static const QIcon off = checkMarkIcon(false);
    const bool isChecked = checked(row);
    QListWidgetItem* item = table_->item(row);
    item->setIcon(isChecked ? on : off);
    item->setData(Qt::AccessibleDescriptionRole,
                  isChecked ? look_.checkedDescription : look_.uncheckedDescription);
}

} // namespace veltano

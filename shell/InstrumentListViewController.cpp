#include "shell/InstrumentListViewController.h"

#include "core/InstrumentCatalog.h"
#include "kit/Theme.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

InstrumentListViewController::InstrumentListViewController(InstrumentCatalog& catalog,
                                                           HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Instruments"), QStringLiteral("Instrument Selection"),
                                   std::move(help), parent),
      catalog_(catalog) {
    setObjectName("InstrumentList");
    instrumentData_ = catalog_.names();
    std::sort(instrumentData_.begin(), instrumentData_.end(),
              [](const std::string& a, const std::string& b) {
                  return QString::fromStdString(a).toCaseFolded().localeAwareCompare(
                             QString::fromStdString(b).toCaseFolded()) < 0;
              });
    for (const std::string& name : instrumentData_) {
        const auto record = catalog_.find(name);
        enabledInstrumentFlags_.push_back(record && record->visible);
    }

    auto* group = makeGroup(tr("VISIBLE INSTRUMENT SELECTION"), this);
    auto* layout = new QVBoxLayout(group);
    table_ = new QListWidget(group);
    table_->setObjectName("instrumentTable");
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setUniformItemSizes(true);
    table_->setFont(Theme::textFont(11));
    table_->setIconSize(QSize(kCheckMarkSize, kCheckMarkSize));
    for (const std::string& name : instrumentData_) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), table_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    for (int row = 0; row < table_->count(); ++row) {
        showMark(row);
    }
    table_->setMinimumHeight(std::min(14, table_->count()) * 27 + 8);
    layout->addWidget(table_);
    body()->addWidget(group);
    addOkCancel();
    if (table_->count() > 0) {
        table_->setCurrentRow(0);
    }

    connect(table_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleSelection(table_->row(item)); });
    table_->installEventFilter(this);
    setMinimumWidth(300);
}

bool InstrumentListViewController::eventFilter(QObject* watched, QEvent* event) {
    // Space flips the mark of the current row, as a click does.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggleSelection(table_->currentRow());
        return true;
    }
    return GenericPopoverViewController::eventFilter(watched, event);
}

bool InstrumentListViewController::checked(int row) const {
    return row >= 0 && row < static_cast<int>(enabledInstrumentFlags_.size()) &&
           enabledInstrumentFlags_[static_cast<std::size_t>(row)];
}

void InstrumentListViewController::toggleSelection(int row) {
    if (row < 0 || row >= static_cast<int>(enabledInstrumentFlags_.size())) {
        return;
    }
    enabledInstrumentFlags_[static_cast<std::size_t>(row)] = !checked(row);
    showMark(row);
}

void InstrumentListViewController::showMark(int row) {
    static const QIcon on = checkMarkIcon(true);
    static const QIcon off = checkMarkIcon(false);
    QListWidgetItem* item = table_->item(row);
    item->setIcon(checked(row) ? on : off);
    item->setData(Qt::AccessibleDescriptionRole, checked(row) ? tr("offered") : tr("not offered"));
}

void InstrumentListViewController::okButtonPushed() {
    for (std::size_t i = 0; i < instrumentData_.size(); ++i) {
        catalog_.setVisible(instrumentData_[i], enabledInstrumentFlags_[i]);
    }
    Q_EMIT visibleInstrumentsChanged();
    notifyOfClose();
}

} // namespace veltano

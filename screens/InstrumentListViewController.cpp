#include "screens/InstrumentListViewController.h"

#include "core/InstrumentCatalog.h"
#include "core/ui/Theme.h"

#include <QGroupBox>
#include <QListWidget>
#include <QShortcut>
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

    auto* group = makeGroup(tr("Visible Instrument Selection"), this);
    auto* layout = new QVBoxLayout(group);
    table_ = new QListWidget(group);
    table_->setObjectName("instrumentTable");
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setUniformItemSizes(true);
    table_->setFont(Theme::textFont(11));
    for (const std::string& name : instrumentData_) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), table_);
        // Marks change through toggleSelection only, so the row and its box agree.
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
    auto* space =
        new QShortcut(QKeySequence(Qt::Key_Space), table_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this] { toggleSelection(table_->currentRow()); });
    setMinimumWidth(300);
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
    table_->item(row)->setCheckState(checked(row) ? Qt::Checked : Qt::Unchecked);
}

void InstrumentListViewController::okButtonPushed() {
    for (std::size_t i = 0; i < instrumentData_.size(); ++i) {
        catalog_.setVisible(instrumentData_[i], enabledInstrumentFlags_[i]);
    }
    Q_EMIT visibleInstrumentsChanged();
    notifyOfClose();
}

} // namespace veltano

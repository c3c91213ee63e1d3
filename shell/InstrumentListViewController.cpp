/*
 * Loads every instrument name from the catalog, sorts the names, and keeps beside them one flag
 * per name for whether its record is visible. The check list shows these rows, and flip edits only
 * the local flags. OK writes each flag back to the catalog, emits visibleInstrumentsChanged and
 * closes.
 */
#include "shell/InstrumentListViewController.h"

#include "core/InstrumentCatalog.h"

#include <algorithm>

namespace veltano {

InstrumentListViewController::InstrumentListViewController(InstrumentCatalog& catalog,
                                                           HelpPages help, QWidget* parent)
    : CheckListPopover(tr("Instruments"), QStringLiteral("Instrument Selection"), std::move(help),
                       {.caption = tr("VISIBLE INSTRUMENT SELECTION"),
                        .listName = QStringLiteral("instrumentTable"),
                        .checkedDescription = tr("offered"),
                        .uncheckedDescription = tr("not offered")},
                       parent),
      catalog_(catalog) {
    setObjectName("InstrumentList");
    instrumentData_ = catalog_.names();
    std::sort(instrumentData_.begin(), instrumentData_.end(),
              [](const std::string& a, const std::string& b) {
                  // Both names are case-folded before the locale-aware compare, so "banjo" and
                  // "Banjo" sort together.
                  return QString::fromStdString(a).toCaseFolded().localeAwareCompare(
                             QString::fromStdString(b).toCaseFolded()) < 0;
              });
    for (const std::string& name : instrumentData_) {
        const auto record = catalog_.find(name);
        // A name without a record starts unchecked; the flags stay index-matched to
        // instrumentData_.
        enabledInstrumentFlags_.push_back(record && record->visible);
    }
    setRows(instrumentData_);
    setMinimumWidth(300);
}

bool InstrumentListViewController::checked(int row) const {
    // Rows outside the list read as unchecked.
    return row >= 0 && row < static_cast<int>(enabledInstrumentFlags_.size()) &&
           enabledInstrumentFlags_[static_cast<std::size_t>(row)];
}

void InstrumentListViewController::flip(int row) {
    enabledInstrumentFlags_[static_cast<std::size_t>(row)] = !checked(row);
}

void InstrumentListViewController::okButtonPushed() {
    for (std::size_t i = 0; i < instrumentData_.size(); ++i) {
        catalog_.setVisible(instrumentData_[i], enabledInstrumentFlags_[i]);
    }
    Q_EMIT visibleInstrumentsChanged();
    notifyOfClose();
}

} // namespace veltano

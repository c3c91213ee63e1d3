#pragma once
// The visible-instruments popover: every instrument of the table with a check mark for those the
// instrument popover offers. A click (or Space) on a row flips its mark; OK stores every mark,
// Cancel drops them.

#include "kit/GenericPopoverViewController.h"

#include <string>
#include <vector>

class QListWidget;

namespace veltano {

class InstrumentCatalog;

class InstrumentListViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    InstrumentListViewController(InstrumentCatalog& catalog, HelpPages help,
                                 QWidget* parent = nullptr);

    /// Every instrument name, sorted as a reader expects (case and accents aside).
    const std::vector<std::string>& instrumentData() const { return instrumentData_; }
    bool checked(int row) const;
    QListWidget* tableView() const { return table_; }

public Q_SLOTS:
    void toggleSelection(int row);
    void okButtonPushed() override;

Q_SIGNALS:
    /// OK stored the marks: lists of instruments are to be read again.
    void visibleInstrumentsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMark(int row);

    InstrumentCatalog& catalog_;
    std::vector<std::string> instrumentData_;
    std::vector<bool> enabledInstrumentFlags_;
    QListWidget* table_;
};

} // namespace veltano

#pragma once
// The visible-instruments popover: every instrument of the table with a check mark for those the
// instrument popover offers. A click (or Space) on a row flips its mark; OK stores every mark,
// Cancel drops them.

#include "kit/CheckListPopover.h"

#include <string>
#include <vector>

namespace veltano {

class InstrumentCatalog;

class InstrumentListViewController : public CheckListPopover {
    Q_OBJECT
public:
    InstrumentListViewController(InstrumentCatalog& catalog, HelpPages help,
                                 QWidget* parent = nullptr);

    /// Every instrument name, sorted as a reader expects (case and accents aside).
    const std::vector<std::string>& instrumentData() const { return instrumentData_; }
    bool checked(int row) const override;

public Q_SLOTS:
    void okButtonPushed() override;

Q_SIGNALS:
    /// OK stored the marks: lists of instruments are to be read again.
    void visibleInstrumentsChanged();

protected:
    void flip(int row) override;

private:
    InstrumentCatalog& catalog_;
    std::vector<std::string> instrumentData_;
    std::vector<bool> enabledInstrumentFlags_;
};

} // namespace veltano

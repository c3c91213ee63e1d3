#pragma once
// The first tool until the chord screen takes its place: the chord formulas of the current
// instrument, so the window is never empty.

#include "core/ui/ToolScreen.h"

class QLabel;
class QTableWidget;

namespace veltano {

class WelcomeScreen : public ToolScreen {
    Q_OBJECT
public:
    WelcomeScreen(VeltanoSharedData& shared, QWidget* parent = nullptr);
    void screenWillAppear() override;
    QTableWidget* table() const { return table_; }

private:
    void refresh();
    QLabel* heading_;
    QTableWidget* table_;
};

}  // namespace veltano

#pragma once
// The base of the panels that list things with a check mark each (the jam tool's tracks, the
// visible instruments): a framed list, a mark on every row, a click or Space on a row flipping its
// mark, the first row current, a height that follows the row count, and the OK and Cancel row. A
// subclass says what the rows are, whether a row is checked and what flipping it does; OK and
// Cancel stay its own.

#include "kit/GenericPopoverViewController.h"

#include <string>
#include <vector>

class QListWidget;

namespace veltano {

class CheckListPopover : public GenericPopoverViewController {
    Q_OBJECT
public:
    /// What sets one list apart from another.
    struct Look {
        QString caption;  // the frame's caption
        QString listName; // the list's object name
        /// Each row exactly `kRowHeight` tall, rather than as tall as the style makes it.
        bool fixedRowHeight = false;
        /// The list is at least this many rows high, and at most `kMostRowsShown`.
        int fewestRowsShown = 0;
        /// What a screen reader says of a checked row and of an unchecked one.
        QString checkedDescription;
        QString uncheckedDescription;
    };
    static constexpr int kRowHeight = 27;     // px
    static constexpr int kMostRowsShown = 14; // more rows scroll

    QListWidget* tableView() const { return table_; }
    virtual bool checked(int row) const = 0;

public Q_SLOTS:
    /// Flips a row's mark; nothing for a row the list lacks.
    void toggleSelection(int row);

protected:
    CheckListPopover(const QString& title, QString helpPage, HelpPages help, Look look,
                     QWidget* parent);

    /// Fills the list, one row a name, each with its mark; call once the subclass can answer
    /// `checked`.
    void setRows(const std::vector<std::string>& names);
    /// What flipping a row's mark does (the row is one of the list's).
    virtual void flip(int row) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMark(int row);

    Look look_;
    QListWidget* table_;
};

} // namespace veltano

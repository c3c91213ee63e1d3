#pragma once
// The scale reference popover: the current scale in the current key on one row of twelve
// semitones (interval names spelled for the key, the scale's notes, the others dimmed), and a
// generic grid of intervals, degrees and all twelve keys with the notes outside the major scale
// dimmed. It is filled each time it comes into view.

#include "kit/GenericPopoverViewController.h"

#include <string>
#include <vector>

class QTableWidget;

namespace veltano {

class BundleTables;
class InstrumentToolsModel;
class Selection;

class ScaleTable : public GenericPopoverViewController {
    Q_OBJECT
public:
    static constexpr int kColumns = 13; // a header, then semitones 0 to 11

    /// One cell of the grid.
    struct Cell {
        std::string text;
        bool dimmed = false;
    };
    /// A titled block of rows.
    struct Section {
        std::string title;
        std::vector<std::vector<Cell>> rows;
    };

    ScaleTable(const InstrumentToolsModel& model, const BundleTables& tables,
               const Selection& selection, HelpPages help, QWidget* parent = nullptr);

    /// The two sections for the selection's key and scale type as they are now.
    std::vector<Section> grid() const;
    /// The note names down the side of the generic grid.
    static const std::vector<std::string>& noteNames();

    QTableWidget* table() const { return table_; }
    /// Reads the selection again and redraws.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const InstrumentToolsModel& model_;
    const BundleTables& tables_;
    const Selection& selection_;
    QTableWidget* table_;
};

} // namespace veltano

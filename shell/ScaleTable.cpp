/*
 * Builds the scale reference popover. grid turns the selection's key and scale type, together with
 * the bundle's interval tables, into two titled sections of text cells. reload lays those cells
 * into one 13-column QTableWidget: a bold title row spanning every column for each section, then
 * rows with a bold header column and backgrounds chosen per cell. reload runs at construction and
 * again on each showEvent, so the table shows the selection as it is at that moment.
 */
#include "shell/ScaleTable.h"

#include "core/BundleTables.h"
#include "core/Selection.h"
#include "platform/QtText.h"
#include "theory/InstrumentToolsModel.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {

// A linear search. The interval lists hold at most twelve semitones, so this stays cheap.
bool contains(const std::vector<int>& list, int semitone) {
    return std::find(list.begin(), list.end(), semitone) != list.end();
}

// An index outside the list gives an empty string, so a short name table leaves blank cells
// instead of reading past the end.
std::string at(const std::vector<std::string>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)]
                                                       : std::string();
}

} // namespace

// Twelve names in semitone order starting at A. They serve both as row labels and as cell text in
// the generic grid.
const std::vector<std::string>& ScaleTable::noteNames() {
    static const std::vector<std::string> names = {
        "A", "A♯/B♭", "B", "C", "C♯/D♭", "D", "D♯/E♭", "E", "F", "F♯/G♭", "G", "G♯/A♭"};
    return names;
}

ScaleTable::ScaleTable(const InstrumentToolsModel& model, const BundleTables& tables,
                       const Selection& selection, HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Scale Table"), QStringLiteral("Scales"), std::move(help),
                                   parent),
      model_(model), tables_(tables), selection_(selection) {
    setObjectName(QStringLiteral("ScaleTable"));
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("scaleTableGrid"));
    table_->setColumnCount(kColumns);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setShowGrid(true);
    for (int c = 0; c < kColumns; ++c) {
        // The header column is 80 px and each semitone column 88 px, so the minimum width is 80 +
        // 12 * 88 + 4 = 1140. The 19 rows at 30 px are 3 for the first section plus 16 for the
        // second.
        table_->setColumnWidth(c, c == 0 ? 80 : 88);
    }
    table_->verticalHeader()->setDefaultSectionSize(30);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setMinimumSize(80 + 12 * 88 + 4, 19 * 30 + 4);
    body()->addWidget(table_, 1);
    reload();
}

std::vector<ScaleTable::Section> ScaleTable::grid() const {
    const std::string key = selection_.currentKey();
    const std::string type = selection_.scaleType();
    // The key's semitone number, used below as the offset from which the scale's notes are
    // counted.
    const int k = model_.noteNumberForString(key);
    const auto* found = tables_.scaleIntervalsBasic().find(type);
    // An unknown scale type gives an empty list, so every note cell of the reference row comes out
    // empty and dimmed.
    const std::vector<int> scale = found ? *found : std::vector<int>{};
    // Major is looked up by its translated name, so the bundle table's key must match the
    // translation. If it is missing, every note in the generic grid is dimmed and no degrees are
    // shown.
    const auto* majorFound = tables_.scaleIntervalsBasic().find(tr("Major").toStdString());
    const std::vector<int> major = majorFound ? *majorFound : std::vector<int>{};

    std::vector<Section> out(2);
    Section& reference = out[0];
    reference.title = tr("Scale Reference for %1 %2").arg(qs(key), qs(type)).toStdString();
    const auto& spelled =
        selection_.checkKeyIsFlat(key) ? tables_.intervalNamesFlat() : tables_.intervalNamesSharp();
    std::vector<Cell> names{{tr("Name:").toStdString(), false}};
    std::vector<Cell> notes{{tr("Notes:").toStdString(), false}};
    for (int c = 0; c < 12; ++c) {
        names.push_back({at(spelled, c), false});
        if (contains(scale, c)) {
            // The double modulo keeps the note index in 0 to 11 even for a negative sum: k = -1
            // with c = 0 gives (-1 + 12) % 12 = 11. For k = 3 and c = 4 the result is 7.
            notes.push_back({model_.realNoteName(((k + c) % 12 + 12) % 12), false});
        } else {
            // A semitone outside the scale gets an empty, dimmed cell, so the row still has twelve
            // cells and lines up with its columns.
            notes.push_back({{}, true});
        }
    }
    reference.rows = {names, notes};

    Section& generic = out[1];
    generic.title = tr("Generic Scale/Interval Reference Table").toStdString();
    std::vector<Cell> interval{{tr("Interval:").toStdString(), false}};
    std::vector<Cell> name{{tr("Name:").toStdString(), false}};
    std::vector<Cell> degree{{tr("Degree:").toStdString(), false}};
    for (int c = 0; c < 12; ++c) {
        // Intervals are numbered from 1, so semitone 0 is labelled "1".
        interval.push_back({std::to_string(c + 1), false});
        name.push_back({at(tables_.intervalNames(), c), false});
        const auto it = std::find(major.begin(), major.end(), c);
        std::string d;
        if (it != major.end()) {
            // Example: position 0 gives "1", position 1 gives "2/9", position 3 gives "4/11" and
            // position 5 gives "6/13". Semitones not in the major list leave the degree cell
            // empty.
            const int position = static_cast<int>(it - major.begin());
            // The even degrees of the major scale also name their compound intervals.
            d = position % 2 == 0
                    ? std::to_string(position + 1)
                    : std::to_string(position + 1) + "/" + std::to_string(position + 8);
        }
        degree.push_back({d, false});
    }
    generic.rows = {interval, name, degree};
    const auto& side = noteNames();
    for (int r = 0; r < 12; ++r) {
        std::vector<Cell> row{{side[static_cast<std::size_t>(r)], false}};
        for (int c = 0; c < 12; ++c) {
            // Row r starts on note r and cell c holds note (r + c) % 12. For r = 3 and c = 4 that
            // is index 7, "E". The cell is dimmed when semitone c is not in the major scale.
            row.push_back({side[static_cast<std::size_t>((r + c) % 12)], !contains(major, c)});
        }
        generic.rows.push_back(row);
    }
    return out;
}

void ScaleTable::reload() {
    const auto sections = grid();
    int rows = 0;
    for (const auto& s : sections) {
        // Each section needs a title row plus its own rows, 3 + 16 = 19 for the two sections grid
        // builds.
        rows += 1 + static_cast<int>(s.rows.size());
    }
    // Old spans are cleared before the rows are reset, so a title span from an earlier fill cannot
    // cover cells of the new layout.
    table_->clearSpans();
    table_->setRowCount(rows);
    const QColor text = palette().color(QPalette::WindowText);
    // Dimmed text is the window text colour at alpha 90, so it follows the palette.
    const QColor dimText(text.red(), text.green(), text.blue(), 90);
    int r = 0;
    for (std::size_t si = 0; si < sections.size(); ++si) {
        const Section& section = sections[si];
        auto* title = new QTableWidgetItem(qs(section.title));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setBackground(QColor(60, 132, 249, 70));
        table_->setItem(r, 0, title);
        // The title cell spans all 13 columns, so its text is not cut to the 80 px header column.
        table_->setSpan(r, 0, 1, kColumns);
        ++r;
        for (std::size_t ri = 0; ri < section.rows.size(); ++ri, ++r) {
            const bool even = ri % 2 == 0;
            // The rows of keys stand on a darker ground than the rows that name the columns.
            const bool keyRow = si == 1 && ri >= 3;
            for (int c = 0; c < kColumns; ++c) {
                // Every row built by grid has 1 + 12 = 13 cells, matching kColumns. A shorter row
                // would index past its end here.
                const Cell& cell = section.rows[ri][static_cast<std::size_t>(c)];
                auto* item = new QTableWidgetItem(qs(cell.text));
                item->setTextAlignment(Qt::AlignCenter);
                item->setForeground(cell.dimmed ? dimText : text);
                // The ground is chosen in order of priority: the header column first, then dimmed
                // cells, then even rows, which are lightened by 15% over the base.
                QColor ground = keyRow && c > 0 ? QColor(40, 40, 44) : QColor(26, 26, 30);
                if (c == 0) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                    ground = QColor(48, 52, 62);
                } else if (cell.dimmed) {
                    ground = QColor(20, 20, 22);
                } else if (even) {
                    ground = ground.lighter(115);
                }
                item->setBackground(ground);
                table_->setItem(r, c, item);
            }
        }
    }
}

void ScaleTable::showEvent(QShowEvent* event) {
    GenericPopoverViewController::showEvent(event);
    // Reloads after the base class has handled the show, so the grid reflects the key and scale
    // chosen since the popover was last open.
    reload();
}

} // namespace veltano

/*
 * Shows the current instrument and the notes of its strings in a heading, over a read-only
 * three-column table with one row per chord type: its name, its abbreviation and its interval
 * tokens. refresh rebuilds both from the shared data. It runs in the constructor and again on
 * every screenWillAppear, so an instrument changed elsewhere shows up when the screen returns.
 */
#include "screens/WelcomeScreen.h"

#include "core/VeltanoSharedData.h"
#include "core/ui/Theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltano {

WelcomeScreen::WelcomeScreen(VeltanoSharedData& shared, QWidget* parent)
    : ToolScreen(shared, "ChordsVC", "Chords", parent) {
    setObjectName("WelcomeScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    heading_ = new QLabel(this);
    heading_->setFont(Theme::textFont(14));
    heading_->setWordWrap(true);
    layout->addWidget(heading_);
    table_ = new QTableWidget(this);
    table_->setColumnCount(3);
    table_->setHorizontalHeaderLabels({tr("Chord"), tr("Symbol"), tr("Intervals")});
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(true);
    layout->addWidget(table_);
    refresh();
}

void WelcomeScreen::screenWillAppear() {
    ToolScreen::screenWillAppear();
    refresh();
}

void WelcomeScreen::refresh() {
    const std::string instrument = shared_.currentInstrument();
    QStringList strings;
    for (int note : shared_.instrumentStringNotes(instrument)) {
        // ((note % 12) + 12) % 12 maps any note number into 0..11, even a negative one. For
        // example, -1 gives 11 and 14 gives 2. That index then picks the flat spelling.
        strings << QString::fromStdString(BundleTables::flatNoteArray()[static_cast<std::size_t>(((note % 12) + 12) % 12)]);
    }
    heading_->setText(tr("Chord formulas for the %1 (%2)")
                          .arg(QString::fromStdString(instrument), strings.join(QLatin1Char(' '))));
    const auto types = shared_.allChordTypes();
    // The row count is set first so setItem can fill rows 0 to n-1. Old items in those cells are
    // replaced.
    table_->setRowCount(static_cast<int>(types->size()));
    int row = 0;
    for (const auto& name : *types) {
        const auto def = shared_.getChordTypeDefinition(name);
        QStringList tokens;
        // A chord type with no definition still gets its name and abbreviation, with an empty
        // interval cell.
        for (int i = 0; def && i < def->count(); ++i) {
            QString t = QString::fromStdString(def->rawNoteTypeArray()[static_cast<std::size_t>(i)]);
            // Optional tones are put in parentheses, so a token "9" marked optional shows as
            // "(9)".
            tokens << (def->optionalArray()[static_cast<std::size_t>(i)] ? "(" + t + ")" : t);
        }
        table_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(name)));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(shared_.chordAbbreviation(name))));
        // Tokens are joined with two spaces.
        table_->setItem(row, 2, new QTableWidgetItem(tokens.join(QStringLiteral("  "))));
        ++row;
    }
}

}  // namespace veltano

/*
 * Shows the tracks of a shared sequence as a check list whose marks read and write the sequence's
 * own row selection, so a click changes what plays at once. The constructor records each track's
 * state on opening, so Cancel can write those states back before closing.
 */
#include "jam/ui/TrackListViewController.h"

#include "midi/BSequence.h"

namespace veltano {

TrackListViewController::TrackListViewController(std::shared_ptr<BSequence> sequence,
                                                 HelpPages help, QWidget* parent)
    : CheckListPopover(tr("Tracks"), QStringLiteral("midiTrack"), std::move(help),
                       {.caption = tr("TRACK SELECTION"),
                        .listName = QStringLiteral("trackTable"),
                        .fixedRowHeight = true,
                        .fewestRowsShown = 4,
                        .checkedDescription = tr("playing"),
                        .uncheckedDescription = tr("silent")},
                       parent),
      sequence_(std::move(sequence)) {
    setObjectName("TrackList");
    // Without a sequence the list stays empty and nothing is recorded, so Cancel has no rows to
    // restore.
    if (sequence_) {
        trackData_ = sequence_->trackNames;
        for (int row = 0; row < static_cast<int>(trackData_.size()); ++row) {
            originalEnabledTracks_.push_back(sequence_->checkRow(row));
        }
    }
    // Called here, after trackData_ is filled, and not in the base constructor: setRows asks
    // checked() for every mark, and a virtual call made while the base is still being built would
    // not reach this class's override.
    setRows(trackData_);
    setMinimumWidth(320);
}

bool TrackListViewController::checked(int row) const {
    // False when there is no sequence.
    return sequence_ && sequence_->checkRow(row);
}

void TrackListViewController::flip(int row) {
    // At once: the track's next notes follow the switch while the piece plays.
    if (checked(row)) {
        sequence_->deselectRow(row);
    } else {
        sequence_->selectRow(row);
    }
}

void TrackListViewController::okButtonPushed() {
    // flip has already applied every switch to the sequence, so OK only has to close.
    notifyOfClose();
}

void TrackListViewController::cancelButtonPushed() {
    // Every recorded state is written back, also for rows never touched, so a row flipped twice
    // ends as it began.
    for (int row = 0; row < static_cast<int>(originalEnabledTracks_.size()); ++row) {
        if (originalEnabledTracks_[static_cast<std::size_t>(row)]) {
            sequence_->selectRow(row);
        } else {
            sequence_->deselectRow(row);
        }
    }
    notifyOfClose();
}

} // namespace veltano

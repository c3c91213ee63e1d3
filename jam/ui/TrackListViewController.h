#pragma once
// The track list of the jam tool: the tracks of the loaded piece with a mark for those that
// sound. A click (or Space) on a row switches the track at once, while the piece plays; OK keeps
// the switches, Cancel puts back those the list opened with.

#include "kit/GenericPopoverViewController.h"

#include <memory>
#include <string>
#include <vector>

class QListWidget;

namespace veltano {

class BSequence;

class TrackListViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    TrackListViewController(std::shared_ptr<BSequence> sequence, HelpPages help,
                            QWidget* parent = nullptr);

    const std::vector<std::string>& trackData() const { return trackData_; }
    bool enabled(int row) const;
    QListWidget* tableView() const { return table_; }

public Q_SLOTS:
    void toggleSelection(int row);
    void okButtonPushed() override;
    void cancelButtonPushed() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMark(int row);

    std::shared_ptr<BSequence> sequence_;
    std::vector<std::string> trackData_;
    std::vector<bool> originalEnabledTracks_; // one per track of the piece
    QListWidget* table_;
};

} // namespace veltano

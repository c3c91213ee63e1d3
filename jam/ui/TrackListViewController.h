#pragma once
// The track list of the jam tool: the tracks of the loaded piece with a mark for those that
// sound. A click (or Space) on a row switches the track at once, while the piece plays; OK keeps
// the switches, Cancel puts back those the list opened with.

#include "kit/CheckListPopover.h"

#include <memory>
#include <string>
#include <vector>

namespace veltano {

class BSequence;

class TrackListViewController : public CheckListPopover {
    Q_OBJECT
public:
    TrackListViewController(std::shared_ptr<BSequence> sequence, HelpPages help,
                            QWidget* parent = nullptr);

    const std::vector<std::string>& trackData() const { return trackData_; }
    /// Whether the track sounds.
    bool checked(int row) const override;

public Q_SLOTS:
    void okButtonPushed() override;
    void cancelButtonPushed() override;

protected:
    void flip(int row) override;

private:
    std::shared_ptr<BSequence> sequence_;
    std::vector<std::string> trackData_;
    std::vector<bool> originalEnabledTracks_; // one per track of the piece
};

} // namespace veltano

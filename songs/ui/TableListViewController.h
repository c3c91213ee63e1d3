#pragma once
// The song list popover: the heading "SONG LIST", the table of songs, OK and Cancel. OK opens the
// song of the highlighted row and shows it in the detail view; Cancel only closes.

#include "kit/GenericPopoverViewController.h"

#include <functional>
#include <string>

namespace veltano {

class SongListDelegate;
class SongListTableViewController;

class TableListViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    TableListViewController(SongListDelegate* delegate, HelpPages help, QWidget* parent = nullptr);

    SongListTableViewController* songListTableView() const { return list_; }
    /// Runs on OK with the chosen row's name (empty when none was chosen).
    std::function<void(const std::string&)> setSongDetailForName;

public Q_SLOTS:
    void okButtonPushed() override;

private:
    SongListTableViewController* list_;
};

} // namespace veltano

#include "songs/ui/TableListViewController.h"

#include "songs/ui/SongListTableViewController.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace veltano {

TableListViewController::TableListViewController(SongListDelegate* delegate, HelpPages help,
                                                 QWidget* parent)
    : GenericPopoverViewController(tr("SONG LIST"), QStringLiteral("Song Writer"), std::move(help),
                                   parent) {
    setObjectName(QStringLiteral("SongList"));
    auto* group = makeGroup(tr("STORED SONGS"), this);
    auto* layout = new QVBoxLayout(group);
    list_ = new SongListTableViewController(delegate, group);
    layout->addWidget(list_);
    body()->addWidget(group);
    addOkCancel();
}

void TableListViewController::okButtonPushed() {
    // OK opens the highlighted row, clicked or reached with the keys; when its song was not
    // opened (the user kept the one being worked on) the list stays.
    if (list_->rowCount() > 0 && !list_->chooseHighlightedRow()) {
        return;
    }
    const std::string name = list_->currentCellName();
    notifyOfClose();
    if (setSongDetailForName && !name.empty()) {
        setSongDetailForName(name);
    }
}

} // namespace veltano

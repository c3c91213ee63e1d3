#pragma once
// The table of stored songs, sorted by name: "1 - Name" per row, each with a delete button. A
// click on a row opens that song; the delete button asks once more ("Delete") before the song
// goes. The rows stand for songs by their row id, so a row always deletes the song it shows.

#include "songs/SongStore.h"

#include <QWidget>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace veltano {

/// The song writer, as the song list sees it.
class SongListDelegate {
public:
    virtual ~SongListDelegate() = default;
    virtual std::vector<SongStore::Row> songRows() = 0;
    /// A row was chosen: the song becomes the working song and shows in the detail view. False
    /// when it did not (the user kept the song being worked on).
    virtual bool songRowSelected(const SongStore::Row& row) = 0;
    /// False when the store refused the deletion.
    virtual bool deleteSongRow(std::size_t row) = 0;
};

class SongListTableViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30; // px

    explicit SongListTableViewController(SongListDelegate* delegate, QWidget* parent = nullptr);

    void reload();
    int rowCount() const;
    QString rowText(int row) const;
    /// Chooses a row as a click does; false when its song was not opened, and the highlight
    /// goes back to where it was.
    bool chooseRow(int row);
    /// Chooses the highlighted row unless its song is open already; false when there is none or
    /// its song was not opened.
    bool chooseHighlightedRow();
    /// The delete button of a row; a first press arms it, a second deletes.
    QPushButton* deleteButton(int row) const;
    /// Highlights the row of a name (row 0 when absent) without opening it: the song of that
    /// name is the one open.
    void selectSongByName(const std::string& name);
    const std::string& currentCellName() const { return currentCellName_; }
    QListWidget* songListTable() const { return songListTable_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deletePressed(int row);
    /// Opens the song of `row`; when it is not opened the highlight goes back to `restore`.
    bool choose(int row, int restore);

    SongListDelegate* delegate_;
    QListWidget* songListTable_;
    std::vector<SongStore::Row> rows_;
    std::vector<QPushButton*> deleteButtons_;
    int armedRow_ = -1;
    int chosenRow_ = -1;      // the row whose song is open
    int rowBeforePress_ = -1; // the highlight before a click moved it
    std::string currentCellName_;
};

} // namespace veltano

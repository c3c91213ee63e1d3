#pragma once
// The jam tool's file browser: the improviser pieces shipped with the application and the MIDI
// files other applications handed over ("Inbox"), with the details of the selected piece (title,
// key, tempo, time signature, duration, comments). OK opens the piece, Cancel leaves the piece in
// the player as it was, "Other File…" opens the system's file dialog.
//
// Every row keeps its file's real path; a selected piece is read for its details only, so the
// player is not touched until OK.

#include "core/NotificationNames.h"
#include "jam/ImproviserLibrary.h"
#include "kit/GenericPopoverViewController.h"
#include "platform/NotificationCenter.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace veltano {

/// What the browser shows of a piece.
struct PieceDetails {
    QString title;
    QString key;
    QString tempo;         // "96 bpm"
    QString timeSignature; // "4/4"
    QString duration;      // "01:00"
    QString comments;
};

class OpenFileViewController : public GenericPopoverViewController {
    Q_OBJECT
public:
    struct Services {
        /// The details of a piece, or nothing with the reason when it cannot be read.
        std::function<std::optional<PieceDetails>(const ImproviserEntry&, QString* error)> details;
        std::function<void(const ImproviserEntry&)> open;
        std::function<void()> cancelled;
        /// The system's file dialog, instead of this browser.
        std::function<void()> browse;
        /// Asked again when the application comes to the front (files may have arrived).
        NotificationCenter* notifications = nullptr;
    };

    OpenFileViewController(std::string piecesFolder, std::string inboxFolder, Services services,
                           HelpPages help, QWidget* parent = nullptr);

    QListWidget* fretlightTableView() const { return fretlightTable_; }
    QListWidget* myMIDITableView() const { return myMidiTable_; }
    const std::vector<ImproviserEntry>& fretlightDirectoryContents() const { return pieces_; }
    const std::vector<ImproviserEntry>& downloadedDirectoryContents() const { return inbox_; }
    const std::optional<ImproviserEntry>& currentPiece() const { return current_; }
    QString titleText() const;
    QString detailText() const;

    /// Selects the row of the piece at `path` when a list holds it, else the first shipped piece.
    void selectPath(const std::string& path);
    void selectSong(bool inbox, int row);
    void reloadLocalSongData();

public Q_SLOTS:
    void okButtonPushed() override;
    void cancelButtonPushed() override;

private:
    void fill(QListWidget* table, const std::vector<ImproviserEntry>& entries);
    void showDetails(const std::optional<PieceDetails>& details, const QString& error);

    std::string piecesFolder_, inboxFolder_;
    Services services_;
    std::vector<ImproviserEntry> pieces_, inbox_;
    std::optional<ImproviserEntry> current_;
    QListWidget* fretlightTable_;
    QListWidget* myMidiTable_;
    QLabel* titleLabel_;
    QLabel* keyLabel_;
    QLabel* bpmLabel_;
    QLabel* timeSignatureLabel_;
    QLabel* durationLabel_;
    QPlainTextEdit* comments_;
    NotificationCenter::Token foreground_;
};

} // namespace veltano

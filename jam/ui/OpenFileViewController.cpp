/*
 * The piece picker popover: one list shows the pieces shipped in the pieces folder and another the
 * files found in the inbox folder, with a single selection shared across both. Picking a row asks
 * services_.details for the piece's metadata, shows it, and enables Open only when details came
 * back. Open, Cancel and "Other File…" each close the popover with notifyOfClose and then call
 * their service callback, which is copied beforehand. The inbox list is reread whenever the app
 * returns to the foreground, keeping the chosen inbox file selected if it is still there.
 */
#include "jam/ui/OpenFileViewController.h"
#include "core/NotificationNames.h"

#include "kit/Theme.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace veltano {

namespace {
// A read-only value in the metadata form; its text can be selected with the mouse, and the object
// name lets it be found by name.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(160);
    return label;
}
} // namespace

OpenFileViewController::OpenFileViewController(std::string piecesFolder, std::string inboxFolder,
                                               Services services, HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Open a Piece"), QStringLiteral("openFile"), std::move(help),
                                   parent),
      piecesFolder_(std::move(piecesFolder)), inboxFolder_(std::move(inboxFolder)),
      services_(std::move(services)) {
    setObjectName("OpenFile");

    auto* songs = makeGroup(tr("SONG LIST"), this);
    auto* songsLayout = new QVBoxLayout(songs);
    songsLayout->addWidget(new QLabel(tr("Improviser pieces"), songs));
    fretlightTable_ = new QListWidget(songs);
    fretlightTable_->setObjectName("fretlightTableView");
    songsLayout->addWidget(fretlightTable_, 3);
    songsLayout->addWidget(new QLabel(tr("Handed over (Inbox)"), songs));
    myMidiTable_ = new QListWidget(songs);
    myMidiTable_->setObjectName("myMIDITableView");
    songsLayout->addWidget(myMidiTable_, 2);
    // Both lists allow one selected row at a time and share the same font and width.
    for (QListWidget* t : {fretlightTable_, myMidiTable_}) {
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setUniformItemSizes(true);
        t->setFont(Theme::textFont(11));
        t->setMinimumWidth(260);
    }

    auto* meta = makeGroup(tr("METADATA"), this);
    auto* form = new QFormLayout;
    titleLabel_ = valueLabel(meta, "titleLabel");
    QFont big = titleLabel_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    titleLabel_->setFont(big);
    keyLabel_ = valueLabel(meta, "keyLabel");
    bpmLabel_ = valueLabel(meta, "bpmLabel");
    timeSignatureLabel_ = valueLabel(meta, "timeSignatureLabel");
    durationLabel_ = valueLabel(meta, "durationLabel");
    form->addRow(tr("Key"), keyLabel_);
    form->addRow(tr("Tempo"), bpmLabel_);
    form->addRow(tr("Time"), timeSignatureLabel_);
    form->addRow(tr("Length"), durationLabel_);
    comments_ = new QPlainTextEdit(meta);
    comments_->setObjectName("commentsView");
    comments_->setReadOnly(true);
    comments_->setMinimumSize(280, 110);
    auto* metaLayout = new QVBoxLayout(meta);
    metaLayout->addWidget(titleLabel_);
    metaLayout->addLayout(form);
    metaLayout->addWidget(comments_, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(songs, 1);
    row->addWidget(meta, 1);
    body()->addLayout(row, 1);

    QHBoxLayout* buttons = addOkCancel();
    auto* browse = new QPushButton(tr("Other File…"), this);
    browse->setObjectName("fileBrowserButton");
    browse->setToolTip(tr("Choose a MIDI file anywhere with the system's file dialog"));
    auto* search = new QPushButton(tr("Find MIDI Files…"), this);
    search->setObjectName("searchButton");
    search->setToolTip(tr("Open a web site with free MIDI files in the browser"));
    buttons->insertWidget(0, search);
    buttons->insertWidget(0, browse);
    okButton()->setText(tr("Open"));

    // A current row of -1 means no row, so it is ignored rather than passed to selectSong.
    connect(fretlightTable_, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0) {
            selectSong(false, r);
        }
    });
    connect(myMidiTable_, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0) {
            selectSong(true, r);
        }
    });
    connect(fretlightTable_, &QListWidget::itemDoubleClicked, this, [this] { okButtonPushed(); });
    connect(myMidiTable_, &QListWidget::itemDoubleClicked, this, [this] { okButtonPushed(); });
    // The callback is copied into a local before notifyOfClose, so it is still called from the
    // local after the popover has been told to close; nothing is called when no browse service was
    // given.
    connect(browse, &QPushButton::clicked, this, [this] {
        auto browseNow = services_.browse;
        notifyOfClose();
        if (browseNow) {
            browseNow();
        }
    });
    connect(search, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.mutopiaproject.org/")));
    });

    pieces_ = ImproviserLibrary::shippedPieces(piecesFolder_);
    fill(fretlightTable_, pieces_);
    reloadLocalSongData();
    if (services_.notifications) {
        // The observer holds a QPointer, so once the popover is destroyed a late foreground
        // notification does nothing; foreground_ keeps the registration token.
        QPointer<OpenFileViewController> self(this);
        foreground_ = services_.notifications->addObserver(notify::kEnterForeground,
                                                           [self](const Notification&) {
                                                               if (self) {
                                                                   self->reloadLocalSongData();
                                                               }
                                                           });
    }
    setMinimumSize(640, 460);
}

void OpenFileViewController::fill(QListWidget* table, const std::vector<ImproviserEntry>& entries) {
    // Signals are blocked while refilling, so clearing and adding rows never reaches selectSong.
    // Rows are numbered from 1, so entry 0 named "Blues" shows as "1 Blues".
    const QSignalBlocker block(table);
    table->clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Names from outside are data, never a format.
        auto* item = new QListWidgetItem(QString::number(i + 1) + QLatin1Char(' ') +
                                             QString::fromStdString(entries[i].name),
                                         table);
        item->setSizeHint(QSize(0, 25));
        item->setToolTip(QString::fromStdString(entries[i].path));
    }
}

void OpenFileViewController::reloadLocalSongData() {
    inbox_ = ImproviserLibrary::inboxFiles(inboxFolder_);
    // The chosen entry is kept across the refill so its row can be selected again when its path is
    // still in the new inbox list; if the path is gone, no inbox row is selected but current_
    // stays as it was.
    const std::optional<ImproviserEntry> keep = current_;
    fill(myMidiTable_, inbox_);
    if (keep) {
        for (std::size_t i = 0; i < inbox_.size(); ++i) {
            if (inbox_[i].path == keep->path) {
                // The row is selected with signals blocked, so the details are not looked up again
                // and the other list keeps its state.
                const QSignalBlocker block(myMidiTable_);
                myMidiTable_->setCurrentRow(static_cast<int>(i));
            }
        }
    }
}

// The inbox list is searched before the shipped list. A path found in neither selects the first
// shipped piece, and with no shipped pieces nothing is selected. Signals are not blocked here, so
// the selection runs selectSong and loads the details.
void OpenFileViewController::selectPath(const std::string& path) {
    for (std::size_t i = 0; i < inbox_.size(); ++i) {
        if (inbox_[i].path == path) {
            myMidiTable_->setCurrentRow(static_cast<int>(i));
            return;
        }
    }
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (pieces_[i].path == path) {
            fretlightTable_->setCurrentRow(static_cast<int>(i));
            return;
        }
    }
    if (!pieces_.empty()) {
        fretlightTable_->setCurrentRow(0);
    }
}

void OpenFileViewController::selectSong(bool inbox, int row) {
    const auto& list = inbox ? inbox_ : pieces_;
    // A row outside the chosen list is ignored, leaving the current selection and details
    // unchanged.
    if (row < 0 || row >= static_cast<int>(list.size())) {
        return;
    }
    // One selection across both lists.
    QListWidget* other = inbox ? fretlightTable_ : myMidiTable_;
    {
        // The other list's row is cleared with its signals blocked, so its row change to -1 does
        // not call back into selectSong.
        const QSignalBlocker block(other);
        other->clearSelection();
        other->setCurrentRow(-1);
    }
    current_ = list[static_cast<std::size_t>(row)];
    QString error;
    // Without a details service the result is empty, so the metadata shows the error text and Open
    // stays disabled.
    const auto details = services_.details ? services_.details(*current_, &error) : std::nullopt;
    showDetails(details, error);
    // When no details came back, the title falls back to the entry's own name instead of staying
    // blank.
    if (!details) {
        titleLabel_->setText(QString::fromStdString(current_->name));
    }
    okButton()->setEnabled(details.has_value());
}

void OpenFileViewController::showDetails(const std::optional<PieceDetails>& d,
                                         const QString& error) {
    titleLabel_->setText(d ? d->title : QString());
    keyLabel_->setText(d ? d->key : QString());
    bpmLabel_->setText(d ? d->tempo : QString());
    timeSignatureLabel_->setText(d ? d->timeSignature : QString());
    durationLabel_->setText(d ? d->duration : QString());
    // When no details are given, the comments show the failure message followed on the next line
    // by whatever error text the details service left.
    comments_->setPlainText(d ? d->comments : tr("Unable to open MIDI file.") + "\n" + error);
}

QString OpenFileViewController::titleText() const {
    return titleLabel_->text();
}

// The five values are joined with '|', for example "C|120|4/4|01:00|A slow blues".
QString OpenFileViewController::detailText() const {
    return QStringList{keyLabel_->text(), bpmLabel_->text(), timeSignatureLabel_->text(),
                       durationLabel_->text(), comments_->toPlainText()}
        .join(QLatin1Char('|'));
}

void OpenFileViewController::okButtonPushed() {
    // Open is called only when a row is chosen, Open is enabled and an open service exists;
    // otherwise the button just closes the popover. The entry and the callback are copied before
    // closing.
    if (current_ && okButton()->isEnabled() && services_.open) {
        const ImproviserEntry chosen = *current_;
        auto open = services_.open;
        notifyOfClose();
        open(chosen);
        return;
    }
    notifyOfClose();
}

void OpenFileViewController::cancelButtonPushed() {
    // The popover closes first and the cancelled callback, if given, runs afterwards from its
    // local copy.
    auto cancelled = services_.cancelled;
    notifyOfClose();
    if (cancelled) {
        cancelled();
    }
}

} // namespace veltano

/*
 * Shows a popover list of the catalog's instruments, where each row has a drawn mark saying
 * whether that instrument is offered. The constructor copies the catalog's names, sorts them
 * case-insensitively in locale order, and reads each name's visible flag into
 * enabledInstrumentFlags_. Names, flags and list rows all share one index. Clicks and the space
 * key flip only the local flag and redraw its mark. The catalog is changed only when OK writes
 * every flag back, emits visibleInstrumentsChanged and closes.
 */
#include "screens/InstrumentListViewController.h"

#include "core/InstrumentCatalog.h"
#include "core/ui/Theme.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {
// The side of the mark in logical pixels, also used as the list's icon size.
constexpr int kMarkSize = 18; // px

/// The mark of a row: a green box with a tick, or an empty box; drawn for 1× and 2× screens.
QIcon markIcon(bool on) {
    QIcon icon;
    // Each mark is drawn at device pixel ratios 1 and 2 (18 and 36 physical pixels), so the icon
    // has a sharp pixmap for both kinds of screen.
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pm(QSize(kMarkSize, kMarkSize) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The 1.5 px inset keeps the border stroke inside the pixmap. The box is 15 by 15.
        const QRectF box(1.5, 1.5, kMarkSize - 3, kMarkSize - 3);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alternateNote());
            p.drawRoundedRect(box, 3.5, 3.5);
            QPainterPath tick;
            // The tick's points are fractions of the box, so the tick scales with kMarkSize.
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.79, box.top() + box.height() * 0.3);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(Theme::named("popoverBorder", QColor(78, 78, 88)).lighter(130), 1.2));
            p.setBrush(Theme::named("controlBackground", QColor(48, 48, 55)));
            p.drawRoundedRect(box, 3.5, 3.5);
        }
        icon.addPixmap(pm);
    }
    return icon;
}
} // namespace

InstrumentListViewController::InstrumentListViewController(InstrumentCatalog& catalog,
                                                           HelpPages help, QWidget* parent)
    : GenericPopoverViewController(tr("Instruments"), QStringLiteral("Instrument Selection"),
                                   std::move(help), parent),
      catalog_(catalog) {
    setObjectName("InstrumentList");
    instrumentData_ = catalog_.names();
    // Folding case before the locale-aware compare makes names that differ only in case sort next
    // to each other.
    std::sort(instrumentData_.begin(), instrumentData_.end(),
              [](const std::string& a, const std::string& b) {
                  return QString::fromStdString(a).toCaseFolded().localeAwareCompare(
                             QString::fromStdString(b).toCaseFolded()) < 0;
              });
    for (const std::string& name : instrumentData_) {
        // A name with no catalog record counts as not offered.
        const auto record = catalog_.find(name);
        enabledInstrumentFlags_.push_back(record && record->visible);
    }

    auto* group = makeGroup(tr("VISIBLE INSTRUMENT SELECTION"), this);
    auto* layout = new QVBoxLayout(group);
    table_ = new QListWidget(group);
    table_->setObjectName("instrumentTable");
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setUniformItemSizes(true);
    table_->setFont(Theme::textFont(11));
    table_->setIconSize(QSize(kMarkSize, kMarkSize));
    for (const std::string& name : instrumentData_) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), table_);
        // Rows can be selected but cannot be edited or checked by the user. The state is shown
        // only by the icon, not by Qt's check state.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    for (int row = 0; row < table_->count(); ++row) {
        showMark(row);
    }
    // The list is tall enough for up to 14 rows of 27 px plus 8. For example, 20 instruments give
    // 14*27+8 = 386 px, 3 give 89 px, and none give 8 px.
    table_->setMinimumHeight(std::min(14, table_->count()) * 27 + 8);
    layout->addWidget(table_);
    body()->addWidget(group);
    addOkCancel();
    if (table_->count() > 0) {
        // Row 0 is made current so the space key works before any click.
        table_->setCurrentRow(0);
    }

    connect(table_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleSelection(table_->row(item)); });
    table_->installEventFilter(this);
    setMinimumWidth(300);
}

bool InstrumentListViewController::eventFilter(QObject* watched, QEvent* event) {
    // Space flips the mark of the current row, as a click does.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // currentRow is -1 when no row is current, and toggleSelection ignores it.
        toggleSelection(table_->currentRow());
        // Returning true consumes the space press, so the list does not also act on it.
        return true;
    }
    return GenericPopoverViewController::eventFilter(watched, event);
}

// Rows outside the flag vector read as not offered.
bool InstrumentListViewController::checked(int row) const {
    return row >= 0 && row < static_cast<int>(enabledInstrumentFlags_.size()) &&
           enabledInstrumentFlags_[static_cast<std::size_t>(row)];
}

void InstrumentListViewController::toggleSelection(int row) {
    if (row < 0 || row >= static_cast<int>(enabledInstrumentFlags_.size())) {
        return;
    }
    enabledInstrumentFlags_[static_cast<std::size_t>(row)] = !checked(row);
    showMark(row);
}

void InstrumentListViewController::showMark(int row) {
    // Both icons are drawn once, on the first call, and shared by every row and every instance.
    static const QIcon on = markIcon(true);
    static const QIcon off = markIcon(false);
    QListWidgetItem* item = table_->item(row);
    item->setIcon(checked(row) ? on : off);
    // The accessible description gives the state as text, since the icon alone carries no words.
    item->setData(Qt::AccessibleDescriptionRole, checked(row) ? tr("offered") : tr("not offered"));
}

void InstrumentListViewController::okButtonPushed() {
    // Every name is written back, changed or not, using the shared index into names and flags.
    for (std::size_t i = 0; i < instrumentData_.size(); ++i) {
        catalog_.setVisible(instrumentData_[i], enabledInstrumentFlags_[i]);
    }
    // The signal is sent after the catalog is updated, so listeners read the new visibility.
    Q_EMIT visibleInstrumentsChanged();
    notifyOfClose();
}

} // namespace veltano

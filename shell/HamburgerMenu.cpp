/*
 * Shows the menu model's sections as a two-column popup tree: item rows carry their identifier,
 * titled sections become collapsible headers holding their rows as children, and column 1 holds a
 * check mark or the header's arrow. popupAt clears any pending choice, calls reload to refresh the
 * model and rebuild every row, then places and shows the panel. Clicks and activations go through
 * rowActivated, which either toggles a header or passes an enabled row's identifier to choose.
 * choose hides the panel and delivers the identifier 50 ms later. Every rebuild or toggle resizes
 * the panel from preferredSize.
 */
#include "shell/HamburgerMenu.h"

#include "core/MenuController.h"
#include "kit/IconCache.h"
#include "kit/Theme.h"
#include "shell/RootController.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace veltano {

namespace {
// Stored in column 0 of item rows: the item's identifier, read back by rowActivated and
// visibleRows.
constexpr int kIdentifierRole = Qt::UserRole + 1;
// Stored in column 0 of header rows only: the section's position in the model's sections; a valid
// value is what marks a row as a header.
constexpr int kHeaderRole = Qt::UserRole + 2;

// Rows 50 high and section headers 40, whatever the style would make of them.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The header role lives in column 0, so column 1 of a header (its arrow) reads its
        // column-0 sibling to get the header height as well.
        const bool header = index.siblingAtColumn(0).data(kHeaderRole).isValid();
        size.setHeight(header ? HamburgerMenu::kSectionHeight : HamburgerMenu::kRowHeight);
        return size;
    }
};
} // namespace

HamburgerMenu::HamburgerMenu(MenuController& model, QWidget* parent,
                             std::function<void(const QString&)> deliver)
    : QFrame(parent, Qt::Popup), model_(model),
      deliver_(deliver ? std::move(deliver)
                       : std::function<void(const QString&)>(&RootController::showItem)) {
    setObjectName("HamburgerMenu");
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    auto* border = new QLabel(tr("Menu"), this);
    border->setFont(Theme::textFont(11));
    border->setAlignment(Qt::AlignHCenter);
    layout->addWidget(border);
    table_ = new QTreeWidget(this);
    table_->setColumnCount(2);
    table_->header()->hide();
    table_->header()->setStretchLastSection(false);
    table_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    table_->header()->resizeSection(1, 28);
    table_->setRootIsDecorated(false);
    table_->setIndentation(0);
    table_->setIconSize(QSize(24, 24));
    table_->setUniformRowHeights(false);
    table_->setItemDelegate(new RowHeightDelegate(table_));
    table_->setFrameShape(QFrame::NoFrame);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(table_);
    // Both signals land in rowActivated; a row that sends both still delivers once, since choose
    // ignores a second identifier while one is pending.
    connect(table_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* row) { rowActivated(row); });
    connect(table_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* row) { rowActivated(row); });
}

void HamburgerMenu::reload() {
    model_.updateMenus();
    table_->clear();
    // Counts every section, titled or not, so a header's stored index matches its position in
    // sections(); an untitled section has no header, and toggleSection finds nothing for its
    // index.
    int section = 0;
    for (const auto& s : model_.sections()) {
        QTreeWidgetItem* parent = nullptr;
        if (s.title) {
            parent = new QTreeWidgetItem(table_);
            parent->setText(0, tr(s.title->c_str()));
            parent->setData(0, kHeaderRole, section);
            parent->setIcon(1, IconCache::icon("arrowtriangle.forward.fill"));
            parent->setSizeHint(0, QSize(-1, kSectionHeight));
            QFont f = Theme::textFont(14);
            f.setBold(true);
            parent->setFont(0, f);
            parent->setFlags(Qt::ItemIsEnabled);
        }
        for (const auto& item : s.items) {
            // Rows of a titled section become children of its header; rows of an untitled section
            // sit at top level and always show.
            auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(table_);
            row->setText(0, QString::fromStdString(item->title()));
            row->setIcon(0, item->iconName().empty()
                                ? QIcon()
                                : IconCache::icon(QString::fromStdString(item->iconName())));
            row->setData(0, kIdentifierRole, QString::fromStdString(item->identifier()));
            row->setSizeHint(0, QSize(-1, kRowHeight));
            row->setFont(0, Theme::textFont(12));
            if (item->checked()) {
                row->setText(1, QStringLiteral("✓"));
            }
            // Status 2 takes the alternate tint and any other status the selected tint; the check
            // column always gets it, the title only for status 1 or 2.
            const QColor tint =
                item->status() == 2 ? Theme::alternateNote() : Theme::selectedNote();
            row->setForeground(1, tint);
            if (item->status() == 1 || item->status() == 2) {
                row->setForeground(0, tint);
            }
            if (!item->enabled()) {
                row->setFlags(Qt::NoItemFlags); // drawn dimmed and never chosen
            } else {
                row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
        }
        if (parent) {
            // Each rebuild starts with every titled section closed, whatever was open before.
            parent->setExpanded(false);
        }
        ++section;
    }
    resizeToPreferred();
}

void HamburgerMenu::popupAt(QWidget* anchor) {
    // Clearing here also drops a delivery still waiting on its timer, since the timer delivers
    // only a non-empty selection_.
    selection_.clear();
    reload();
    if (anchor) {
        // Puts the panel's top-left corner at the anchor's bottom-left corner in screen
        // coordinates; with no anchor the panel keeps its last position.
        move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    }
    show();
    table_->setFocus();
}

void HamburgerMenu::toggleSection(int section) {
    for (int i = 0; i < table_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = table_->topLevelItem(i);
        if (top->data(0, kHeaderRole).isValid() && top->data(0, kHeaderRole).toInt() == section) {
            // Acts on the first header with that index: flips it, swaps its arrow between forward
            // and down, and resizes the panel to the new row count.
            const bool open = !top->isExpanded();
            top->setExpanded(open);
            top->setIcon(1, IconCache::icon(open ? "arrowtriangle.down.fill"
                                                 : "arrowtriangle.forward.fill"));
            resizeToPreferred();
            return;
        }
    }
}

bool HamburgerMenu::isSectionOpen(int section) const {
    for (int i = 0; i < table_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = table_->topLevelItem(i);
        if (top->data(0, kHeaderRole).isValid() && top->data(0, kHeaderRole).toInt() == section) {
            return top->isExpanded();
        }
    }
    return false;
}

void HamburgerMenu::rowActivated(QTreeWidgetItem* row) {
    if (!row) {
        return;
    }
    if (row->data(0, kHeaderRole).isValid()) {
        toggleSection(row->data(0, kHeaderRole).toInt());
        return;
    }
    if (!(row->flags() & Qt::ItemIsEnabled)) {
        return;
    }
    choose(row->data(0, kIdentifierRole).toString());
}

void HamburgerMenu::choose(const QString& identifier) {
    // The identifier stays in selection_ until the timer runs, so a second choice within those 50
    // ms, with the same or another identifier, is dropped.
    if (identifier.isEmpty() || !selection_.isEmpty()) {
        return; // nothing chosen, or a choice already on its way
    }
    selection_ = identifier;
    hide();
    // Delivered just after the panel has gone, exactly once.
    QTimer::singleShot(50, this, [this] {
        // Copied and cleared before delivering, so the callback can open the menu again or choose
        // anew without being blocked.
        const QString chosen = selection_;
        selection_.clear();
        if (!chosen.isEmpty() && deliver_) {
            deliver_(chosen);
        }
    });
}

QSize HamburgerMenu::preferredSize() const {
    // Example: padding 85, one untitled row 50, and one closed titled section 40 plus a 10 gap
    // give 185; opening that section with 3 rows adds 150, for 335.
    int height = kPadding;
    for (int i = 0; i < table_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = table_->topLevelItem(i);
        if (top->data(0, kHeaderRole).isValid()) {
            height += kSectionHeight + kSectionGap +
                      (top->isExpanded() ? kRowHeight * top->childCount() : 0);
        } else {
            height += kRowHeight;
        }
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The height is capped at 95% of the screen's available height (950 for 1000), and the tree
    // scrolls past that; with no screen at all it is not capped.
    const int limit =
        screen ? static_cast<int>(0.95 * screen->availableGeometry().height()) : height;
    return QSize(kWidth, std::min(height, limit));
}

void HamburgerMenu::resizeToPreferred() {
    resize(preferredSize());
}

QStringList HamburgerMenu::visibleRows() const {
    QStringList rows;
    for (int i = 0; i < table_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = table_->topLevelItem(i);
        if (!top->data(0, kHeaderRole).isValid()) {
            rows << top->data(0, kIdentifierRole).toString();
            continue;
        }
        // Headers appear as their translated title in brackets; their rows are listed only while
        // the section is open.
        rows << "[" + top->text(0) + "]";
        if (top->isExpanded()) {
            for (int c = 0; c < top->childCount(); ++c) {
                rows << top->child(c)->data(0, kIdentifierRole).toString();
            }
        }
    }
    return rows;
}

void HamburgerMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the panel and drops any choice still pending; other keys go to the frame.
        selection_.clear();
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace veltano

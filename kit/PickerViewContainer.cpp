/*
 * Each added column becomes a PickerWheel in a horizontal layout, plus a Wheel record in columns_,
 * whose index is the component number. The wheel's callbacks capture that index, and through it
 * they reach painting, row text and selection. A wheel of names fetches its list on first use and
 * keeps it in the record until forgetNames. A wheel of diagrams asks its count function every time
 * and keeps its pictures in a DiagramCache. The user's turn of a wheel reaches processSelectRow,
 * which settles the row before passing the item on to itemChosen.
 */
#include "kit/PickerViewContainer.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace veltano {

namespace {
constexpr int kShrinkSteps = 6;   // pt a long name may lose, one at a time
constexpr int kNameInset = 8;     // px kept clear each side of a name that shrinks to fit
constexpr int kDiagramMargin = 3; // px above and below a diagram
constexpr int kNumberGap = 6;     // px between a diagram and its number
constexpr int kNumberWidth = 40;  // px
} // namespace

// No margins, so the wheels fill the picker. There are 6 px between neighbouring wheels.
PickerViewContainer::PickerViewContainer(QWidget* parent) : QWidget(parent) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
}

// Only the function is stored here; the list itself is made when names() is first called.
void PickerViewContainer::addNameColumn(const Column& column, Names names, bool shrinkToFit) {
    Wheel w;
    w.names = std::move(names);
    w.shrinkToFit = shrinkToFit;
    addColumn(column, std::move(w));
}

void PickerViewContainer::addDiagramColumn(const Column& column, DiagramLayout layout,
                                           std::function<int()> count, DiagramCache::Paint paint) {
    Wheel w;
    w.diagramCount = std::move(count);
    w.layout = layout;
    // The cache sits behind a pointer, so its address stays the same when columns_ grows and moves
    // its records.
    w.diagrams = std::make_unique<DiagramCache>(std::move(paint));
    addColumn(column, std::move(w));
}

void PickerViewContainer::addColumn(const Column& column, Wheel w) {
    // Counting the columns before the push gives the index the new record will take. The lambdas
    // below capture it, and that holds only while columns are never removed or reordered.
    const int c = numberOfComponents();
    // The widget's parent is the picker, so Qt deletes it along with the picker; the record keeps
    // only a plain pointer.
    auto* wheel = new PickerWheel(this);
    wheel->setObjectName(QStringLiteral("wheel%1").arg(c));
    wheel->setAccessibleName(column.name);
    wheel->setMinimumWidth(column.width);
    wheel->setRowHeight(column.rowHeight);
    // setColumn keeps the wheel's current item count, which is zero for a new wheel, until
    // reloadComponent below sets the real one.
    wheel->setColumn(column.rows);
    wheel->setRowPainter([this, c](QPainter& p, const QRectF& r, int row, bool selected) {
        paintRow(p, r, row, c, selected);
    });
    wheel->setRowText([this, c](int row) { return rowText(row, c); });
    connect(wheel, &PickerWheel::rowSelected, this,
            [this, c](int row) { processSelectRow(row, c); });
    connect(wheel, &PickerWheel::selectionTapped, this, [this] { reselectRow(); });
    // The width is also the stretch factor, so a wider picker shares its extra room in proportion
    // to the columns' widths.
    layout_->addWidget(wheel, column.width);
    w.wheel = wheel;
    w.stopsAtOnce = column.stopsAtOnce;
    // The record must be in place before reloadComponent, because reloadComponent finds the wheel
    // through at(c).
    columns_.push_back(std::move(w));
    reloadComponent(c);
}

const PickerViewContainer::Wheel* PickerViewContainer::at(int component) const {
    if (component < 0 || component >= numberOfComponents()) {
        return nullptr;
    }
    return &columns_[static_cast<std::size_t>(component)];
}

PickerWheel* PickerViewContainer::wheel(int component) const {
    const Wheel* w = at(component);
    return w ? w->wheel : nullptr;
}

const std::vector<std::string>& PickerViewContainer::names(int component) const {
    // A static empty list lets a bad component, or a diagram wheel, still return a reference.
    static const std::vector<std::string> none;
    const Wheel* w = at(component);
    if (!w || w->diagramCount) {
        return none;
    }
    // list is mutable, so this const getter can fill it. A wheel with no names function gets an
    // empty list.
    if (!w->list) {
        w->list = w->names ? w->names() : std::vector<std::string>{};
    }
    return *w->list;
}

// The wheel keeps its old row count until reloadComponent reads the new length.
void PickerViewContainer::setNames(int component, std::vector<std::string> names) {
    if (component >= 0 && component < numberOfComponents()) {
        columns_[static_cast<std::size_t>(component)].list = std::move(names);
    }
}

void PickerViewContainer::forgetNames(int component) {
    if (const Wheel* w = at(component)) {
        w->list.reset();
    }
}

int PickerViewContainer::itemCount(int component) const {
    const Wheel* w = at(component);
    if (!w) {
        return 0;
    }
    // A diagram count is asked afresh; a list of names is counted from its cached copy.
    return w->diagramCount ? w->diagramCount() : static_cast<int>(names(component).size());
}

int PickerViewContainer::indexOf(const std::string& name, int component) const {
    const auto& list = names(component);
    const auto it = std::find(list.begin(), list.end(), name);
    // Gives the first match. An invalid component has an empty list and so gives -1.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

QString PickerViewContainer::rowText(int row, int component) const {
    const Wheel* w = at(component);
    if (!w) {
        return {};
    }
    if (w->diagramCount) {
        return QString::number(row + 1);
    }
    // Rows off the wheel, and rows of an empty list, get an empty text, and paintName draws
    // nothing for it.
    const int item = w->wheel->column().itemAt(row);
    return item < 0 ? QString() : QString::fromStdString(names(component)[std::size_t(item)]);
}

void PickerViewContainer::reloadComponent(int component) {
    const Wheel* w = at(component);
    if (!w) {
        return;
    }
    if (w->diagrams) {
        w->diagrams->clear();
    }
    PickerWheel* wheel = w->wheel;
    // setItemCount clamps the selection, and selecting the row again puts it back without
    // animation. For example, a plain wheel on row 7 whose list shrinks to 5 items ends on row 4.
    // No itemChosen is raised.
    const int row = wheel->selectedRow();
    wheel->setItemCount(itemCount(component));
    wheel->selectRow(row, false);
    wheel->reloadRows();
}

void PickerViewContainer::reloadAllComponents() {
    for (int c = 0; c < numberOfComponents(); ++c) {
        reloadComponent(c);
    }
}

void PickerViewContainer::selectRow(int row, int component, bool animated) {
    if (auto* w = wheel(component)) {
        w->selectRow(row, animated);
    }
}

void PickerViewContainer::selectItem(int item, int component, bool animated) {
    if (auto* w = wheel(component)) {
        w->selectItem(item, animated);
    }
}

void PickerViewContainer::showItem(int item, int component) {
    // A wheel that already shows the item with room to turn either way stays where it is, so the
    // user's place is not reset.
    if (auto* w = wheel(component); w && !w->column().showsItem(w->selectedRow(), item)) {
        w->selectItem(item, false);
    }
}

void PickerViewContainer::selectName(const std::string& name, int component, bool animated) {
    if (!names(component).empty()) {
        // indexOf gives -1 for an absent name, and max turns that into 0, the first item. An empty
        // list has no item 0, hence the guard.
        selectItem(std::max(0, indexOf(name, component)), component, animated);
    }
}

void PickerViewContainer::showName(const std::string& name, int component) {
    if (!names(component).empty()) {
        showItem(std::max(0, indexOf(name, component)), component);
    }
}

int PickerViewContainer::selectedRowInComponent(int component) const {
    const auto* w = wheel(component);
    return w ? w->selectedRow() : -1;
}

int PickerViewContainer::selectedItem(int component) const {
    const auto* w = wheel(component);
    return w ? w->selectedItem() : -1;
}

void PickerViewContainer::processSelectRow(int row, int component) {
    const Wheel* w = at(component);
    const int item = w ? w->wheel->column().itemAt(row) : -1;
    // A row that stands for no item is ignored, and the subclass hears nothing.
    if (item < 0) {
        return;
    }
    // PickerWheel::choose has already started a glide before emitting. Selecting the settled row
    // without animation stops that glide, and it jumps the wheel when the column maps the row
    // elsewhere; the item shown stays the same. A stopsAtOnce wheel snaps even when the row is
    // unchanged.
    if (const int settled = w->wheel->column().settledRow(row); settled != row || w->stopsAtOnce) {
        w->wheel->selectRow(settled, false);
    }
    // The subclass is told after settling, so reading the selected row there gives the settled
    // one.
    itemChosen(item, component);
}

void PickerViewContainer::paintRow(QPainter& p, const QRectF& r, int row, int component,
                                   bool selected) const {
    const Wheel* w = at(component);
    if (!w) {
        return;
    }
    if (w->diagramCount) {
        const int item = w->wheel->column().itemAt(row);
        if (item >= 0) {
            // The picture is chosen by item, not by row, so rows that repeat an item share one
            // cached picture.
            paintDiagram(p, r, *w, item, selected);
        }
        return;
    }
    paintName(p, r, *w, rowText(row, component), selected);
}

void PickerViewContainer::paintName(QPainter& p, const QRectF& r, const Wheel& w,
                                    const QString& text, bool selected) const {
    if (text.isEmpty()) {
        return;
    }
    p.setPen(selected ? QColor(255, 255, 255) : QColor(210, 210, 216));
    QFont f = font();
    f.setPointSizeF(13);
    f.setBold(selected);
    QRectF box = r;
    // The font shrinks by at most kShrinkSteps points, from 13 pt down to 7 pt. A name still too
    // wide is then drawn anyway, cut at the row's clip.
    if (w.shrinkToFit) {
        box = r.adjusted(kNameInset, 0, -kNameInset, 0);
        for (int i = 0; i < kShrinkSteps && QFontMetricsF(f).horizontalAdvance(text) > box.width();
             ++i) {
            f.setPointSizeF(f.pointSizeF() - 1);
        }
    }
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, text);
}

void PickerViewContainer::paintDiagram(QPainter& p, const QRectF& r, const Wheel& w, int item,
                                       bool selected) const {
    // Pictures are drawn at the device's pixel ratio, so they stay sharp on dense screens. The
    // ratio is 1.0 when the painter has no device.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // A 200×45 row with the default numberRoom of 56 gives a 144×39 picture.
    const QSize size(static_cast<int>(r.width()) - w.layout.numberRoom,
                     static_cast<int>(r.height()) - 2 * kDiagramMargin);
    const QRectF box(r.left() + w.layout.inset, r.top() + kDiagramMargin, size.width(),
                     size.height());
    // The cache key holds the item, the size and the ratio, so a resize or a change of screen
    // paints a new picture.
    const QPixmap& picture = w.diagrams->pixmap({item, size, ratio});
    if (!picture.isNull()) {
        p.drawPixmap(box.topLeft(), picture);
    }
    QFont f = font();
    f.setPointSizeF(15);
    f.setBold(true);
    p.setFont(f);
    // The number is brighter on the selected row.
    p.setPen(QColor(255, 255, 255, selected ? 200 : 90));
    p.drawText(
        QRectF(box.right() + kNumberGap, r.top(), kNumberWidth, r.height() - 2 * kDiagramMargin),
        Qt::AlignLeft | Qt::AlignVCenter, QString::number(item + 1));
}

} // namespace veltano

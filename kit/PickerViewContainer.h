#pragma once
// A picker of one or more wheels side by side, each as wide as its column asks. A subclass adds
// its columns, left to right: a wheel of names (keys, chord types, chord patterns) or of numbered
// diagrams (a chord's voicings, a scale's positions), each with the PickerColumn rule its rows
// follow. The picker keeps the lists, paints the rows, settles a choice made in a far repetition
// back into the home one, and hands the subclass the chosen item (`itemChosen`) and a click on
// the selected rows (`reselectRow`, the band over the selection line).

#include "kit/DiagramCache.h"
#include "kit/PickerColumn.h"
#include "kit/PickerWheel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;

namespace veltano {

class PickerViewContainer : public QWidget {
    Q_OBJECT
public:
    /// One wheel: its name for accessibility, its look and its rows.
    struct Column {
        QString name;
        int width = 100;                         // px; also the wheel's share of a wider picker
        int rowHeight = PickerWheel::kRowHeight; // px
        PickerColumn rows{};                     // a row per item unless set
        /// A choice stops the wheel on its row at once, rather than letting it glide there.
        bool stopsAtOnce = false;
    };
    /// Where a diagram row puts its picture: `inset` from the left, leaving `numberRoom` at the
    /// right for the row's number.
    struct DiagramLayout {
        int inset = 8;       // px
        int numberRoom = 56; // px
    };
    using Names = std::function<std::vector<std::string>()>;

    explicit PickerViewContainer(QWidget* parent = nullptr);

    int numberOfComponents() const { return static_cast<int>(columns_.size()); }
    PickerWheel* wheel(int component) const;

    /// A wheel of names' list, made on first use and again after `forgetNames`; empty for a wheel
    /// of diagrams.
    const std::vector<std::string>& names(int component) const;
    /// Where a name stands in a wheel's list; -1 when the list lacks it.
    int indexOf(const std::string& name, int component) const;
    /// The text of a row, for choosing a row by typing: its name, or a diagram's number.
    QString rowText(int row, int component) const;

    int selectedRowInComponent(int component) const;
    /// The item of a wheel's selected row; -1 when there is none.
    int selectedItem(int component) const;
    /// Moves a wheel to a row without telling anyone.
    void selectRow(int row, int component, bool animated);
    /// Moves a wheel to an item in its start repetition, without telling anyone.
    void selectItem(int item, int component, bool animated);
    /// Like `selectItem`, unless the wheel shows the item already with room to turn either way.
    void showItem(int item, int component);
    /// `selectItem` for a name; a name the list lacks shows the first (an advanced chord type with
    /// the setting off). Nothing moves while the list is empty.
    void selectName(const std::string& name, int component, bool animated);
    /// `showItem` for a name, likewise.
    void showName(const std::string& name, int component);

    /// The user's choice of a row, by turning the wheel or through a caller: a row outside the
    /// home repetition settles into it, out of sight, and the subclass is told of the item.
    void processSelectRow(int row, int component);
    /// A click on the selection band.
    virtual void reselectRow() {}

    /// Reads every wheel's list length again, forgets the painted diagrams and repaints.
    void reloadAllComponents();
    void reloadComponent(int component);

protected:
    /// Adds a wheel of names; `shrinkToFit` shrinks a long name rather than lose its ends.
    void addNameColumn(const Column& column, Names names, bool shrinkToFit = false);
    /// Adds a wheel of `count()` diagrams, numbered from 1; `paint` draws one at a size.
    void addDiagramColumn(const Column& column, DiagramLayout layout, std::function<int()> count,
                          DiagramCache::Paint paint);
    /// Adds a wheel of diagrams, one for each of `items`, painted by `diagram(item, size, ratio)`
    /// (blank while `diagram` is empty); both are read as the wheel paints, so they live as long
    /// as the picker.
    template <class T, class Diagram>
    void addDiagramColumn(const Column& column, DiagramLayout layout, const std::vector<T>& items,
                          const Diagram& diagram) {
        addDiagramColumn(
            column, layout, [&items] { return static_cast<int>(items.size()); },
            [&items, &diagram](const DiagramCache::Key& k) {
                return diagram ? diagram(items[static_cast<std::size_t>(k.id)], k.size, k.ratio)
                               : QPixmap();
            });
    }
    /// Gives a wheel of names its list now, in place of asking for it.
    void setNames(int component, std::vector<std::string> names);
    /// The wheel's list is made again on next use.
    void forgetNames(int component);

    /// The user chose an item (a row of the list) on a wheel.
    virtual void itemChosen(int item, int component) = 0;

private:
    struct Wheel {
        PickerWheel* wheel = nullptr;
        Names names;
        mutable std::optional<std::vector<std::string>> list;
        bool shrinkToFit = false;
        bool stopsAtOnce = false;
        std::function<int()> diagramCount; // empty for a wheel of names
        DiagramLayout layout;
        std::unique_ptr<DiagramCache> diagrams;
    };

    void addColumn(const Column& column, Wheel wheel);
    int itemCount(int component) const;
    void paintRow(QPainter& p, const QRectF& r, int row, int component, bool selected) const;
    void paintName(QPainter& p, const QRectF& r, const Wheel& w, const QString& text,
                   bool selected) const;
    void paintDiagram(QPainter& p, const QRectF& r, const Wheel& w, int item, bool selected) const;
    const Wheel* at(int component) const;

    QHBoxLayout* layout_ = nullptr;
    std::vector<Wheel> columns_;
};

} // namespace veltano

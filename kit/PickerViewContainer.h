#pragma once
// A picker of one or more wheels side by side, each as wide as its component asks. Subclasses say
// how many wheels there are, how many rows each has and how a row looks, and answer the user's
// choices (`processSelectRow`) and a click on the selected rows (`reselectRow`, the band over the
// selection line).

#include "kit/PickerWheel.h"

#include <QWidget>

#include <string>
#include <vector>

class QHBoxLayout;

namespace veltano {

class PickerViewContainer : public QWidget {
    Q_OBJECT
public:
    explicit PickerViewContainer(QWidget* parent = nullptr);

    virtual int numberOfComponents() const { return 1; }
    /// Width of a wheel, in pixels.
    virtual int componentWidth(int /*component*/) const { return 100; }
    virtual int customColumnWidth(int /*component*/) const { return 200; }
    virtual int numberOfRows(int component) const = 0;
    /// The repeated list's length, or 0 when every row is its own item.
    virtual int cycleLength(int /*component*/) const { return 0; }
    /// Height of a wheel's rows, in pixels.
    virtual int rowHeight(int /*component*/) const { return PickerWheel::kRowHeight; }
    virtual void paintRow(QPainter& p, const QRectF& r, int row, int component,
                          bool selected) const = 0;
    /// The text of a row, for choosing a row by typing its first letter.
    virtual QString rowText(int /*row*/, int /*component*/) const { return {}; }

    /// The user's choice of a row (also what a subclass does for a programmatic choice).
    virtual void processSelectRow(int /*row*/, int /*component*/) {}
    virtual void playSelection(int /*row*/, int /*component*/) {}
    /// A click on the selection band.
    virtual void reselectRow() {}

    /// Where an item stands in a wheel's list; -1 when the list lacks it.
    static int indexOf(const std::vector<std::string>& list, const std::string& item);

    /// Moves a wheel without telling anyone.
    virtual void selectRow(int row, int component, bool animated);
    int selectedRowInComponent(int component) const;
    PickerWheel* wheel(int component) const;

    /// Reads every wheel's row count again and repaints.
    void reloadAllComponents();
    void reloadComponent(int component);

protected:
    /// Makes the wheels; subclasses call it once their lists can answer.
    void buildWheels();

private:
    QHBoxLayout* layout_ = nullptr;
    std::vector<PickerWheel*> wheels_;
};

} // namespace veltano

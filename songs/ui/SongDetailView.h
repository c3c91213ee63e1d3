#pragma once
// One event of a song in the detail strip: its name above a small picture (the chord's voicing,
// or the note's string and fret). A tick is shown as a rest. A click plays the event.

#include "theory/Value.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;

namespace veltano {

class VeltanoSharedData;

class SongDetailView : public QWidget {
    Q_OBJECT
public:
    SongDetailView(VeltanoSharedData& shared, const QRect& frame, QWidget* parent = nullptr);

    /// Builds the item for an event on an instrument.
    void createView(const Value& event, const std::string& instrument);

    const Value& note() const { return note_; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    int itemWidth() const { return itemWidth_; }
    QString nameText() const;
    QLabel* diagram() const { return diagram_; }
    void setHighlighted(bool on);
    bool highlighted() const { return highlighted_; }

    /// A click on the item.
    std::function<void(SongDetailView&)> tapped;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VeltanoSharedData& shared_;
    Value note_;
    int index_ = 0;
    int itemWidth_ = 80;
    bool highlighted_ = false;
    QLabel* name_ = nullptr;
    QLabel* diagram_ = nullptr;
};

} // namespace veltano

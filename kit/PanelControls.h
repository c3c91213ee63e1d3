#pragma once
// The buttons and groups the tool panels are built of, so every panel looks and answers alike:
// a tooltip on each button, room for the finger, focus by Tab only (the arrow keys belong to the
// wheels and the fretboard), and a group known by its caption.

#include <QGroupBox>
#include <QPushButton>
#include <QString>

namespace veltano {

inline QPushButton* makeButton(const QString& text, const QString& tip, QWidget* parent,
                               bool checkable = false, int minimumHeight = 28) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setMinimumHeight(minimumHeight);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

inline QGroupBox* makeGroup(const QString& caption, QWidget* parent) {
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(caption);
    return g;
}

} // namespace veltano

#pragma once
// The row of beat lights: one TickLight per beat of the bar, spread over the width, the light of
// the beat sounding now lit.

#include "metronome/ui/TickLight.h"

#include <QList>
#include <QWidget>

#include <string>
#include <vector>

namespace veltano {

class TickView : public QWidget {
    Q_OBJECT
public:
    explicit TickView(QWidget* parent = nullptr);

    /// One light per entry of the pattern (its tick type), numbered from 1.
    void setupTickTypes(const std::vector<int>& pattern, const std::vector<std::string>& sounds);
    int numberOfTicks() const { return static_cast<int>(buttons_.size()); }
    const QList<TickLight*>& buttons() const { return buttons_; }
    /// The lit light, -1 for none.
    int currentImageNumber() const { return current_; }
    /// Lights beat `b` (0-based) and unlights the one before; a beat outside the row is ignored.
    void setOn(int b);
    /// Every light off.
    void clear();

    QSize sizeHint() const override { return {450, TickLight::kSize + 4}; }

Q_SIGNALS:
    /// A light was clicked to a new tick type (beat 0-based).
    void tickTypeChosen(int beat, int type);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLights();

    QList<TickLight*> buttons_;
    int current_ = -1;
};

} // namespace veltano

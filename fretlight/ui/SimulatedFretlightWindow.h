#pragma once
// A small window that shows the simulated Fretlight guitar's neck: rosewood, frets, inlays,
// six strings, and an LED under every string at frets 0 to 21 that lights as the guitar's would.
// It is drawn as the audience sees a right-handed player's guitar (the nut on the right, the
// lowest string at the top), which is how text on the LEDs reads; "Player's view" mirrors it.

#include "fretlight/SimulatedFretlight.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QTimer;

namespace veltano {

class SimulatedFretlightWindow : public QWidget {
    Q_OBJECT
public:
    explicit SimulatedFretlightWindow(std::shared_ptr<SimulatedFretlight> guitar,
                                      QWidget* parent = nullptr);

    /// The LEDs as last shown.
    const SimulatedFretlight::Grid& shown() const { return shown_; }
    bool playersView() const { return playersView_; }
    void setPlayersView(bool on);
    /// Reads the guitar now rather than at the next refresh.
    void refreshNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF neckRect() const;

    std::shared_ptr<SimulatedFretlight> guitar_;
    SimulatedFretlight::Grid shown_{};
    bool connected_ = false;
    bool playersView_ = false;
    QTimer* timer_;
    QLabel* status_;
    QCheckBox* mirror_;
};

} // namespace veltano

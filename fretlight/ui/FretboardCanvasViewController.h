#pragma once
// The canvas: the drawn fretboard and a connected Fretlight guitar as a light canvas. Touching
// the neck paints LEDs (steady or flashing); a typed text is shown or scrolled; the game of life
// and a moving zigzag wave run on the LED grid. At most one of text scrolling, life and the two
// waves runs at a time.
//
// Life generations are computed on the background queue from a copy of the grid; they, and every
// wave frame, are painted and sent on the main thread. A step that arrives after `stop` is
// dropped by its generation number.

#include "fretlight/GameOfLife.h"
#include "fretlight/TriangleWave.h"
#include "shell/MainViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace veltano {

class FretLight;
class StringButton;

class FretboardCanvasViewController : public MainViewController {
    Q_OBJECT
public:
    static constexpr int kLowestSpeed = 1;   // per second; a speed is a divisor, never 0
    static constexpr int kHighestSpeed = 30; // per second

    explicit FretboardCanvasViewController(VeltanoSharedData& shared, QWidget* parent = nullptr);
    ~FretboardCanvasViewController() override;

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void refresh() override;
    /// The canvas shows no chords: the fretboard's requests for voicings are answered by nothing.
    /// A capo move marks the key's notes again.
    void updateAfterCapoMove(FretboardModel* fretboard) override;

    // ---- Painting ----
    void stringButtonPushed(StringButton* button);
    void flashButtonPushed();
    int onLEDState() const { return onLEDState_; }

    // ---- Text ----
    void sendTextButtonPushed();
    void scrollTextButtonPushed();

    // ---- Speeds (clamped to 1 to 30 per second) ----
    void setLifeSpeed(int speed);
    void setScrollSpeed(int speed);
    void setSineSpeed(int speed);
    static int lifeSpeed();
    static int scrollSpeed();
    static int sineSpeed();

    // ---- Functions ----
    void lifeButtonPushed();
    void sineButtonPushed();
    void sineInverseButtonPushed();
    void stop();
    void refreshButonBushed();
    void clearAll();

    bool lifeIsRunning() const { return lifeIsRunning_; }
    bool sineRunning() const { return sineRunning_; }
    bool sineInverseRunning() const { return sineInverseRunning_; }
    bool textScrolling() const { return textScrolling_; }
    FretLight& fretlight() const { return *light_; }
    /// The process-wide life grid (kept from one run to the next).
    static GameOfLife& life();

protected:
    /// Space plays no chord here.
    void keyPressEvent(QKeyEvent* event) override { ToolScreen::keyPressEvent(event); }

private:
    QWidget* buildPanel();
    void resetButtonStates();
    void clearTimers();
    void startLife();
    void updateLife(std::uint64_t generation);
    void paintLife();
    void scheduleLEDAnimation(bool inverse);
    void animationLEDs(std::uint64_t generation, bool inverse);
    void sinGenerator(bool inverse);
    bool onInstrument(int string, int fret) const;
    void showTextOnFretboard(const std::vector<std::pair<int, int>>& lit);

    std::shared_ptr<FretLight> light_;
    bool lifeIsRunning_ = false, sineRunning_ = false, sineInverseRunning_ = false,
         textScrolling_ = false;
    int onLEDState_ = 1;
    int currentFretboardClearMode_ = 0;
    std::uint64_t generation_ = 0; // of the running animation; raised by every stop
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<NotificationCenter::Token> tokens_;

    QLineEdit* textView_ = nullptr;
    QSlider *lifeSpeedSlider_ = nullptr, *sineWaveSpeedSlider_ = nullptr,
            *textScrollSpeedSlider_ = nullptr;
    QLabel *lifeRefreshRateText_ = nullptr, *sineRefreshRateText_ = nullptr,
           *textRefreshRateText_ = nullptr;
    QPushButton *lifeButton_ = nullptr, *sineButton_ = nullptr, *sineInverseButton_ = nullptr,
                *sendButton_ = nullptr, *scrollButton_ = nullptr, *flashButton_ = nullptr,
                *stopButton_ = nullptr, *refreshButton_ = nullptr;
};

} // namespace veltano

#pragma once
// A small window that shows one instrument's fretboard on its own, without the tool screens: C
// major's first voicing (strummed), the C major scale's first position (played note by note), the
// chord detective, the label modes and the orientations. Started with
// `veltano --fretboard-demo NAME`.

#include "fretboard/FretboardController.h"
#include "theory/Scale.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QScrollArea;

namespace veltano {

class FretboardView;
class ScalePlaybackPacer;
class VeltanoSharedData;

class FretboardDemoWindow : public QWidget, public FretboardController {
    Q_OBJECT
public:
    FretboardDemoWindow(VeltanoSharedData& shared, const std::string& instrument,
                        QWidget* parent = nullptr);
    ~FretboardDemoWindow() override;

    FretboardView& fretboard() { return *view_; }
    void showChord();
    void showScale();
    void startDetective();
    /// The line under the neck: what is shown, the chord the detective names, the capo.
    QString statusText() const;

    // What the fretboard reports.
    void selectedNoteOnFretboard(int string, int note) override;
    void playNotes(const MutableIntArray& notes, bool reverse, FretboardModel* fretboard,
                   int delayMs) override;
    void moveCapoPositionFromFretboard(int fret, FretboardModel* fretboard) override;
    void keyBoardKeyDown(PianoKey* key) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int kStrumStepMs = 30; // between strings of a strummed chord
    void reorient();
    /// C major's positions on this neck.
    std::vector<Scale> cMajorScales() const;

    VeltanoSharedData& shared_;
    std::unique_ptr<FretboardView> view_;
    std::unique_ptr<ScalePlaybackPacer> pacer_;
    QScrollArea* scroll_ = nullptr;
    QLabel* status_ = nullptr;
    enum class Showing { Chord, Scale, Detective } showing_ = Showing::Chord;
    std::vector<int> keyboardNotes_;
};

} // namespace veltano

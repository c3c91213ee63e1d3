#pragma once
// The song detail view: one song as a horizontal strip, its key and instrument at the left and
// one item per event after it. A click on an item plays it; the item playing is highlighted.

#include "songs/Song_Unmanaged.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace veltano {

class SongDetailView;
class VeltanoSharedData;

/// The song writer, as the detail view sees it.
class SongViewParent {
public:
    virtual ~SongViewParent() = default;
    virtual void changeSongKey() = 0;
    virtual void changeSongInstrument() = 0;
    virtual void handleNote(const Value& event, int position) = 0;
};

class SongView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemWidth = 80;
    static constexpr int kGap = 30;
    static constexpr int kStartXPosition = 150;

    SongView(VeltanoSharedData& shared, const QRect& frame, SongViewParent* parent,
             QWidget* widgetParent = nullptr);

    void setSong(const Song_Unmanaged& song);
    /// The height of the strip (the space the fretboard leaves); used by the next setSong.
    void setStripHeight(int height) { height_ = height; }
    const Song_Unmanaged& song() const { return song_; }
    bool hasSong() const { return hasSong_; }
    /// Highlights item i and returns its x; 0 for an item beyond the song or a hidden view.
    int highlightPosition(int i);
    void clearHighlight();
    int lastHighlitedPosition() const { return lastHighlitedPosition_; }
    const std::vector<SongDetailView*>& viewArray() const { return viewArray_; }
    QLabel* keyLabel() const { return keyLabel_; }
    QLabel* instrumentLabel() const { return instrumentLabel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VeltanoSharedData& shared_;
    SongViewParent* parent_;
    Song_Unmanaged song_;
    bool hasSong_ = false;
    int height_;
    int lastHighlitedPosition_ = -1;
    std::vector<SongDetailView*> viewArray_;
    QLabel* keyLabel_;
    QLabel* instrumentLabel_;
    QLabel* instrumentIcon_;
};

} // namespace veltano

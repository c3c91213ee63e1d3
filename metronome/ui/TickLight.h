#pragma once
// One beat of the bar as a light: its number, its sound by colour (accent red, tick 1 blue,
// tick 2 green, silent grey), lit while its beat sounds. A click moves the beat to the next
// sound (accent, tick 1, tick 2, silent, accent…) and reports it.

#include <QColor>
#include <QWidget>

namespace veltano {

class TickLight : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 25; // px

    TickLight(int itemNumber, int status, QWidget* parent = nullptr);

    int itemNumber() const { return itemNumber_; }
    int status() const { return status_; }
    /// The beat's tick type 0-3 (anything else shows as tick 1).
    void setStatus(int status);
    bool lit() const { return lit_; }
    void setLit(bool on);
    /// The sound names of tick types 0, 1, 2, for the tooltip.
    void setSoundNames(const std::vector<std::string>& names);
    /// The colour of a tick type, lit or not.
    static QColor colour(int status, bool lit);

    QSize sizeHint() const override { return {kSize, kSize}; }

Q_SIGNALS:
    /// The user moved the beat to another sound.
    void statusChosen(int itemNumber, int status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateToolTip();

    int itemNumber_;
    int status_ = 1;
    bool lit_ = false;
    std::vector<std::string> soundNames_;
};

} // namespace veltano

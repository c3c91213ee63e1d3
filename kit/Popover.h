#pragma once
// Shows a panel the way a desktop shows a popover: a frameless window anchored to the control that
// opened it, closed by Escape or a click anywhere outside it, or, for the larger panels, a
// window-modal dialog closed by Escape or its title bar. Closing that way is the panel's Cancel:
// a panel with a `cancelButtonPushed()` slot has it run; a panel with a `closeRequested()` signal
// is closed when it emits it (after its OK or Cancel). The popover owns the panel and both are
// released once closed.

#include <QFrame>
#include <QPointer>

namespace veltano {

class Popover : public QFrame {
    Q_OBJECT
public:
    enum class Style { Panel, Dialog };

    /// Shows `panel` (taken over) beside `anchor`, or over the active window when there is none.
    static Popover* present(QWidget* panel, QWidget* anchor, Style style = Style::Panel);

    QWidget* panel() const { return panel_; }
    QWidget* anchor() const { return anchor_; }
    Style style() const { return style_; }
    bool isClosing() const { return closing_; }

    /// Where a window of `size` goes for an anchor at `anchorRect` (global): centred below it,
    /// above it when there is no room below, always inside `screen`.
    static QPoint placement(const QRect& anchorRect, const QSize& size, const QRect& screen);

public Q_SLOTS:
    /// Closes the popover; the panel has finished (or its owner closes it).
    void dismiss();
    /// Closes the popover as the panel's Cancel would.
    void cancel();

Q_SIGNALS:
    /// Closed by Escape, a click outside or the window's close button.
    void cancelled();
    /// Closed, whichever way; the popover and its panel are deleted afterwards.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Popover(QWidget* panel, QWidget* anchor, Style style);
    /// True when the widget is in this popover or in a window opened from it (help, alerts).
    bool owns(const QWidget* widget) const;
    void place();

    QWidget* panel_;
    QPointer<QWidget> anchor_;
    Style style_;
    bool closing_ = false;
};

} // namespace veltano

/*
 * Shows a panel either as a frameless tool window beside its anchor or as a modal dialog over a
 * window, and closes it again. present() builds the popover, sizes and moves it through place()
 * and placement(), and then gives it focus. The panel style watches every press in the application
 * through an event filter and cancels on any press outside the popover. Each way of closing goes
 * through cancel() and then dismiss(), where closing_ makes every call after the first do nothing.
 */
#include "kit/Popover.h"

#include "kit/Theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

namespace {
constexpr int kAnchorGap = 4; // px between the anchor and the panel
} // namespace

// The popover schedules its own deletion in dismiss() right after emitting closed(), so a caller
// that keeps this pointer must stop using it from then.
Popover* Popover::present(QWidget* panel, QWidget* anchor, Style style) {
    auto* popover = new Popover(panel, anchor, style);
    popover->place();
    popover->show();
    popover->raise();
    popover->activateWindow();
    // Keys reach the popover either way: through the panel, or directly when it takes no focus.
    if (panel->focusPolicy() == Qt::NoFocus) {
        popover->setFocus(Qt::PopupFocusReason);
    } else {
        panel->setFocus(Qt::PopupFocusReason);
    }
    return popover;
}

// The parent is the anchor's window, else the active window, which may be null. The layout below
// reparents the panel into the popover, so Qt deletes the panel with it.
Popover::Popover(QWidget* panel, QWidget* anchor, Style style)
    : QFrame(anchor ? anchor->window() : QApplication::activeWindow(),
             style == Style::Panel ? Qt::Tool | Qt::FramelessWindowHint : Qt::Dialog),
      panel_(panel), anchor_(anchor), style_(style) {
    setObjectName("Popover");
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(panel->windowTitle());
    if (style == Style::Panel) {
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        setStyleSheet(QStringLiteral("#Popover { background: %1; border: 1px solid %2; }")
                          .arg(Theme::named("popoverBackground", QColor(34, 34, 39)).name(),
                               Theme::named("popoverBorder", QColor(78, 78, 88)).name()));
        // A click anywhere else in the application closes the panel.
        qApp->installEventFilter(this);
    } else {
        // Window modality needs a parent window to block; with none, the dialog blocks the whole
        // application.
        setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(panel);
    panel->show();

    // The panel's type is not known here, so its signal is looked up by name and connected with
    // the string-based macros. Checking first skips the connection for panels that lack the
    // signal.
    const QMetaObject* meta = panel->metaObject();
    if (meta->indexOfSignal("closeRequested()") >= 0) {
        connect(panel, SIGNAL(closeRequested()), this, SLOT(dismiss()));
    }
    if (anchor) {
        // An anchor that goes away takes its popover with it.
        connect(anchor, &QObject::destroyed, this, &Popover::cancel);
    }
}

// Example: an anchor at (100, 200) sized 40×20, a 200×150 window and a 1920×1080 screen at the
// origin give x = 119 − 100 = 19 and y = 219 + 1 + 4 = 224. Since 374 fits below, the result is
// (19, 224).
QPoint Popover::placement(const QRect& anchorRect, const QSize& size, const QRect& screen) {
    int x = anchorRect.center().x() - size.width() / 2;
    int y = anchorRect.bottom() + 1 + kAnchorGap;
    if (y + size.height() > screen.bottom() + 1 &&
        anchorRect.top() - kAnchorGap - size.height() >= screen.top()) {
        y = anchorRect.top() - kAnchorGap - size.height();
    }
    // std::clamp needs its upper bound to be no lower than its lower bound. The max keeps that
    // true when the window is wider or taller than the screen, pinning it to the left or top edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

void Popover::place() {
    adjustSize();
    QWidget* reference = anchor_ ? anchor_.data() : parentWidget();
    QScreen* screen = reference ? reference->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    resize(size().boundedTo(available.size()));
    // A panel without an anchor falls to the centring branch, like a dialog. With neither an
    // anchor nor a parent, the window is left where the system puts it.
    if (style_ == Style::Panel && anchor_) {
        const QRect anchorRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
        move(placement(anchorRect, size(), available));
    } else if (reference) {
        // A dialog sits over the middle of the window it belongs to.
        const QWidget* window = reference->window();
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).center());
        move(std::clamp(frame.left(), available.left(),
                        std::max(available.left(), available.right() + 1 - frame.width())),
             std::clamp(frame.top(), available.top(),
                        std::max(available.top(), available.bottom() + 1 - frame.height())));
    }
}

// Steps from the widget's window to each parent's window in turn, so a message box opened from
// inside the panel counts as the popover's and a click on it keeps the panel open.
bool Popover::owns(const QWidget* widget) const {
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == this) {
            return true;
        }
    }
    return false;
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
    if (closing_ || !watched->isWidgetType()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::TabletPress:
    case QEvent::TouchBegin: {
        auto* widget = static_cast<QWidget*>(watched);
        if (owns(widget)) {
            return false;
        }
        // A click on the control that opened the panel only closes it, so that the control does
        // not open it again at once.
        const bool onAnchor = anchor_ && (widget == anchor_ || anchor_->isAncestorOf(widget));
        cancel();
        // Returning true swallows only a press on the anchor. Any other outside press still
        // reaches its widget after the panel closes.
        return onAnchor;
    }
    default:
        return false;
    }
}

void Popover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Popover::closeEvent(QCloseEvent* event) {
    // The window manager's close button, or the application closing its windows.
    cancel();
    event->accept();
}

void Popover::cancel() {
    if (closing_) {
        return;
    }
    Q_EMIT cancelled();
    // A slot connected to cancelled() may already have called dismiss(); this second check of
    // closing_ then skips the panel's cancel slot.
    if (!closing_ && panel_->metaObject()->indexOfMethod("cancelButtonPushed()") >= 0) {
        QMetaObject::invokeMethod(panel_, "cancelButtonPushed", Qt::DirectConnection);
    }
    dismiss();
}

void Popover::dismiss() {
    if (closing_) {
        return;
    }
    closing_ = true;
    qApp->removeEventFilter(this);
    hide();
    Q_EMIT closed();
    // Deletion waits for the event loop because dismiss() can be reached from eventFilter or from
    // the panel's own signal, both still running at this point.
    deleteLater();
}

} // namespace veltano

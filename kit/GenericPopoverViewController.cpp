/*
 * Builds the shared frame of a popover panel: a title row whose help button opens the panel's help
 * page, and a body layout that subclasses fill. addOkCancel appends the OK and Cancel row below
 * the body and routes its clicks to the virtual slots. showInfo makes one InfoView on first use as
 * a window of this panel, toggles it and places it beside the widget that asked. The static
 * helpers tag controls with a role property that styleSheet's rules match.
 */
#include "kit/GenericPopoverViewController.h"

#include "kit/IconCache.h"
#include "kit/InfoView.h"
#include "kit/Popover.h"
#include "kit/Theme.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltano {

namespace {
// The largest help window; showInfo shrinks it to the screen's free area.
constexpr QSize kHelpSize{1000, 600}; // px

// QColor::name() drops alpha, so translucent colours reach the style sheet through this: a colour
// at alpha 0.35 becomes rgba(r, g, b, 0.35), with alpha kept to two decimals.
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 2);
}

QColor withAlpha(QColor c, float alpha) {
    c.setAlphaF(alpha);
    return c;
}
} // namespace

GenericPopoverViewController::GenericPopoverViewController(const QString& title, QString helpPage,
                                                           HelpPages help, QWidget* parent)
    : QWidget(parent), helpPage_(std::move(helpPage)), help_(std::move(help)) {
    setWindowTitle(title);
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute a plain QWidget subclass does not paint the sheet's background rule;
    // the sheet is set here so every child inherits it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(styleSheet());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 10, 14, 14);
    outer->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(title.toUpper(), this);
    title_->setObjectName("popoverTitle");
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    helpButton_ = new QToolButton(this);
    helpButton_->setObjectName("helpButton");
    helpButton_->setIcon(IconCache::icon("help"));
    helpButton_->setIconSize(QSize(20, 20));
    helpButton_->setToolTip(tr("Help (F1)"));
    // The standard help key (F1 on most desktops) clicks this button, matching the tooltip.
    helpButton_->setShortcut(QKeySequence::HelpContents);
    helpButton_->setAccessibleName(tr("Help"));
    // Hidden when no page lookup was given; showInfo returns early in that case too.
    helpButton_->setVisible(static_cast<bool>(help_.pageFile));
    // The button is the anchor, so the help opens beside it, and a second click closes it because
    // showInfo toggles.
    connect(helpButton_, &QToolButton::clicked, this, [this] { showInfo(helpButton_, helpPage_); });
    titleRow->addWidget(helpButton_);
    outer->addLayout(titleRow);

    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    // Stretch 1 gives the body all spare height, keeping the title row at the top and the OK row
    // at the bottom.
    outer->addLayout(body_, 1);
}

// Call after the constructor: the cast assumes the outer QVBoxLayout made there, and the row lands
// after the body.
QHBoxLayout* GenericPopoverViewController::addOkCancel() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Cancel goes in first so OK is rightmost; the role properties pick the ok and cancel rules of
    // the style sheet.
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setProperty("role", "cancel");
    okButton_ = new QPushButton(tr("OK"), this);
    okButton_->setProperty("role", "ok");
    okButton_->setDefault(true);
    row->addWidget(cancelButton_);
    row->addWidget(okButton_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    // The lambdas call the slots virtually, so a subclass's override runs.
    connect(okButton_, &QPushButton::clicked, this, [this] { okButtonPushed(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelButtonPushed(); });
    return row;
}

bool GenericPopoverViewController::infoShowing() const {
    return infoView_ && infoView_->isVisible();
}

void GenericPopoverViewController::showInfo(QWidget* sender, const QString& page) {
    // Closing comes first, so a click while the help is up only puts it away, whatever page was
    // asked for.
    if (infoShowing()) {
        infoView_->close();
        return;
    }
    if (!help_.pageFile) {
        return;
    }
    if (!infoView_) {
        // A window of this panel, so that working in it does not count as a click outside.
        infoView_ = new InfoView(help_.pageFile, help_.openOutside, help_.supportMail, this);
    }
    // A failed load is tolerated while an earlier page is still in the view, which is shown again;
    // with nothing loaded yet, the help stays closed.
    if (!infoView_->loadLocalPage(page) && infoView_->currentPage().isEmpty()) {
        return;
    }
    QWidget* anchor = sender ? sender : this;
    QScreen* screen = anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kHelpSize);
    // On a 1280×720 free area the help is 1000×600; on 900×700 it becomes 900×600.
    infoView_->resize(kHelpSize.boundedTo(available.size()));
    // Popover::placement gets the anchor's rectangle in global coordinates, the window size and
    // the free area, and yields the point the window moves to.
    infoView_->move(Popover::placement(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()),
                                       infoView_->size(), available));
    infoView_->show();
    infoView_->raise();
    infoView_->activateWindow();
}

QGroupBox* GenericPopoverViewController::makeGroup(const QString& caption, QWidget* parent) {
    return new QGroupBox(caption, parent);
}

QPushButton* GenericPopoverViewController::makeToggle(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("role", "toggle");
    button->setCheckable(true);
    return button;
}

QPushButton* GenericPopoverViewController::makeStepButton(const QString& text,
                                                          const QString& toolTip, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("role", "step");
    button->setToolTip(toolTip);
    // The text is only a sign, so the tooltip doubles as the name a screen reader speaks; with
    // Tab-only focus a click does not move keyboard focus to the button.
    button->setAccessibleName(toolTip);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Of the placeholders %1 to %15, the first arg call fills %1–%9 and the second the rest in order:
// %10 and %11 take the off colour's border and fill, %12 and %13 the on colour's.
QString GenericPopoverViewController::styleSheet() {
    const QColor label = Theme::named("labelColor", QColor(235, 235, 240));
    const QColor panel = Theme::named("popoverBackground", QColor(34, 34, 39));
    const QColor border = Theme::named("popoverBorder", QColor(78, 78, 88));
    const QColor groupBorder = Theme::named("groupBorder", QColor(62, 62, 70));
    const QColor caption = Theme::named("groupCaption", QColor(150, 150, 160));
    const QColor control = Theme::named("controlBackground", QColor(48, 48, 55));
    const QColor accent = Theme::selectedNote();
    const QColor on = Theme::alternateNote();
    const QColor off = Theme::rootNote();
    // Qt style sheets write a namespaced class's :: as --, hence the first selector.
    return QStringLiteral(R"(
veltano--GenericPopoverViewController { background: %1; color: %2; }
QLabel { color: %2; background: transparent; }
QLabel#popoverTitle { font-weight: bold; font-size: 11pt; letter-spacing: 1px; }
QLabel[role="caption"] { color: %5; font-size: 8pt; font-weight: bold; }
QLabel[role="value"] { font-weight: bold; font-size: 11pt; }
QGroupBox { border: 1px solid %4; border-radius: 7px; margin-top: 9px; padding: 10px 8px 8px 8px;
            font-size: 8pt; font-weight: bold; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px;
                   padding: 0 5px; color: %5; }
QPushButton { background: %6; color: %2; border: 1px solid %3; border-radius: 5px;
              padding: 5px 12px; min-height: 18px; }
QPushButton:hover { border-color: %7; }
QPushButton:focus { border-color: %7; }
QPushButton:pressed { background: %8; }
QPushButton:disabled { color: %9; border-color: %4; background: %1; }
QPushButton[role="toggle"] { border: 1px solid %10; background: %11; font-weight: bold;
                             font-size: 8pt; padding: 6px 10px; }
QPushButton[role="toggle"]:checked { border: 1px solid %12; background: %13; }
QPushButton[role="toggle"]:disabled { border-color: %4; background: %1; }
QPushButton[role="toggle"]:checked:disabled { border-color: %15; background: %13; color: %2; }
QPushButton[role="step"] { min-width: 26px; max-width: 26px; min-height: 26px; max-height: 26px;
                           padding: 0; border-radius: 13px; font-size: 13pt; font-weight: bold;
                           border-color: %7; }
QPushButton[role="ok"] { border-color: %7; background: %8; font-weight: bold; min-width: 70px; }
QPushButton[role="cancel"] { border-color: %10; min-width: 70px; }
QToolButton#helpButton { border: none; background: transparent; padding: 2px; }
QToolButton#helpButton:hover { background: %6; border-radius: 4px; }
QListWidget { background: %14; color: %2; border: 1px solid %4; border-radius: 5px; }
QListWidget::item { padding: 3px 6px; }
QListWidget::item:selected { background: %8; color: %2; padding: 3px 6px; }
)")
        .arg(panel.name(), label.name(), border.name(), groupBorder.name(), caption.name(),
             control.name(), accent.name(), rgba(withAlpha(accent, 0.35f)),
             label.darker(220).name())
        .arg(rgba(withAlpha(off, 0.85f)), rgba(withAlpha(off, 0.12f)), rgba(withAlpha(on, 0.95f)),
             rgba(withAlpha(on, 0.20f)), panel.darker(125).name(), rgba(withAlpha(on, 0.45f)));
}

// Each mark is painted at device pixel ratios 1 and 2 (18×18 and 36×36 pixels), and one QIcon
// holds both to pick from.
QIcon GenericPopoverViewController::checkMarkIcon(bool on) {
    constexpr int kMarkSize = kCheckMarkSize;
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pm(QSize(kMarkSize, kMarkSize) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset 1.5 px on each side, a 15 px box, so the antialiased edge stays inside the pixmap.
        const QRectF box(1.5, 1.5, kMarkSize - 3, kMarkSize - 3);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alternateNote());
            p.drawRoundedRect(box, 3.5, 3.5);
            QPainterPath tick;
            // The tick's points are fractions of the box, so it scales with kCheckMarkSize.
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.79, box.top() + box.height() * 0.3);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(Theme::named("popoverBorder", QColor(78, 78, 88)).lighter(130), 1.2));
            p.setBrush(Theme::named("controlBackground", QColor(48, 48, 55)));
            p.drawRoundedRect(box, 3.5, 3.5);
        }
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace veltano

/*
 * Builds the string-retuning panel and keeps its pending shifts in a local array copied from the
 * engine, so nothing changes until OK. Each string gets a row of down button, note label and up
 * button. Clicks go through step, which either accepts the new shift or marks the pressed button
 * red, and showRow then redraws that row's captions, colours and note. Reset zeroes every shift.
 * OK writes all entries back to the engine, saves them and tells the delegate whether any string
 * is shifted. Buttons are coloured by a "state" property that the stylesheet matches.
 */
#include "tuner/ui/StringTunerPopover.h"

#include "kit/Theme.h"
#include "platform/QtText.h"
#include "theory/InstrumentToolsModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

StringTunerPopover::StringTunerPopover(std::shared_ptr<InstrumentToolsModel> engine, HelpPages help,
                                       FretboardView* fretboard, QWidget* parent)
    : GenericPopoverViewController(tr("String Tuning"), QStringLiteral("tuning"), std::move(help),
                                   parent),
      engine_(std::move(engine)), fretboard_(fretboard) {
    setObjectName("stringTunerPopover");
    // Theme colours with fallbacks; rgba turns a colour into #AARRGGBB at the given opacity for
    // the translucent amber and red backgrounds.
    const QColor border = Theme::named("groupBorder", QColor(62, 62, 70));
    const QColor face = Theme::named("controlBackground", QColor(48, 48, 55));
    const QColor amber = Theme::named("amberNoteColour", QColor(240, 160, 20));
    const QColor red = Theme::rootNote();
    auto rgba = [](QColor c, float alpha) {
        c.setAlphaF(alpha);
        return c.name(QColor::HexArgb);
    };
    // Appending keeps the base popover's stylesheet. Tune buttons are fixed at kButtonSize - 4 =
    // 40 px square with radius 20, so they draw as circles; the role and state properties select
    // the rules.
    setStyleSheet(styleSheet() +
                  QString("QPushButton[role=\"tune\"] { min-width: %1px; max-width: %1px;"
                          " min-height: %1px; max-height: %1px; padding: 0;"
                          " border-radius: %2px; border: 2px solid %3; background: %4;"
                          " font-size: 13pt; font-weight: bold; }"
                          "QPushButton[role=\"tune\"][state=\"amber\"] { border-color: %5;"
                          " background: %6; }"
                          "QPushButton[role=\"tune\"][state=\"red\"] { border-color: %7;"
                          " background: %8; }"
                          "QLabel[role=\"caption\"] { color: %9; }")
                      .arg(kButtonSize - 4)
                      .arg((kButtonSize - 4) / 2)
                      .arg(border.name(), face.name(), amber.name(), rgba(amber, 0.3f), red.name(),
                           rgba(red, 0.3f),
                           Theme::named("groupCaption", QColor(150, 150, 160)).name()));
    // Copies all kEntries shifts, not just this instrument's strings, so OK writes the unused
    // entries back unchanged.
    for (int i = 0; i < kEntries; ++i) {
        localModifierArray_[static_cast<std::size_t>(i)] = engine_->stringNoteModifierForString(i);
    }
    const int n = engine_->numberOfStrings();
    // Only instruments of more than six strings get the tighter 12 px gap; others keep 15.
    if (n > 6) {
        lineGap_ = 12;
    }
    auto* caption = new QLabel(qs(engine_->currentInstrument()), this);
    caption->setObjectName("instrumentCaption");
    caption->setAlignment(Qt::AlignCenter);
    body()->addWidget(caption);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(lineGap_);
    grid->setHorizontalSpacing(12);
    rows_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Row& row = rows_[static_cast<std::size_t>(i)];
        // With four strings, entry 0 is labelled "String 4" and sits in grid row 3, and entry 3 is
        // "String 1" in row 0.
        const int gridRow = n - 1 - i; // the first string at the bottom
        auto* number = new QLabel(tr("String %1").arg(n - i), this);
        number->setObjectName(QString("stringNumber%1").arg(i));
        number->setProperty("role", "caption");
        grid->addWidget(number, gridRow, 0);
        row.down = new QPushButton(this);
        row.down->setObjectName(QString("downButton%1").arg(i));
        row.down->setProperty("role", "tune");
        row.down->setToolTip(tr("Tune string %1 down a semitone").arg(n - i));
        row.down->setAccessibleName(tr("String %1 down").arg(n - i));
        grid->addWidget(row.down, gridRow, 1);
        row.note = new QLabel(this);
        row.note->setObjectName(QString("noteLabel%1").arg(i));
        row.note->setAlignment(Qt::AlignCenter);
        row.note->setMinimumWidth(96);
        row.note->setFont(Theme::textFont(22));
        grid->addWidget(row.note, gridRow, 2);
        row.up = new QPushButton(this);
        row.up->setObjectName(QString("upButton%1").arg(i));
        row.up->setProperty("role", "tune");
        row.up->setToolTip(tr("Tune string %1 up a semitone").arg(n - i));
        row.up->setAccessibleName(tr("String %1 up").arg(n - i));
        grid->addWidget(row.up, gridRow, 3);
        // Each lambda captures its own entry index by value, so a row's buttons step only that
        // string.
        connect(row.down, &QPushButton::clicked, this, [this, i] { downPressed(i); });
        connect(row.up, &QPushButton::clicked, this, [this, i] { upPressed(i); });
        // Needs the row's three widgets created first, since showRow writes to all of them.
        showRow(i);
    }
    body()->addLayout(grid);

    QHBoxLayout* buttons = addOkCancel();
    reset_ = new QPushButton(tr("Reset"), this);
    reset_->setObjectName("resetButton");
    reset_->setToolTip(tr("Every string back to the instrument's own tuning"));
    // Inserted at index 0, Reset sits before OK and Cancel in the button row.
    buttons->insertWidget(0, reset_);
    connect(reset_, &QPushButton::clicked, this, &StringTunerPopover::resetPressed);
}

QString StringTunerPopover::buttonState(int string, bool up) const {
    const Row& row = rows_[static_cast<std::size_t>(string)];
    return up ? row.upState : row.downState;
}

void StringTunerPopover::styleButton(QPushButton* button, const QString& state) {
    // An unchanged state skips the unpolish and polish round trip.
    if (button->property("state").toString() == state) {
        return;
    }
    button->setProperty("state", state);
    // A changed property takes effect once the style looks at the button again.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void StringTunerPopover::showRow(int i) {
    Row& row = rows_[static_cast<std::size_t>(i)];
    const int s = shift(i);
    // The caption shows the shift on the side it was made; otherwise the arrow says the way.
    row.down->setText(s < 0 ? QString::number(s) : QStringLiteral("\u25BC"));
    row.up->setText(s > 0 ? QString("+%1").arg(s) : QStringLiteral("\u25B2"));
    // A red mark survives redraws until step accepts a press or Reset runs; otherwise the colour
    // follows the sign of the shift, e.g. a shift of -2 makes the down button amber and the up
    // button neutral.
    if (row.downState != "red") {
        row.downState = s < 0 ? "amber" : "neutral";
    }
    if (row.upState != "red") {
        row.upState = s > 0 ? "amber" : "neutral";
    }
    styleButton(row.down, row.downState);
    styleButton(row.up, row.upState);
    // The open note plus the pending shift, e.g. the ukulele's A string shifted -5 shows E.
    row.note->setText(qs(engine_->realNoteName(engine_->stringNoteForString(i) + s + 12)));
}

void StringTunerPopover::step(int string, int by) {
    // Indices outside this instrument's rows are ignored.
    if (string < 0 || string >= strings()) {
        return;
    }
    Row& row = rows_[static_cast<std::size_t>(string)];
    const int next = shift(string) + by;
    // Example: at -5 a further down press gives -6, beyond kMaxShift, so the shift stays -5 and
    // only the down button turns red.
    if (next < -kMaxShift || next > kMaxShift) {
        (by < 0 ? row.downState : row.upState) = "red";
        showRow(string);
        return;
    }
    // An accepted step clears any red mark on both buttons.
    row.downState = row.upState = "neutral";
    localModifierArray_[static_cast<std::size_t>(string)] = next;
    showRow(string);
}

void StringTunerPopover::downPressed(int string) {
    step(string, -1);
}

void StringTunerPopover::upPressed(int string) {
    step(string, +1);
}

void StringTunerPopover::resetPressed() {
    // Zeroes every entry, including those past the instrument's strings.
    localModifierArray_.fill(0);
    for (int i = 0; i < strings(); ++i) {
        Row& row = rows_[static_cast<std::size_t>(i)];
        row.downState = row.upState = "neutral";
        showRow(i);
    }
}

void StringTunerPopover::okButtonPushed() {
    bool modified = false;
    // Every entry is written; modified is true when any shift is nonzero, including one kept from
    // an earlier session and not touched now.
    for (int i = 0; i < kEntries; ++i) {
        const int s = localModifierArray_[static_cast<std::size_t>(i)];
        engine_->setStringNoteModifierForString(i, s);
        modified = modified || s != 0;
    }
    // Stored with the instrument, so the tuning comes back with it.
    engine_->saveStringNoteModifiers();
    // The delegate is optional; without one the shifts are still applied and saved.
    if (delegate_) {
        delegate_->tuneComplete(fretboard_, this, modified);
    }
    // Closes only after the engine is updated and the delegate told.
    notifyOfClose();
}

} // namespace veltano

/*
 * The key popover holds the list of key names from the bundle tables and an index, `noteCounter_`,
 * into that list. The arrow buttons move the index through `step`, which wraps it using `keys_`, a
 * column sized to the same list. Every change of key or chord type goes through `updateNote`,
 * which derives `key_` from the index and redraws the big label. OK sends `key_` to the delegate
 * and Cancel sends nothing but the cancellation. Both then release the buttons' pressed look and
 * close the popover.
 */
#include "songs/ui/KeyChangeViewController.h"

#include "core/BundleTables.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltano {

KeyChangeViewController::KeyChangeViewController(const BundleTables& tables, HelpPages help,
                                                 QWidget* parent)
    : GenericPopoverViewController(tr("Key"), QStringLiteral("Song Writer"), std::move(help),
                                   parent),
      noteNames_(tables.noteNamesAll()), chordType_(tr("Major").toStdString()) {
    setObjectName("KeyChange");
    // The wrap column must hold one row per key name, so that stepping wraps over exactly this
    // list.
    keys_.setItemCount(static_cast<int>(noteNames_.size()));

    auto* group = makeGroup(tr("KEY SELECTION"), this);
    auto* row = new QHBoxLayout(group);
    rewindNoteButton_ = makeStepButton(QStringLiteral("‹"), tr("Previous key"), group);
    rewindNoteButton_->setObjectName("rewindNote");
    advanceNoteButton_ = makeStepButton(QStringLiteral("›"), tr("Next key"), group);
    advanceNoteButton_->setObjectName("advanceNote");
    primaryChordLabel_ = new QLabel(group);
    primaryChordLabel_->setObjectName("primaryChordLabel");
    primaryChordLabel_->setProperty("role", "value");
    primaryChordLabel_->setAlignment(Qt::AlignCenter);
    primaryChordLabel_->setMinimumWidth(160);
    QFont f = primaryChordLabel_->font();
    f.setPointSizeF(24);
    f.setBold(true);
    primaryChordLabel_->setFont(f);
    row->addWidget(rewindNoteButton_);
    row->addWidget(primaryChordLabel_, 1);
    row->addWidget(advanceNoteButton_);
    body()->addWidget(group);
    addOkCancel();

    connect(advanceNoteButton_, &QPushButton::clicked, this,
            &KeyChangeViewController::advanceNoteButtonPushed);
    connect(rewindNoteButton_, &QPushButton::clicked, this,
            &KeyChangeViewController::rewindNoteButtonPushed);
    // Fills the label before the popover is first shown.
    updateNote();
}

void KeyChangeViewController::setKey(const std::string& name) {
    const auto it = std::find(noteNames_.begin(), noteNames_.end(), name);
    // An unknown name falls back to index 0.
    noteCounter_ = it == noteNames_.end() ? 0 : static_cast<int>(it - noteNames_.begin());
    updateNote();
}

void KeyChangeViewController::setChordType(const std::string& name) {
    chordType_ = name;
    updateNote();
}

void KeyChangeViewController::updateNote() {
    // With no key names the key is empty, so the index is never used on an empty list.
    key_ = noteNames_.empty() ? std::string() : noteNames_[static_cast<std::size_t>(noteCounter_)];
    primaryChordLabel_->setText(
        (QString::fromStdString(key_) + "\n" + QString::fromStdString(chordType_)).toUpper());
}

void KeyChangeViewController::step(int by) {
    // A negative result from `wrap` leaves the index where it was. The label is still refreshed.
    if (const int next = keys_.wrap(noteCounter_ + by); next >= 0) {
        noteCounter_ = next;
    }
    updateNote();
}

void KeyChangeViewController::advanceNoteButtonPushed() {
    step(1);
}

void KeyChangeViewController::rewindNoteButtonPushed() {
    step(-1);
}

void KeyChangeViewController::setButtonState(QPushButton* button, bool on) {
    if (button) {
        button->setDown(on);
    }
}

void KeyChangeViewController::okButtonPushed() {
    // Releases any pressed look on both buttons before the popover closes.
    setButtonState(okButton(), false);
    setButtonState(cancelButton(), false);
    if (delegate_) {
        // The delegate gets the key only. The chord type is shown here but not returned.
        delegate_->keyChange(key_);
    }
    // The close notice comes after the delegate call, so the owner has the new key before the
    // popover goes.
    notifyOfClose();
}

void KeyChangeViewController::cancelButtonPushed() {
    setButtonState(okButton(), false);
    setButtonState(cancelButton(), false);
    if (delegate_) {
        delegate_->keyChangeCancelled();
    }
    notifyOfClose();
}

} // namespace veltano

/*
 * Keeps at most one top-level window per kind, each wrapping content from the factory registered
 * for that kind. Windows are tracked through QPointers; this object filters their events, and a
 * close clears the entry and emits showingChanged, so the kind can be opened again.
 */
#include "shell/AuxiliaryWindows.h"

#include "kit/IconCache.h"
#include "platform/Log.h"

#include <QEvent>
#include <QVBoxLayout>

namespace veltano {

AuxiliaryWindows::AuxiliaryWindows(QObject* parent) : QObject(parent) {}

// The windows have no parent, so any still open are deleted here, after their filter is removed.
AuxiliaryWindows::~AuxiliaryWindows() {
    for (auto& [kind, w] : windows_) {
        if (w) {
            w->removeEventFilter(this);
            delete w.data();
        }
    }
}

QString AuxiliaryWindows::title(Kind kind) {
    switch (kind) {
    case Kind::Metronome:
        return tr("Metronome");
    case Kind::InstrumentTuner:
        return tr("Instrument Tuner");
    case Kind::InstrumentSelection:
        return tr("Instrument Selection");
    }
    return {};
}

QString AuxiliaryWindows::itemName(Kind kind) {
    switch (kind) {
    case Kind::Metronome:
        return QStringLiteral("Metromome");
    case Kind::InstrumentTuner:
        return QStringLiteral("Instrument Tuner");
    case Kind::InstrumentSelection:
        return QStringLiteral("Instrument List Selection");
    }
    return {};
}

// An open window is only raised, with no signal. A new one deletes itself on close and has the
// factory's widget, made with the window as parent, as its whole margin-free content.
bool AuxiliaryWindows::show(Kind kind) {
    if (QWidget* existing = window(kind)) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        return true;
    }
    auto factory = factories_.find(kind);
    if (factory == factories_.end()) {
        qCInfo(lcCore) << "no content for the window" << title(kind);
        return false;
    }
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(title(kind));
    w->setWindowIcon(IconCache::icon("veltano"));
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(factory->second(w));
    w->installEventFilter(this);
    windows_[kind] = w;
    w->show();
    Q_EMIT showingChanged(kind, true);
    return true;
}

bool AuxiliaryWindows::isShowing(Kind kind) const {
    return window(kind) != nullptr;
}

QWidget* AuxiliaryWindows::window(Kind kind) const {
    auto it = windows_.find(kind);
    return it == windows_.end() ? nullptr : it->second.data();
}

bool AuxiliaryWindows::showForItem(const QString& item) {
    for (Kind kind : {Kind::Metronome, Kind::InstrumentTuner, Kind::InstrumentSelection}) {
        if (item == itemName(kind)) {
            return show(kind);
        }
    }
    return false;
}

// The closing window's entry is cleared and showingChanged(false) emitted; deleting it is left to
// its delete-on-close attribute.
bool AuxiliaryWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        for (auto& [kind, w] : windows_) {
            if (w == watched) {
                w.clear();
                Q_EMIT showingChanged(kind, false);
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace veltano

/*
 * Connects the fretboard library to the shared object's service registry. installFretboardServices
 * registers two view factories and one sound factory. NotePlayerSound forwards each sound call to
 * the note player that getVeltanoAudioPlayer finds for an instrument name, and does nothing when
 * none is found. makeView builds each view with its menu observer and hands it out in a shared_ptr
 * whose deleter releases the observer before deleting the view.
 */
#include "fretboard/FretboardServices.h"

#include "audio/SoundServices.h"
#include "core/MenuController.h"
#include "fretboard/FretboardMenuObserver.h"

#include <QCoreApplication>
#include <QPointer>

namespace veltano {

namespace {

/// A view owned by the shared object, its capo mirrored in the application's menu. A screen's
/// scroll area may hold it as a child; the view leaves it before the scroll area goes, and is
/// deleted only while the application runs.
std::shared_ptr<FretboardView> makeView(VeltanoSharedData& shared, const std::string& instrument,
                                        bool secondary) {
    // The secondary flag is set on the model before the menu observer attaches to it.
    auto* view = new FretboardView(shared, instrument);
    view->model().setSecondary(secondary);
    auto menu = std::make_shared<FretboardMenuObserver>(view->model(), MenuController::shared());
    QPointer<FretboardView> guard(view);
    // The deleter holds the menu observer, so the observer lives as long as the view is shared. It
    // is released first so it leaves the model while the model still exists.
    return std::shared_ptr<FretboardView>(view, [guard, menu](FretboardView*) mutable {
        menu.reset(); // it leaves the model before the model goes
        // The QPointer is null if Qt already deleted the view, for example with a parent widget,
        // so the view is never deleted twice. Without an application object the view is left
        // undeleted.
        if (guard && QCoreApplication::instance()) {
            delete guard.data();
        }
    });
}

} // namespace

void NotePlayerSound::playSoundByNote(const std::string& instrument, int note) {
    if (const auto player = getVeltanoAudioPlayer(shared_, instrument)) {
        player->playSoundByNote(note);
    }
}

void NotePlayerSound::playNoteToMidi(int note) {
    if (const auto player = getVeltanoAudioPlayer(shared_, "Piano")) {
        player->playNoteToMidi(note);
    }
}

void NotePlayerSound::scheduleNotetoBePlayed(const std::string& instrument,
                                             const NoteToBePlayed& note, int delayMs) {
    if (const auto player = getVeltanoAudioPlayer(shared_, instrument)) {
        // FretboardModel::scheduled converts the note into the form the player schedules.
        player->scheduleNotetoBePlayed(FretboardModel::scheduled(note), delayMs);
    }
}

void NotePlayerSound::clearTimers(const std::string& instrument) {
    if (const auto player = getVeltanoAudioPlayer(shared_, instrument)) {
        player->clearTimers();
    }
}

void installFretboardServices(VeltanoSharedData& shared, std::shared_ptr<FretboardSound> sound) {
    if (!sound) {
        // With no sound given, every view plays through the shared object's note players.
        sound = std::make_shared<NotePlayerSound>(shared);
    }
    ServiceRegistry& services = shared.services();
    services.registerFactory<FretboardView>(
        "fretboardView", [&shared] { return makeView(shared, shared.currentInstrument(), false); });
    services.registerFactory<FretboardView>("fretboardView2", [&shared] {
        return makeView(shared, shared.currentInstrument2(), true);
    });
    // Every request returns this one sound object.
    services.registerFactory<FretboardSound>("fretboardSound", [sound] { return sound; });
}

std::shared_ptr<FretboardView> fretboardView(VeltanoSharedData& shared) {
    return shared.services().service<FretboardView>("fretboardView");
}

std::shared_ptr<FretboardView> fretboardView2(VeltanoSharedData& shared) {
    return shared.services().service<FretboardView>("fretboardView2");
}

} // namespace veltano

#include "fretboard/FretboardServices.h"

#include <QCoreApplication>
#include <QPointer>

namespace veltano {

namespace {

/// A view owned by the shared object. A screen's scroll area may hold it as a child; the view
/// leaves it before the scroll area goes, and is deleted only while the application runs.
std::shared_ptr<FretboardView> makeView(VeltanoSharedData& shared, const std::string& instrument,
                                        bool secondary) {
    auto* view = new FretboardView(shared, instrument);
    view->setSecondary(secondary);
    QPointer<FretboardView> guard(view);
    return std::shared_ptr<FretboardView>(view, [guard](FretboardView*) {
        if (guard && QCoreApplication::instance()) {
            delete guard.data();
        }
    });
}

} // namespace

void installFretboardServices(VeltanoSharedData& shared, std::shared_ptr<FretboardSound> sound) {
    ServiceRegistry& services = shared.services();
    services.registerFactory<FretboardView>("fretboardView", [&shared] {
        return makeView(shared, shared.currentInstrument(), false);
    });
    services.registerFactory<FretboardView>("fretboardView2", [&shared] {
        return makeView(shared, shared.currentInstrument2(), true);
    });
    if (sound) {
        services.registerFactory<FretboardSound>("fretboardSound", [sound] { return sound; });
    }
}

std::shared_ptr<FretboardView> fretboardView(VeltanoSharedData& shared) {
    return shared.services().service<FretboardView>("fretboardView");
}

std::shared_ptr<FretboardView> fretboardView2(VeltanoSharedData& shared) {
    return shared.services().service<FretboardView>("fretboardView2");
}

} // namespace veltano

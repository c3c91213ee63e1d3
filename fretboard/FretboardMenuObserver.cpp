/*
 * Keeps one fretboard's menu items in step with it. It registers as the fretboard's observer when
 * built and unregisters when destroyed, so the model is never left holding a pointer to it. Capo
 * notifications retitle the capo item, and instrument changes turn the capo and tuning items on or
 * off. Whether it touches the "Comparison" or the "Fretboard" category depends on whether the
 * fretboard is secondary.
 */
#include "fretboard/FretboardMenuObserver.h"

#include "core/MenuController.h"
#include "fretboard/FretboardModel.h"

namespace veltano {

FretboardMenuObserver::FretboardMenuObserver(FretboardModel& fretboard, MenuController& menu)
    : fretboard_(fretboard), menu_(menu) {
    fretboard_.addObserver(this);
    // The capo may have been placed while the fretboard was made.
    retitleCapo(fretboard_.capoShown());
}

FretboardMenuObserver::~FretboardMenuObserver() {
    fretboard_.removeObserver(this);
}

void FretboardMenuObserver::fretboardCapoShown(bool shown) {
    retitleCapo(shown);
}

void FretboardMenuObserver::retitleCapo(bool shown) {
    if (fretboard_.secondary()) {
        menu_.setTitleForCategory("Comparison", "Instrument 2 Capo",
                                  shown ? "Hide Instrument 2 Capo" : "Show Instrument 2 Capo");
    } else {
        menu_.setTitleForCategory("Fretboard", "Capo", shown ? "Hide Capo" : "Show Capo");
    }
}

void FretboardMenuObserver::fretboardInstrumentChanged() {
    // The piano has no capo and no strings to tune, so both items follow this one flag.
    const bool fretted = !fretboard_.pianoMode();
    if (fretboard_.secondary()) {
        menu_.setEnabledForCategory("Comparison", "Instrument 2 Capo", fretted);
        menu_.setEnabledForCategory("Comparison", "String Tuning Instrument 2", fretted);
    } else {
        menu_.setEnabledForCategory("Fretboard", "Capo", fretted);
        menu_.setEnabledForCategory("Fretboard", "String Tuning", fretted);
    }
}

} // namespace veltano

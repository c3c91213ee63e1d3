#pragma once
// The menu's side of one fretboard: the capo item says "Show Capo" or "Hide Capo" as the capo comes
// and goes, and the capo and string-tuning items are off while the fretboard shows the piano. The
// comparison screen's second fretboard has items of its own ("Instrument 2 Capo", …).

#include "fretboard/FretboardObserver.h"

namespace veltano {

class FretboardModel;
class MenuController;

class FretboardMenuObserver : public FretboardObserver {
public:
    /// Observes the fretboard until it goes; neither is owned and both outlive it.
    FretboardMenuObserver(FretboardModel& fretboard, MenuController& menu);
    ~FretboardMenuObserver() override;
    FretboardMenuObserver(const FretboardMenuObserver&) = delete;
    FretboardMenuObserver& operator=(const FretboardMenuObserver&) = delete;

    void fretboardCapoShown(bool shown) override;
    void fretboardInstrumentChanged() override;

private:
    void retitleCapo(bool shown);

    FretboardModel& fretboard_;
    MenuController& menu_;
};

} // namespace veltano

#pragma once

namespace veltano {

class FretboardView;
class StringTunerPopover;

/// Told when the string tuner's OK applied the shifts; `modified` when any string is retuned.
class StringTunerPopoverDelegate {
public:
    virtual ~StringTunerPopoverDelegate() = default;
    virtual void tuneComplete(FretboardView* fretboard, StringTunerPopover* popover,
                              bool modified) = 0;
};

} // namespace veltano

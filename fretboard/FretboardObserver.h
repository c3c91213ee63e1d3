#pragma once
// What a fretboard tells whoever shows it or mirrors it (the view, the menu): each call says what
// changed, and the observer reads the fretboard for the rest. Every call has an empty default, so
// an observer overrides only what it needs. Main thread only.

namespace veltano {

class FretboardObserver {
public:
    virtual ~FretboardObserver() = default;
    /// Something shown changed: titles, fills, strings, capo, keys, labels.
    virtual void fretboardChanged() {}
    /// The layout changed size (another instrument, the keyboard, the scale).
    virtual void fretboardGeometryChanged() {}
    /// The scroll position the fretboard asks for changed.
    virtual void fretboardScrolled() {}
    /// A string was set vibrating.
    virtual void fretboardStringStrummed(int /*string*/) {}
    /// A button lit up for a moment (a scheduled note sounding there).
    virtual void fretboardButtonFlashed() {}
    /// The capo was put on or taken off.
    virtual void fretboardCapoShown(bool /*shown*/) {}
    /// Another instrument is shown (the keyboard for "Piano").
    virtual void fretboardInstrumentChanged() {}
};

} // namespace veltano

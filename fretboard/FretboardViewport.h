#pragma once
// What a fretboard asks of the window that shows it when it scrolls to what it marks: how much of
// it is visible, and whether it is shown at all.

namespace veltano {

class FretboardViewport {
public:
    virtual ~FretboardViewport() = default;
    /// The width of the visible part, in drawing units.
    virtual double visibleWidth() const = 0;
    virtual bool isShown() const = 0;
};

} // namespace veltano

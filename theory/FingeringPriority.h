#pragma once
// Which finger frets what in one voicing, and how hard the voicing is to play.

#include <array>

namespace veltano {

class FingeringPriority {
public:
    static constexpr int kFingers =
        5; // slot 0 is never assigned; 1 to 4 are index to little finger

    FingeringPriority();

    bool fingerisUsed(int finger) const { return fretForFinger(finger) != -1; }
    /// Finger `finger` holds `fret` from string entry `first` to `last` (a barre when they differ).
    /// Ignored for fingers outside 0 to 4.
    void setFingeringForFinger(int finger, int fret, int first, int last);
    /// -1 for an unused finger or one outside 0 to 4.
    int fretForFinger(int finger) const {
        return valid(finger) ? fingers_[static_cast<std::size_t>(finger)].fret : -1;
    }
    int startForFinger(int finger) const {
        return valid(finger) ? fingers_[static_cast<std::size_t>(finger)].first : -1;
    }
    int endForFinger(int finger) const {
        return valid(finger) ? fingers_[static_cast<std::size_t>(finger)].last : -1;
    }
    static int translateFinger(int n) { return n < 4 ? n : 4; }

    /// Playability score: lower is easier; 1000 or more is unplayable.
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }

    bool operator==(const FingeringPriority&) const = default;

private:
    static bool valid(int finger) { return finger >= 0 && finger < kFingers; }

    struct Placement {
        int fret = -1;
        int first = -1;
        int last = -1;
        bool operator==(const Placement&) const = default;
    };
    std::array<Placement, kFingers> fingers_{};
    int priority_ = 0;
};

} // namespace veltano

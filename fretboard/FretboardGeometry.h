#pragma once
// Where every part of a neck lies, in drawing units of the fretboard's own coordinate system
// (x to the right along the neck from the view's left edge, y downwards), before the orientation
// transform. The board is 300 units high; frets shrink by 1.5 % each towards the body.

#include <array>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace veltano {

struct UnitRect {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    double centreX() const { return x + width / 2; }
    double centreY() const { return y + height / 2; }
    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const UnitRect&) const = default;
};

/// One inlay: the fret it marks and the square its round dot (and its fret number) fills.
struct FretDot {
    int fret = 0;
    UnitRect rect;
    double radius() const { return rect.width / 2; }
};

class FretboardGeometry {
public:
    static constexpr double kViewWidth = 7200;  // units: the neck and the body beyond it
    static constexpr double kXOffset = 40;      // units: x of the nut line
    static constexpr double kStringOffset = 20; // units: outer strings from the board's edges
    static constexpr double kBanjoNutWidth = 8; // units: half the short string's nut
    static constexpr double kDotWidth = 34;     // units: largest side of an inlay and its label
    static constexpr double kButtonSize = 40;   // units: a note button's diameter
    static constexpr double kCapoWidth = 30;    // units
    static constexpr int kMaxStrings = 7;
    static constexpr int kMaxFrets = 25; // fret positions 0 to 24
    static constexpr int kMaxFretDots = 12;
    /// Each fret piece is 0.985 times the one before: 2^(-0.0218…) per fret.
    static constexpr double kFretRatioExponent = -0.02180437031834845;

    struct Instrument {
        double fretElementWidth = 65;   // units: width W of the first fret piece
        double fretElementHeight = 220; // units: height H of the board
        double fretSpacing = 6;         // units: width of a fret wire
        int supportedFrets = 18;        // highest fret N drawn
        int numberOfStrings = 4;
        bool banjo5String = false;
        std::set<int> singleDots;
        std::set<int> doubleDots;
    };

    /// The width W of the first fret piece of an instrument that shows `fretsToDisplay` frets at
    /// once: they share 1000 units. 65 when there is nothing to share.
    static int firstFretWidth(int fretsToDisplay);

    FretboardGeometry() : FretboardGeometry(Instrument{}) {}
    /// `boardHeight` is the shared fretboard height A (300 units).
    explicit FretboardGeometry(const Instrument& instrument, double boardHeight = 300);

    const Instrument& instrument() const { return instrument_; }
    double boardHeight() const { return boardHeight_; }
    double fretElementWidth() const { return instrument_.fretElementWidth; }
    double fretElementHeight() const { return instrument_.fretElementHeight; }
    double fretSpacing() const { return instrument_.fretSpacing; }
    /// N, kept within 0 to kMaxFrets - 1.
    int supportedFrets() const { return supportedFrets_; }
    /// Kept within 0 to kMaxStrings.
    int numberOfStrings() const { return numberOfStrings_; }
    /// 0.8 for the banjo's tapered neck near the nut, else 1.
    double heightModifier() const { return instrument_.banjo5String ? 0.8 : 1.0; }

    /// W × 0.985^k in double precision, returned in single precision.
    float fretWidthForFret(int k) const;
    /// Sum of the widths of frets 0 to k - 1: the wire of fret k relative to the nut.
    float fretStartPositionForFret(int k) const;
    float fullFretboardWidth() const { return fretStartPositionForFret(supportedFrets_); }
    /// Width of the neck part: the board plus the space left of the nut.
    double neckWidth() const { return fullFretboardWidth() + kXOffset; }

    double yoffset() const { return (boardHeight_ - instrument_.fretElementHeight) / 2; }
    /// Distance between neighbouring strings; 0 when there is only one string.
    double stringSpacing() const;
    /// Centre line of string i: string 0 lies 20 units above the board's lower edge.
    double stringCentreY(int string) const;

    /// Fret piece k (0 to N): wood between the wires of frets k and k + 1.
    UnitRect fretPieceRect(int k) const;
    /// The right end B of the board: the right edge of the last piece.
    double boardEnd() const;
    /// The wire of fret k (1 to N) and its shadow, which falls towards the nut.
    UnitRect fretWireRect(int k) const;
    UnitRect fretShadowRect(int k, double shadowWidth) const;
    UnitRect nutRect(double nutWidth) const;
    /// Inlays of frets 1 to N in drawing order, at most kMaxFretDots; frets above 12 repeat the
    /// pattern of 1 to 12. A dot lies in its fret's space between two strings (a single one in
    /// the gap nearest the board's middle, a double one in the gaps nearest a quarter of the
    /// board from either edge), left of the fret's buttons: it never touches a string, a button
    /// or a barre. Where the space is narrow the dot is smaller.
    const std::vector<FretDot>& dots() const { return dots_; }
    /// Room clear of a string on each side of its centre line: its picture, shadow included.
    static constexpr double kStringClearance = 8; // units
    /// Room kept between an inlay and what it must not touch.
    static constexpr double kInlayMargin = 1.5;     // units
    static constexpr double kMinBarreHalfWidth = 6; // units
    /// How far a barre at the fret reaches either side of its buttons' centre line: a button's
    /// radius, or less where the fret's inlay comes close, but never less than the least below.
    double barreHalfWidth(int fret) const;
    /// The note button of string i at fret j: just on the nut side of the wire of fret j.
    UnitRect buttonRect(int string, int fret) const;
    /// The lowest fret with a button on the string (5 for a banjo's short string).
    int firstFretOfString(int string) const {
        return instrument_.banjo5String && string == 0 ? 5 : 0;
    }
    /// The touchable, vibrating part of a string image of height h.
    UnitRect stringRect(int string, double imageHeight) const;
    /// The short string's own nut at fret 5, centred on the string.
    UnitRect banjoNutRect() const;
    /// The capo at fret n > 0: its right edge one capo width before the wire of fret n.
    UnitRect capoRect(int fret) const;
    double capoHeight() const;
    /// The fret a capo at neck x lands on: the highest n from 0 to 12 with start(n) ≤ x, searched
    /// from the current fret; x is compared without the nut offset.
    static int capoFretForX(const FretboardGeometry& g, double x, int currentFret);
    /// The fret whose space holds x (drawing units, the nut at kXOffset): a capo put there clamps
    /// behind that fret's wire, as a finger would. 0 behind the nut, at most 12.
    int capoFretAt(double x, int currentFret) const;

private:
    void placeDots();
    /// The gaps between neighbouring strings (gap g lies between strings g and g + 1) that hold
    /// a single dot and the two of a double dot.
    int singleDotGap() const;
    std::pair<int, int> doubleDotGaps() const;
    /// A dot of the fret in the gap, as large as fits.
    std::optional<FretDot> dotInGap(int fret, int gap) const;

    Instrument instrument_;
    double boardHeight_ = 300;
    int supportedFrets_ = 0;
    int numberOfStrings_ = 0;
    std::array<float, kMaxFrets + 2> starts_{};
    std::vector<FretDot> dots_;
};

} // namespace veltano

#include "fretboard/FretboardGeometry.h"

#include <algorithm>
#include <cmath>

namespace veltano {

FretboardGeometry::FretboardGeometry(const Instrument& instrument, double boardHeight)
    : instrument_(instrument), boardHeight_(boardHeight) {
    supportedFrets_ = std::clamp(instrument.supportedFrets, 0, kMaxFrets - 1);
    numberOfStrings_ = std::clamp(instrument.numberOfStrings, 0, kMaxStrings);
    double sum = 0;
    for (std::size_t k = 0; k < starts_.size(); ++k) {
        starts_[k] = static_cast<float>(sum);
        sum += fretWidthForFret(static_cast<int>(k));
    }
    placeDots();
}

void FretboardGeometry::placeDots() {
    // The dot of fret k lies in piece k - 1, which exists up to k = N; so the 24th fret of a
    // 24-fret neck gets its double dot.
    if (numberOfStrings_ < 2) {
        return; // no gap between strings to hold a dot
    }
    const auto [low, high] = doubleDotGaps();
    for (int k = 1; k <= supportedFrets_; ++k) {
        const int key = k > 12 ? k - 12 : k;
        std::vector<int> gaps;
        if (instrument_.singleDots.contains(key)) {
            gaps = {singleDotGap()};
        } else if (instrument_.doubleDots.contains(key)) {
            gaps = low == high ? std::vector<int>{low} : std::vector<int>{low, high};
        }
        for (const int gap : gaps) {
            if (dots_.size() >= static_cast<std::size_t>(kMaxFretDots)) {
                return;
            }
            if (const auto dot = dotInGap(k, gap)) {
                dots_.push_back(*dot);
            }
        }
    }
}

int FretboardGeometry::singleDotGap() const {
    // The gap whose middle is nearest the board's; between two equally near (a string on the
    // middle line, as on a five-string banjo) the one away from string 0, the banjo's short one.
    const double middle = yoffset() + instrument_.fretElementHeight / 2;
    int best = 0;
    for (int g = 1; g < numberOfStrings_ - 1; ++g) {
        const double y = (stringCentreY(g) + stringCentreY(g + 1)) / 2;
        const double bestY = (stringCentreY(best) + stringCentreY(best + 1)) / 2;
        if (std::abs(y - middle) <= std::abs(bestY - middle) + 1e-9) {
            best = g;
        }
    }
    return best;
}

std::pair<int, int> FretboardGeometry::doubleDotGaps() const {
    const int gaps = numberOfStrings_ - 1;
    if (gaps < 2) {
        return {0, 0};
    }
    // Mirror images of each other, each nearest a quarter of the board from its edge.
    const double quarter = instrument_.fretElementHeight / 4;
    const double middle = yoffset() + instrument_.fretElementHeight / 2;
    int best = 0;
    double bestDistance = 1e9;
    for (int g = 0; g < gaps / 2; ++g) {
        const double y = (stringCentreY(g) + stringCentreY(g + 1)) / 2;
        const double d = std::abs(std::abs(y - middle) - quarter);
        if (d < bestDistance - 1e-9) {
            best = g;
            bestDistance = d;
        }
    }
    return {best, gaps - 1 - best};
}

std::optional<FretDot> FretboardGeometry::dotInGap(int fret, int gap) const {
    const double m = kInlayMargin;
    const double r0 = kButtonSize / 2;
    const double cy = (stringCentreY(gap) + stringCentreY(gap + 1)) / 2;
    const double h = stringSpacing() / 2; // from the gap's middle to either string
    // From the wire (or the open-string buttons) on the nut side to the fret's own buttons.
    const double left =
        (fret == 1 ? buttonRect(0, 0).right()
                   : kXOffset + fretStartPositionForFret(fret - 1) + instrument_.fretSpacing) +
        m;
    const double buttonX = buttonRect(0, fret).centreX();
    // Largest r with the dot at the left edge of the space, clear of both strings and of the
    // buttons on them: (buttonX - left - r)² + h² ≥ (r0 + r + m)².
    const double a = buttonX - left;
    const double reach = r0 + m;
    double r = (a * a + h * h - reach * reach) / (2 * (a + reach));
    // On the board, which is lower near a banjo's nut.
    const UnitRect piece = fretPieceRect(fret - 1);
    // And small enough to leave a barre at the fret a band of kMinBarreHalfWidth.
    const double barreRoom = (a - kMinBarreHalfWidth - m) / 2;
    r = std::min({r, barreRoom, kDotWidth / 2, h - kStringClearance - m, cy - piece.y - m,
                  piece.bottom() - cy - m});
    if (r < 1) {
        return std::nullopt;
    }
    double cx = left + r;
    // With room to spare, the dot keeps clear of the button column altogether and sits in the
    // middle of the space left of it.
    const double columnLeft = buttonX - r0 - m;
    if (columnLeft - left >= 2 * r) {
        cx = (left + columnLeft) / 2;
    }
    return FretDot{fret, {cx - r, cy - r, 2 * r, 2 * r}};
}

double FretboardGeometry::barreHalfWidth(int fret) const {
    const double r0 = kButtonSize / 2;
    const double buttonX = buttonRect(0, fret).centreX();
    double half = r0;
    for (const FretDot& dot : dots_) {
        if (dot.fret == fret) {
            half = std::min(half, buttonX - dot.rect.right() - kInlayMargin);
        }
    }
    return std::max(half, 0.0);
}

int FretboardGeometry::firstFretWidth(int fretsToDisplay) {
    constexpr int kNarrowest = 65; // units: a sensible fret when there are none to share
    if (fretsToDisplay < 1) {
        return kNarrowest;
    }
    // Summed in single precision, as the widths themselves are given.
    float sum = 0.0f;
    for (int i = 0; i < fretsToDisplay; ++i) {
        sum += std::pow(2.0f, static_cast<float>(kFretRatioExponent * i));
    }
    const float width = std::trunc(1000.0f / sum);
    return width < 1.0f ? kNarrowest : static_cast<int>(width);
}

float FretboardGeometry::fretWidthForFret(int k) const {
    return static_cast<float>(instrument_.fretElementWidth *
                              std::pow(2.0, static_cast<double>(k) * kFretRatioExponent));
}

float FretboardGeometry::fretStartPositionForFret(int k) const {
    if (k <= 0) {
        return 0;
    }
    if (static_cast<std::size_t>(k) < starts_.size()) {
        return starts_[static_cast<std::size_t>(k)];
    }
    double sum = 0;
    for (int i = 0; i < k; ++i) {
        sum += fretWidthForFret(i);
    }
    return static_cast<float>(sum);
}

double FretboardGeometry::stringSpacing() const {
    if (numberOfStrings_ < 2) {
        return 0;
    }
    return (instrument_.fretElementHeight - 2 * kStringOffset) / (numberOfStrings_ - 1);
}

double FretboardGeometry::stringCentreY(int string) const {
    return boardHeight_ - (yoffset() + kStringOffset + string * stringSpacing());
}

UnitRect FretboardGeometry::fretPieceRect(int k) const {
    const double factor = k <= 4 ? heightModifier() : 1.0;
    return {kXOffset + fretStartPositionForFret(k), yoffset(), fretWidthForFret(k),
            instrument_.fretElementHeight * factor};
}

double FretboardGeometry::boardEnd() const {
    return fretPieceRect(supportedFrets_).right();
}

UnitRect FretboardGeometry::fretWireRect(int k) const {
    const double factor = k - 1 <= 3 ? heightModifier() : 1.0;
    return {kXOffset + fretStartPositionForFret(k), yoffset(), instrument_.fretSpacing,
            instrument_.fretElementHeight * factor};
}

UnitRect FretboardGeometry::fretShadowRect(int k, double shadowWidth) const {
    const UnitRect wire = fretWireRect(k);
    return {wire.x - shadowWidth, wire.y, shadowWidth, wire.height + 10};
}

UnitRect FretboardGeometry::nutRect(double nutWidth) const {
    return {kXOffset - nutWidth, yoffset(), nutWidth,
            instrument_.fretElementHeight * heightModifier()};
}

UnitRect FretboardGeometry::buttonRect(int string, int fret) const {
    const double x = fret == 0 ? 1 : kXOffset + fretStartPositionForFret(fret) - kButtonSize;
    return {x, stringCentreY(string) - kButtonSize / 2, kButtonSize, kButtonSize};
}

UnitRect FretboardGeometry::stringRect(int string, double imageHeight) const {
    const double h = std::trunc(imageHeight);
    const double top = stringCentreY(string) - h / 2;
    const double width = fretWidthForFret(supportedFrets_) + fullFretboardWidth();
    if (instrument_.banjo5String && string == 0) {
        const double fifth = std::trunc(fretStartPositionForFret(5));
        return {kXOffset + fifth + kBanjoNutWidth, top, neckWidth() - fifth - kBanjoNutWidth, h};
    }
    return {kXOffset, top, width, h};
}

UnitRect FretboardGeometry::banjoNutRect() const {
    const double fifth = std::trunc(fretStartPositionForFret(5));
    return {kXOffset + fifth - kBanjoNutWidth, stringCentreY(0) - kBanjoNutWidth,
            2 * kBanjoNutWidth, 2 * kBanjoNutWidth};
}

double FretboardGeometry::capoHeight() const {
    return std::min(1.3 * instrument_.fretElementHeight, boardHeight_);
}

UnitRect FretboardGeometry::capoRect(int fret) const {
    const double h = capoHeight();
    return {kXOffset + fretStartPositionForFret(fret) - 2 * kCapoWidth, (boardHeight_ - h) / 2,
            kCapoWidth, h};
}

int FretboardGeometry::capoFretAt(double x, int currentFret) const {
    if (x < kXOffset) {
        return 0;
    }
    // Space n lies between the wires of frets n - 1 and n.
    return std::min(12, capoFretForX(*this, x - kXOffset, std::max(currentFret - 1, 0)) + 1);
}

int FretboardGeometry::capoFretForX(const FretboardGeometry& g, double x, int currentFret) {
    int n = std::clamp(currentFret, 0, 12);
    while (n < 12 && g.fretStartPositionForFret(n) < x) {
        ++n;
    }
    while (n > 0 && x < g.fretStartPositionForFret(n)) {
        --n;
    }
    return std::clamp(n, 0, 12);
}

} // namespace veltano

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
    // The dot of fret k lies in piece k - 1, which exists up to k = N; so the 24th fret of a
    // 24-fret neck gets its double dot.
    const double w = kDotWidth;
    const double h = instrument.fretElementHeight;
    const double y0 = yoffset();
    for (int k = 1; k <= supportedFrets_; ++k) {
        const int key = k > 12 ? k - 12 : k;
        const double x = kXOffset + fretStartPositionForFret(k - 1) +
                         (fretWidthForFret(k - 1) - w - instrument.fretSpacing) / 2;
        auto add = [&](double y) {
            if (dots_.size() < static_cast<std::size_t>(kMaxFretDots)) {
                dots_.push_back({k, {x, y, w, w}});
            }
        };
        if (instrument.singleDots.contains(key)) {
            add(y0 + h / 2 - w / 2);
        } else if (instrument.doubleDots.contains(key)) {
            add(y0 + h / 2 - (w / 2 + h / 4));
            add(y0 + h / 2 + h / 4 - w / 2);
        }
    }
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

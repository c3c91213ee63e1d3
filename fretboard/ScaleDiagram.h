#pragma once
// A small still picture of one scale position: several dots per string, the root in red, the
// alternate notes in green, open strings as rings.

#include "fretboard/FretboardDiagram.h"
#include "theory/Scale.h"

namespace veltano {

class ScaleDiagram : public FretboardDiagram {
    Q_OBJECT
public:
    ScaleDiagram(const Scale& scale, int firstFret, int lastFret, const ChordColourScheme& scheme,
                 const QRect& frame, std::shared_ptr<InstrumentToolsModel> model,
                 QWidget* parent = nullptr);

    void setParameters(const Scale& scale, int firstFret, int lastFret);
    const Scale& scale() const { return scale_; }
    void drawMain(QPainter& p) const override;

    enum class Mark { Root, Alternate, Open, Note };
    /// How a layout value at the first fret is drawn.
    static Mark markFor(std::int64_t value, int firstFret);

private:
    Scale scale_;
};

} // namespace veltano

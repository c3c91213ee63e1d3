#pragma once
// The pictures of the instrument, drawn by us: wood for every material, the nut, fret wires and
// their shadows, inlays, plain and wound strings, the capo, the short string's nut, the "not
// played" mark, the instrument bodies and the piano keys. Everything is vector painting except
// the wood grain, which is generated once per material at the pixel density it is shown at, so
// it stays sharp at any window scale.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <string>

namespace veltano {

class FretboardArt {
public:
    /// Look of one string, chosen from the string set and the note it sounds.
    struct StringLook {
        double thickness = 2; // units
        bool wound = false;
        bool nylon = false;
        QColor core; // the metal or nylon colour
    };

    /// Which body the neck ends in.
    enum class Body { Acoustic, Classical, Ukulele, Electric, Bass, Banjo, Mandolin };

    static StringLook stringLook(const std::string& stringBaseName, int openNote);
    static Body bodyFor(const std::string& instrument);
    /// Height of a string picture, its shadow included: also the height a finger can hit.
    static constexpr double kStringImageHeight = 16; // units

    /// The grain picture of fret piece `index` of a material, `width` × `height` units at
    /// `pixelsPerUnit`; made once and kept.
    static QImage wood(const std::string& material, int index, double width, double height,
                       double pixelsPerUnit);
    /// The average colour of a material's wood.
    static QColor woodTone(const std::string& material);

    static void paintWoodPiece(QPainter& p, const QRectF& rect, const std::string& material,
                               int imageIndex, double pieceWidth, double pixelsPerUnit);
    /// Shading that rounds the board: darker along its long edges.
    static void paintBoardShading(QPainter& p, const QRectF& board);
    static void paintHeadstock(QPainter& p, const QRectF& rect, const std::string& material);
    static void paintNut(QPainter& p, const QRectF& rect, const QList<double>& stringYs);
    static void paintFretWire(QPainter& p, const QRectF& rect, bool brass);
    static void paintFretShadow(QPainter& p, const QRectF& rect);
    static constexpr double kFretShadowWidth = 7; // units
    static constexpr double kNutImageWidth = 24;  // units; the nut takes half of it
    static void paintDot(QPainter& p, const QRectF& rect, bool pearl);
    /// A string across `rect` (its picture box); `stretch` thickens it while it vibrates.
    static void paintString(QPainter& p, const QRectF& rect, const StringLook& look,
                            double stretch = 1.0);
    static void paintBanjoNut(QPainter& p, const QRectF& rect);
    static void paintCapo(QPainter& p, const QRectF& rect, double boardTop, double boardBottom);
    static void paintNotUsed(QPainter& p, const QRectF& rect);
    /// The body from `left` to the end of the view, `height` units high, with the strings
    /// running on to the bridge at the heights given.
    static void paintBody(QPainter& p, Body body, double left, double right, double height,
                          const QList<double>& stringYs, const QList<StringLook>& looks,
                          double boardTop, double boardBottom);
    static void paintWhiteKey(QPainter& p, const QRectF& rect, bool down);
    static void paintBlackKey(QPainter& p, const QRectF& rect, bool down);

    /// Drops the kept wood pictures (their memory is measured by the benchmarks).
    static void clearCache();
    static qsizetype cacheBytes();
};

} // namespace veltano

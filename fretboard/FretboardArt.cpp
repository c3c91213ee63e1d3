/*
 * Draws the instrument pictures with a QPainter: generated wood images for the board, the nut,
 * fret wires, inlay dots, strings with their winding, a capo, a "not used" mark, the body beyond
 * the board for each instrument family, and piano keys. Wood images come from value noise summed
 * over octaves and shaped by a per-material recipe. They are cached by material, piece index and
 * pixel size in one shared hash guarded by a mutex; winding tiles have a cache of their own.
 * stringLook turns an instrument's base name and a string's open note into a thickness and colour,
 * which paintString uses, directly or through paintBody. Painters that change the brush, clip or
 * opacity save and restore the painter around those changes.
 */
#include "fretboard/FretboardArt.h"

#include <QBrush>
#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace veltano {

namespace {

// ---- Noise for the wood grain ----

float hash2(int x, int y, int seed) {
    // Mixes the three integers with wrap-around unsigned multiplies and xor-shift folding. The
    // same (x, y, seed) always gives the same value, so a pattern built from it is stable from one
    // paint to the next.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by their maximum, so the result lies in [0, 1] with both
    // ends reachable.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Cubic easing 3t² − 2t³, which has zero slope at 0 and at 1, so noise shows no creases at cell
// borders. For example, t = 0.25 gives 0.15625 and t = 0.5 gives 0.5.
float smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise: takes a random value at each of the four integer corners of the cell that holds (x,
// y) and blends them with eased fractions. The result stays within [0, 1].
float valueNoise(float x, float y, int seed) {
    // floor rather than truncation, so negative coordinates fall in the cell below: −0.3 lands in
    // cell −1 with fraction 0.7.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int xi = static_cast<int>(fx);
    const int yi = static_cast<int>(fy);
    const float tx = smooth(x - fx);
    const float ty = smooth(y - fy);
    const float a = hash2(xi, yi, seed);
    const float b = hash2(xi + 1, yi, seed);
    const float c = hash2(xi, yi + 1, seed);
    const float d = hash2(xi + 1, yi + 1, seed);
    // Blends a→b and c→d along x, then blends those two results along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of value noise. Each octave gets its own seed, coordinates scaled by just over 2 so
// the octaves' cell grids do not coincide, and half the previous amplitude.
float fbm(float x, float y, int seed, int octaves = 4) {
    float sum = 0;
    float amp = 0.5f;
    float norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + i * 31);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the sum of the amplitudes keeps the result in [0, 1]. With 4 octaves that sum is
    // 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375.
    return sum / norm;
}

// Colours and weights that makeWood mixes. base is the mean tone. Low tone, grain, dark fibre,
// pores and dark curl pull towards dark. High tone, light fibre and light curl pull towards light.
struct WoodRecipe {
    QColor base, dark, light;
    float grainSpacing;  // units between grain lines across the board
    float grainStrength; // how dark the grain lines get
    float fibre;         // fine streaks along the neck
    float pores;         // open pores (rosewood, walnut, koa)
    float figure;        // curl across the grain (koa, maple)
};

// Exact match on the material name. Any other name, the empty one included, gets the generic brown
// at the end. Only Maple and Koa have figure, and Maple has no pores.
WoodRecipe recipeFor(const std::string& material) {
    if (material == "Maple") {
        return {QColor(232, 204, 156),
                QColor(196, 156, 100),
                QColor(246, 226, 186),
                16.0f,
                0.38f,
                0.18f,
                0.0f,
                0.10f};
    }
    if (material == "RoseWood") {
        return {QColor(98, 50, 34),
                QColor(40, 19, 13),
                QColor(146, 82, 52),
                11.0f,
                0.75f,
                0.35f,
                0.35f,
                0.0f};
    }
    if (material == "Ebony") {
        return {QColor(34, 29, 27),
                QColor(14, 12, 11),
                QColor(62, 52, 46),
                13.0f,
                0.45f,
                0.30f,
                0.10f,
                0.0f};
    }
    if (material == "Walnut") {
        return {QColor(104, 70, 46),
                QColor(54, 34, 22),
                QColor(146, 104, 68),
                12.0f,
                0.60f,
                0.30f,
                0.25f,
                0.0f};
    }
    if (material == "Koa") {
        return {QColor(180, 112, 50),
                QColor(104, 52, 20),
                QColor(232, 164, 84),
                13.0f,
                0.55f,
                0.25f,
                0.12f,
                0.45f};
    }
    // Fallback recipe for unlisted materials.
    return {QColor(150, 100, 60),
            QColor(100, 62, 36),
            QColor(186, 132, 84),
            12.0f,
            0.5f,
            0.3f,
            0.2f,
            0.0f};
}

// Per-channel linear blend in float RGB with t clamped to [0, 1], so callers may pass raw weights
// that go negative or above one. The result is opaque.
QColor mix(const QColor& a, const QColor& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Zero at or below e0, one at or above e1, eased in between. For example, (0.55, 0.85, 0.7) gives
// t = 0.5, which stays 0.5.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Fills a pw × ph image pixel by pixel. u runs along the neck and v across it, both in drawing
// units: the pixel centre divided by ppu.
QImage makeWood(const std::string& material, int index, int pw, int ph, double ppu) {
    const WoodRecipe r = recipeFor(material);
    QImage img(pw, ph, QImage::Format_RGB32);
    // The seed depends only on the material, so every image of one material shares its grain
    // pattern, and pieces differ only by their offset along u.
    const int seed = static_cast<int>(std::hash<std::string>{}(material)&0xFFFF);
    // Every piece is cut from the same long plank, each further along it.
    const float u0 = static_cast<float>(index) * 157.0f;
    for (int py = 0; py < ph; ++py) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        const float v = static_cast<float>((py + 0.5) / ppu);
        for (int px = 0; px < pw; ++px) {
            const float u = u0 + static_cast<float>((px + 0.5) / ppu);
            // Growth rings cut lengthwise: long lines along the neck that drift across it.
            const float warp = fbm(u / 700.0f, v / 90.0f, seed) * 3.0f +
                               fbm(u / 160.0f, v / 45.0f, seed + 5, 3) * 0.45f;
            // Counts growth rings across the board, one every grainSpacing units, bent by the two
            // warp noises.
            const float ring = v / r.grainSpacing + warp;
            // Position within the current ring, from 0 to 1.
            const float phase = ring - std::floor(ring);
            // Late wood: a dark band with a soft leading edge and a sharp trailing one.
            const float late =
                smoothstep(0.55f, 0.85f, phase) * (1.0f - smoothstep(0.9f, 1.0f, phase));
            // Ranges from 0.6 to 1.4, so the dark bands thicken and thin along the neck.
            const float width = 0.6f + 0.8f * fbm(u / 150.0f, ring * 0.7f, seed + 9, 2);
            const float grain = late * r.grainStrength * width;
            // Centred on zero: negative fibre darkens the pixel and positive fibre lightens it.
            const float fibre = (fbm(u / 30.0f, v / 1.6f, seed + 11, 3) - 0.5f) * r.fibre;
            const float tone = fbm(u / 500.0f, v / 90.0f, seed + 23, 3);
            // Tone above 0.42 moves towards light. The weight reaches 1 only at tone 1.045, which
            // fbm never reaches. Tone below 0.42 gives a negative weight, which mix clamps to 0.
            QColor c = mix(r.base, r.light, (tone - 0.42f) * 1.6f);
            // Tone below 0.42 darkens instead. For example, tone 0.3 gives a 0.144 step towards
            // dark.
            c = mix(c, r.dark, (tone < 0.42f ? (0.42f - tone) * 1.2f : 0.0f));
            c = mix(c, r.dark, grain + std::max(0.0f, -fibre) * 0.7f);
            c = mix(c, r.light, std::max(0.0f, fibre) * 0.45f);
            // Only recipes with figure (Maple and Koa) get curl.
            if (r.figure > 0) {
                // Curl: light and dark ripples across the grain that catch the light.
                const float curl =
                    std::sin(u / 2.6f + fbm(u / 35.0f, v / 28.0f, seed + 41) * 10.0f);
                const float patch =
                    smoothstep(0.35f, 0.7f, fbm(u / 120.0f, v / 60.0f, seed + 43, 2));
                // The sign of the sine picks the light or the dark colour, and its size scales the
                // strength, limited by figure × 0.4 and the patch mask.
                c = mix(c, curl > 0 ? r.light : r.dark, std::abs(curl) * r.figure * 0.4f * patch);
            }
            if (r.pores > 0) {
                // Open pores: short dark dashes along the grain.
                const float pore = valueNoise(u / 4.5f, v / 1.1f, seed + 59);
                // Only the top tenth of noise values make pores. Strength rises from 0 at 0.9 to
                // the full pores weight at 1.0.
                if (pore > 0.9f) {
                    c = mix(c, r.dark, (pore - 0.9f) / 0.1f * r.pores);
                }
            }
            // rgb() is opaque, which matches the RGB32 format.
            line[px] = c.rgb();
        }
    }
    return img;
}

/// A tile of one winding ridge, `step` units wide and `t` high, at `ppu` pixels per unit.
QBrush windingBrush(const QColor& core, double step, double t, double ppu, double top) {
    // Tiles are cached by colour and pixel size, shared across threads. The lock is released while
    // a tile is drawn, so two threads may both draw the same tile; the later insert replaces the
    // earlier one with an identical image.
    static QMutex mutex;
    static QHash<QString, QImage> tiles;
    // At least 2 pixels each way. For example, step 0.9 at ppu 2 rounds 1.8 up to 2.
    const int w = std::max(2, static_cast<int>(std::lround(step * ppu)));
    const int h = std::max(2, static_cast<int>(std::lround(t * ppu)));
    // The key holds pixel sizes, not step, t or ppu, so any pairs that round to the same tile size
    // share one tile.
    const QString key = QStringLiteral("%1|%2|%3").arg(core.rgb()).arg(w).arg(h);
    QImage tile;
    {
        QMutexLocker lock(&mutex);
        tile = tiles.value(key);
    }
    if (tile.isNull()) {
        tile = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter tp(&tile);
        tp.setRenderHint(QPainter::Antialiasing);
        QColor ridge = core.darker(250);
        ridge.setAlphaF(0.55f);
        // Ridge width is 28% of the tile width, but never thinner than 0.8 pixels.
        tp.setPen(QPen(ridge, std::max(0.8, w * 0.28)));
        // The slant wraps around the tile's width, so the tiles join without a seam.
        for (int k = -1; k <= 1; ++k) {
            // Copies shifted by one tile width on each side. A ridge running h × 0.45 pixels to
            // the right and leaving the right edge comes back in from the left copy.
            tp.drawLine(QPointF(k * w, 0), QPointF(k * w + h * 0.45, h));
        }
        tp.end();
        QMutexLocker lock(&mutex);
        tiles.insert(key, tile);
    }
    QBrush brush(tile);
    // Scales tile pixels back to drawing units, then shifts the tile down to the string's top
    // edge, so the ridges line up with the string body.
    brush.setTransform(QTransform::fromScale(1 / ppu, 1 / ppu) * QTransform::fromTranslate(0, top));
    return brush;
}

// The wood image cache used by wood, clearCache and cacheBytes, always under gCacheMutex.
QMutex gCacheMutex;
QHash<QString, QImage> gWoodCache;

} // namespace

namespace {

// String diameters in mm by the note the open string sounds (light gauges), and the factor that
// turns them into drawing units: a 43 mm guitar nut spans the board's 280 units.
double interpolate(const std::vector<std::pair<int, double>>& table, int note) {
    // The table runs from high notes to low. Notes at or above the first entry take its diameter,
    // notes below the last take the last, and others are interpolated linearly. For example, wound
    // nylon note 50 between (54, 0.76) and (45, 0.89) gives 0.89 − 0.13 × 5/9 ≈ 0.818 mm.
    if (note >= table.front().first) {
        return table.front().second;
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (note >= table[i].first) {
            const auto& [n0, d0] = table[i - 1];
            const auto& [n1, d1] = table[i];
            return d1 + (d0 - d1) * (note - n1) / static_cast<double>(n0 - n1);
        }
    }
    return table.back().second;
}

// 6.5 units per mm matches 43 mm to about 280 units (43 × 6.5 = 279.5). The 0.8 scales it down to
// 5.2.
constexpr double kUnitsPerMm = 6.5 * 0.8; // a touch slimmer than life, so buttons stay clear

} // namespace

// Chooses the string family from the start of the base name: "Nylon", "Bass", or steel for
// anything else.
FretboardArt::StringLook FretboardArt::stringLook(const std::string& base, int note) {
    StringLook look;
    // rfind from position 0 is a starts-with test.
    if (base.rfind("Nylon", 0) == 0) {
        look.nylon = true;
        look.wound = note < 55; // G3 and above are plain nylon
        const double mm = look.wound
                              ? interpolate({{54, 0.76}, {45, 0.89}, {40, 1.09}}, note)
                              : interpolate({{69, 0.61}, {64, 0.75}, {59, 0.84}, {55, 1.02}}, note);
        // For example, plain nylon note 64 is 0.75 mm × 5.2 = 3.9 units.
        look.thickness = mm * kUnitsPerMm;
        look.core = look.wound ? QColor(214, 210, 214) : QColor(244, 238, 220);
    } else if (base.rfind("Bass", 0) == 0) {
        look.wound = true;
        // Bass strings are all wound and slimmed by a further 0.75. For example, note 28 gives 2.4
        // × 5.2 × 0.75 = 9.36 units.
        look.thickness =
            interpolate({{43, 1.15}, {38, 1.6}, {33, 2.0}, {28, 2.4}, {23, 2.8}}, note) *
            kUnitsPerMm * 0.75;
        look.core = QColor(198, 198, 204);
    } else {
        // Steel strings below note 55 are wound.
        look.wound = note < 55;
        look.thickness = interpolate({{67, 0.23},
                                      {64, 0.25},
                                      {59, 0.33},
                                      {55, 0.43},
                                      {50, 0.66},
                                      {45, 0.91},
                                      {40, 1.17},
                                      {35, 1.37}},
                                     note) *
                         kUnitsPerMm;
        // Keeps thin plain strings at least 1.4 units wide. For example, note 64 gives 0.25 × 5.2
        // = 1.3, which is raised to 1.4.
        look.thickness = std::max(look.thickness, 1.4);
        look.core = look.wound ? QColor(204, 198, 186) : QColor(226, 228, 234);
    }
    return look;
}

// Substring tests in a fixed order, where the first match wins. "Banjo" comes before everything
// else, and "Bass" before "Electric", so "Electric Bass" gives Bass. A name with no match gives
// Acoustic.
FretboardArt::Body FretboardArt::bodyFor(const std::string& instrument) {
    auto has = [&](const char* w) { return instrument.find(w) != std::string::npos; };
    if (has("Banjo")) {
        return Body::Banjo;
    }
    if (has("Bass")) {
        return Body::Bass;
    }
    if (has("Electric") || has("7-String")) {
        return Body::Electric;
    }
    if (has("Mandolin")) {
        return Body::Mandolin;
    }
    if (has("Ukulele")) {
        return Body::Ukulele;
    }
    if (has("Classical") || has("Guitalele")) {
        return Body::Classical;
    }
    return Body::Acoustic;
}

// Pixel size is the drawing size times ppu, rounded up and at least 1, so a zero or tiny piece
// still gets a 1×1 image.
QImage FretboardArt::wood(const std::string& material, int index, double width, double height,
                          double ppu) {
    // The same rule applies to the height. The cache key is material, index and this pixel size.
    const int pw = std::max(1, static_cast<int>(std::ceil(width * ppu)));
    const int ph = std::max(1, static_cast<int>(std::ceil(height * ppu)));
    const QString key = QString::fromStdString(material) + QLatin1Char('/') +
                        QString::number(index) + QLatin1Char('/') + QString::number(pw) +
                        QLatin1Char('x') + QString::number(ph);
    {
        // Only the lookup is locked. Building the image happens outside the lock, so other threads
        // are not held up by generation.
        QMutexLocker lock(&gCacheMutex);
        if (auto it = gWoodCache.constFind(key); it != gWoodCache.constEnd()) {
            return *it;
        }
    }
    // Two threads that miss the same key both build the image, and the later insert replaces the
    // earlier one with the same pixels.
    QImage img = makeWood(material, index, pw, ph, ppu);
    QMutexLocker lock(&gCacheMutex);
    gWoodCache.insert(key, img);
    return img;
}

QColor FretboardArt::woodTone(const std::string& material) {
    return recipeFor(material).base;
}

void FretboardArt::clearCache() {
    QMutexLocker lock(&gCacheMutex);
    gWoodCache.clear();
}

qsizetype FretboardArt::cacheBytes() {
    QMutexLocker lock(&gCacheMutex);
    qsizetype bytes = 0;
    // Sums the pixel memory of the cached images. QImage shares its data implicitly, so copies
    // handed to callers do not add to this figure.
    for (const QImage& img : std::as_const(gWoodCache)) {
        bytes += img.sizeInBytes();
    }
    return bytes;
}

void FretboardArt::paintWoodPiece(QPainter& p, const QRectF& rect, const std::string& material,
                                  int imageIndex, double pieceWidth, double ppu) {
    // The image is made at pieceWidth, which may differ from the rectangle's width; its height
    // follows the rectangle.
    const QImage img = wood(material, imageIndex, pieceWidth, rect.height(), ppu);
    // Filled by aspect and clipped: the picture is centred on the piece.
    const double w = img.width() / ppu;
    // The target is the image's own size in units, which is pieceWidth rounded up to whole pixels,
    // centred on the rectangle horizontally and starting at its top.
    const QRectF target(rect.center().x() - w / 2, rect.top(), w, img.height() / ppu);
    p.save();
    // IntersectClip keeps any clip the caller already set.
    p.setClipRect(rect, Qt::IntersectClip);
    p.drawImage(target, img);
    p.restore();
}

void FretboardArt::paintBoardShading(QPainter& p, const QRectF& board) {
    // Darkens both long edges of the board, with a faint highlight around a third of the way down,
    // to suggest a curved surface.
    QLinearGradient g(0, board.top(), 0, board.bottom());
    g.setColorAt(0.0, QColor(0, 0, 0, 110));
    g.setColorAt(0.08, QColor(0, 0, 0, 30));
    g.setColorAt(0.35, QColor(255, 255, 255, 12));
    g.setColorAt(0.5, QColor(255, 255, 255, 0));
    g.setColorAt(0.92, QColor(0, 0, 0, 35));
    g.setColorAt(1.0, QColor(0, 0, 0, 120));
    p.fillRect(board, g);
}

void FretboardArt::paintHeadstock(QPainter& p, const QRectF& rect, const std::string& material) {
    // darker(180) divides the wood's brightness by 1.8. The gradient then runs from darker still
    // on the left to that tone on the right.
    const QColor tone = woodTone(material).darker(180);
    QLinearGradient g(rect.left(), 0, rect.right(), 0);
    g.setColorAt(0, tone.darker(160));
    g.setColorAt(1, tone);
    p.fillRect(rect, g);
    // Darkens the top and bottom edges of the headstock.
    QLinearGradient edge(0, rect.top(), 0, rect.bottom());
    edge.setColorAt(0, QColor(0, 0, 0, 120));
    edge.setColorAt(0.15, QColor(0, 0, 0, 0));
    edge.setColorAt(0.85, QColor(0, 0, 0, 0));
    edge.setColorAt(1, QColor(0, 0, 0, 130));
    p.fillRect(rect, edge);
}

void FretboardArt::paintNut(QPainter& p, const QRectF& rect, const QList<double>& stringYs) {
    // A bone-coloured gradient across the nut's width. A thin line then marks its right edge,
    // where it meets the board.
    QLinearGradient g(rect.left(), 0, rect.right(), 0);
    g.setColorAt(0.0, QColor(196, 186, 160));
    g.setColorAt(0.35, QColor(246, 240, 222));
    g.setColorAt(0.7, QColor(232, 224, 200));
    g.setColorAt(1.0, QColor(170, 160, 136));
    p.fillRect(rect, g);
    p.setPen(QPen(QColor(120, 110, 90, 160), 0.6));
    p.drawLine(QPointF(rect.right(), rect.top()), QPointF(rect.right(), rect.bottom()));
    // The slots the strings sit in.
    for (const double y : stringYs) {
        // Each slot is a 6-unit band centred on the string's y, shaded by a radial gradient that
        // fades outwards.
        QRadialGradient slot(QPointF(rect.center().x(), y), rect.width() * 0.6);
        slot.setColorAt(0, QColor(90, 80, 60, 120));
        slot.setColorAt(1, QColor(90, 80, 60, 0));
        p.fillRect(QRectF(rect.left(), y - 3, rect.width(), 6), slot);
    }
}

void FretboardArt::paintFretWire(QPainter& p, const QRectF& rect, bool brass) {
    // Brass or nickel colours: dark at the sides and light near 45%, for a rounded crown.
    const QColor mid = brass ? QColor(214, 180, 96) : QColor(196, 198, 204);
    const QColor hi = brass ? QColor(255, 238, 180) : QColor(252, 252, 255);
    const QColor lo = brass ? QColor(120, 90, 40) : QColor(96, 98, 106);
    QLinearGradient g(rect.left(), 0, rect.right(), 0);
    g.setColorAt(0.0, lo);
    g.setColorAt(0.3, mid);
    g.setColorAt(0.45, hi);
    g.setColorAt(0.7, mid);
    g.setColorAt(1.0, lo);
    p.fillRect(rect, g);
    // The crown's ends bevel into the board's edges.
    QLinearGradient ends(0, rect.top(), 0, rect.bottom());
    // Only the outer 3% at each end darkens.
    ends.setColorAt(0.0, QColor(0, 0, 0, 120));
    ends.setColorAt(0.03, QColor(0, 0, 0, 0));
    ends.setColorAt(0.97, QColor(0, 0, 0, 0));
    ends.setColorAt(1.0, QColor(0, 0, 0, 120));
    p.fillRect(rect, ends);
}

void FretboardArt::paintFretShadow(QPainter& p, const QRectF& rect) {
    QLinearGradient g(rect.left(), 0, rect.right(), 0);
    g.setColorAt(0.0, QColor(0, 0, 0, 0));
    g.setColorAt(0.7, QColor(0, 0, 0, 60));
    g.setColorAt(1.0, QColor(0, 0, 0, 120));
    // The shadow leaves the last 10 units of the rectangle's height unshaded.
    p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height() - 10), g);
}

void FretboardArt::paintDot(QPainter& p, const QRectF& rect, bool pearl) {
    const QPointF c = rect.center();
    // A full-sized inlay leaves a rim of wood around it in its square; a small one fills more.
    const double r = std::min(rect.width() * 0.44, 12.25);
    p.save();
    p.setPen(Qt::NoPen);
    // A thin dark ring where the inlay meets the wood.
    p.setBrush(QColor(0, 0, 0, 90));
    // The ring is 0.9 units wider than the inlay that covers it next.
    p.drawEllipse(c, r + 0.9, r + 0.9);
    if (pearl) {
        // The highlight is offset up and to the left of the centre.
        QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.35), r * 1.4);
        g.setColorAt(0.0, QColor(255, 255, 255));
        g.setColorAt(0.35, QColor(236, 238, 240));
        g.setColorAt(0.6, QColor(214, 226, 232));
        g.setColorAt(0.8, QColor(232, 214, 226));
        g.setColorAt(1.0, QColor(196, 204, 210));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
        // Mother-of-pearl shimmer: a few soft coloured flecks.
        const QColor flecks[] = {QColor(170, 220, 230, 70), QColor(240, 200, 230, 60),
                                 QColor(210, 240, 210, 55)};
        for (int i = 0; i < 3; ++i) {
            // Fleck angles are 1.1, 3.2 and 5.3 radians, about a third of a turn apart, at 45% of
            // the radius.
            const double a = 1.1 + i * 2.1;
            p.setBrush(flecks[i]);
            p.drawEllipse(c + QPointF(std::cos(a) * r * 0.45, std::sin(a) * r * 0.45), r * 0.35,
                          r * 0.22);
        }
    } else {
        QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.35), r * 1.3);
        g.setColorAt(0.0, QColor(90, 90, 94));
        g.setColorAt(0.4, QColor(30, 30, 32));
        g.setColorAt(1.0, QColor(8, 8, 9));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    p.restore();
}

void FretboardArt::paintString(QPainter& p, const QRectF& rect, const StringLook& look,
                               double stretch) {
    const double cy = rect.center().y();
    // Drawn thickness is the look's thickness times stretch.
    const double t = look.thickness * stretch;
    p.save();
    p.setPen(Qt::NoPen);
    // Its shadow on the wood, a little below: the strings float above the board.
    for (int i = 0; i < 3; ++i) {
        // Three shadow layers, each 1.6 units wider and fainter (alpha 46, 34, 22), offset
        // downward by 2.6 units plus a fifth of the thickness.
        const double w = t + 1.5 + i * 1.6;
        p.setBrush(QColor(0, 0, 0, 46 - i * 12));
        p.drawRect(QRectF(rect.left(), cy + 2.6 + i * 0.5 - w / 2 + t * 0.2, rect.width(), w));
    }
    const QRectF body(rect.left(), cy - t / 2, rect.width(), t);
    QLinearGradient g(0, body.top(), 0, body.bottom());
    const QColor core = look.core;
    g.setColorAt(0.0, core.darker(220));
    // Nylon gets a weaker highlight and a lighter lower edge than metal.
    g.setColorAt(0.25, core.lighter(look.nylon ? 108 : 125));
    g.setColorAt(0.45, core);
    g.setColorAt(1.0, core.darker(look.nylon ? 170 : 260));
    p.setBrush(g);
    if (look.nylon && !look.wound) {
        // Multiplies the existing opacity, so a caller's fade still applies. The restore at the
        // end puts it back.
        p.setOpacity(p.opacity() * 0.93);
    }
    p.drawRect(body);
    // Only wound strings at least 1.6 units thick get ridges. Thinner ones would show little more
    // than a tile.
    if (look.wound && t >= 1.6) {
        // The winding: fine slanted ridges along the string, one tile repeated.
        const double step = std::max(0.9, look.thickness * 0.55);
        const QTransform d = p.deviceTransform();
        // The length of the transform's first column is the horizontal scale, rotation included.
        // For example, scale 2 turned 90° gives m11 = 0, m12 = 2 and so ppu = 2. Values below 1
        // are raised to 1.
        const double ppu = std::max(1.0, std::hypot(d.m11(), d.m12())); // pixels per unit
        // The tile height and the vertical origin follow the stretched body, so the ridges fill it
        // exactly.
        p.setBrush(windingBrush(core, step, t, ppu, body.top()));
        p.drawRect(body);
    }
    p.restore();
}

void FretboardArt::paintBanjoNut(QPainter& p, const QRectF& rect) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(rect.translated(1.2, 1.6));
    QRadialGradient g(rect.center() - QPointF(rect.width() * 0.2, rect.height() * 0.2),
                      rect.width() * 0.7);
    g.setColorAt(0, QColor(255, 252, 240));
    g.setColorAt(0.6, QColor(226, 216, 190));
    g.setColorAt(1, QColor(160, 148, 120));
    p.setBrush(g);
    p.drawEllipse(rect);
    p.restore();
}

// The rectangle is the whole capo, reaching beyond the board. The rubber pad covers only boardTop
// + 2 to boardBottom − 2.
void FretboardArt::paintCapo(QPainter& p, const QRectF& rect, double boardTop, double boardBottom) {
    p.save();
    p.setPen(Qt::NoPen);
    // Drop shadow on the board.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(rect.translated(3, 4), 8, 8);
    // The metal bar.
    QLinearGradient metal(rect.left(), 0, rect.right(), 0);
    metal.setColorAt(0.0, QColor(70, 72, 78));
    metal.setColorAt(0.25, QColor(210, 212, 218));
    metal.setColorAt(0.45, QColor(248, 248, 252));
    metal.setColorAt(0.7, QColor(150, 152, 160));
    metal.setColorAt(1.0, QColor(52, 54, 60));
    p.setBrush(metal);
    p.drawRoundedRect(rect, 8, 8);
    // The rubber pad over the strings.
    const QRectF pad(rect.left() + 6, boardTop + 2, rect.width() - 12, boardBottom - boardTop - 4);
    QLinearGradient rubber(pad.left(), 0, pad.right(), 0);
    rubber.setColorAt(0, QColor(20, 20, 22));
    rubber.setColorAt(0.5, QColor(58, 58, 62));
    rubber.setColorAt(1, QColor(16, 16, 18));
    p.setBrush(rubber);
    p.drawRoundedRect(pad, 4, 4);
    // The clamp's screw and spring at its ends, beyond the board.
    const double endH = std::max(6.0, boardTop - rect.top());
    const QRectF top(rect.left() + 3, rect.top() + 3, rect.width() - 6, endH - 6);
    const QRectF bottom(rect.left() + 3, boardBottom + 3, rect.width() - 6,
                        rect.bottom() - boardBottom - 6);
    for (const QRectF& r : {top, bottom}) {
        // Skips a knob whose space is 2 units or less. For example, a capo 7 units above the board
        // gives endH 7 and a top knob 1 unit high, which is skipped.
        if (r.height() <= 2) {
            continue;
        }
        QRadialGradient knob(r.center() - QPointF(r.width() * 0.2, r.height() * 0.2),
                             std::max(r.width(), r.height()) * 0.7);
        knob.setColorAt(0, QColor(250, 250, 252));
        knob.setColorAt(0.5, QColor(150, 152, 158));
        knob.setColorAt(1, QColor(60, 62, 68));
        p.setBrush(knob);
        p.drawRoundedRect(r, 5, 5);
    }
    p.setPen(QPen(QColor(30, 30, 34, 160), 1.0));
    p.setBrush(Qt::NoBrush);
    // Half-unit inset, so the 1-unit outline lies inside the bar's edge.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.restore();
}

void FretboardArt::paintNotUsed(QPainter& p, const QRectF& rect) {
    p.save();
    const QPointF c = rect.center();
    // A dark disc 3 units larger than r, then a light cross whose arms reach 0.62 r from the
    // centre along each diagonal.
    const double r = rect.width() * 0.32;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 22, 170));
    p.drawEllipse(c, r + 3, r + 3);
    QPen pen(QColor(236, 236, 240, 230), 3.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const double d = r * 0.62;
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
    p.restore();
}

namespace {

void paintStringsTo(QPainter& p, double from, double to, const QList<double>& ys,
                    const QList<FretboardArt::StringLook>& looks) {
    // Pairs y positions with looks by index and stops at the shorter list. Each string's rectangle
    // is kStringImageHeight tall and centred on its y.
    for (int i = 0; i < ys.size() && i < looks.size(); ++i) {
        FretboardArt::paintString(p,
                                  QRectF(from, ys[i] - FretboardArt::kStringImageHeight / 2,
                                         to - from, FretboardArt::kStringImageHeight),
                                  looks[i]);
    }
}

// A thin bright band near the top and a light darkening towards the bottom, for a lacquer sheen.
void paintGloss(QPainter& p, const QRectF& r) {
    QLinearGradient gloss(0, r.top(), 0, r.bottom());
    gloss.setColorAt(0.0, QColor(255, 255, 255, 0));
    gloss.setColorAt(0.12, QColor(255, 255, 255, 40));
    gloss.setColorAt(0.2, QColor(255, 255, 255, 0));
    gloss.setColorAt(1.0, QColor(0, 0, 0, 40));
    p.fillRect(r, gloss);
}

/// The body's outline: it ends in a round lower bout well beyond the strip.
QPainterPath bodyOutline(double left, double end, double height) {
    // r is 1.6 × height, so the outline runs from −r to height + r and closes in two cubics
    // through (end, height / 2). For example, height 300 gives r = 480 and a span from −480 to
    // 780; the strip shows only its middle and the round end.
    QPainterPath path;
    const double r = height * 1.6;
    path.moveTo(left, -r);
    path.lineTo(end - r, -r);
    path.cubicTo(end - r * 0.2, -r, end, height / 2 - r * 0.6, end, height / 2);
    path.cubicTo(end, height / 2 + r * 0.6, end - r * 0.2, height + r, end - r, height + r);
    path.lineTo(left, height + r);
    path.closeSubpath();
    return path;
}

void paintTop(QPainter& p, const QPainterPath& outline, const QColor& centre, const QColor& edge,
              const QPointF& focus, double radius) {
    // The midpoint stop is a 45% blend of the two colours, placed at 65% of the radius.
    QRadialGradient g(focus, radius);
    g.setColorAt(0.0, centre);
    g.setColorAt(0.65, mix(centre, edge, 0.45f));
    g.setColorAt(1.0, edge);
    p.fillPath(outline, g);
}

/// Straight grain of a spruce or cedar top, across the strip.
void paintTopGrain(QPainter& p, const QRectF& r, const QColor& line, double spacing) {
    // One line every `spacing` units down the rectangle. The sine of the line index makes a fixed
    // jitter, so the grain is identical on every paint.
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    int i = 0;
    for (double y = r.top(); y < r.bottom(); y += spacing, ++i) {
        const double jitter = std::sin(i * 12.9898) * spacing * 0.35;
        QColor c = line;
        // Line alpha varies between 50% and 100% of the colour's alpha.
        c.setAlpha(line.alpha() * (0.5 + 0.5 * std::fabs(std::sin(i * 4.1))));
        p.setPen(QPen(c, 0.7));
        // The right end uses 0.6 of the jitter, so each line slants slightly.
        p.drawLine(QPointF(r.left(), y + jitter), QPointF(r.right(), y + jitter * 0.6));
    }
    p.restore();
}

void paintSoundhole(QPainter& p, const QPointF& c, double radius, bool oval) {
    const double rx = radius;
    // An oval hole is 1.3 times taller than wide. Mandolin is the only body that asks for one.
    const double ry = oval ? radius * 1.3 : radius;
    // Rosette rings.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 36, 20));
    p.drawEllipse(c, rx + 26, ry + 26);
    p.setBrush(QColor(226, 210, 170));
    p.drawEllipse(c, rx + 22, ry + 22);
    // Rings are drawn from the outside in, each smaller disc covering the middle of the last. i =
    // 0 and i = 2 give green bands and i = 1 a red one, each followed by a cream ring.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i % 2 ? QColor(150, 40, 30) : QColor(34, 80, 50));
        p.drawEllipse(c, rx + 19 - i * 3.5, ry + 19 - i * 3.5);
        p.setBrush(QColor(232, 220, 188));
        p.drawEllipse(c, rx + 17 - i * 3.5, ry + 17 - i * 3.5);
    }
    p.setBrush(QColor(40, 24, 14));
    p.drawEllipse(c, rx + 6, ry + 6);
    // The dark inside.
    QRadialGradient hole(c, std::max(rx, ry));
    hole.setColorAt(0, QColor(18, 12, 8));
    hole.setColorAt(0.8, QColor(28, 18, 12));
    hole.setColorAt(1, QColor(10, 6, 4));
    p.setBrush(hole);
    p.drawEllipse(c, rx, ry);
}

// Draws the case, then one pole per string per coil row.
void paintPickup(QPainter& p, const QRectF& r, int poles, double boardTop, double boardBottom,
                 bool humbucker) {
    p.save();
    p.setPen(QPen(QColor(10, 10, 10), 1.5));
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0, QColor(18, 18, 20));
    g.setColorAt(0.5, QColor(44, 44, 48));
    g.setColorAt(1, QColor(16, 16, 18));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(Qt::NoPen);
    const int rows = humbucker ? 2 : 1;
    for (int row = 0; row < rows; ++row) {
        // A humbucker has two rows, at 30% and 70% of its width; a single coil has one row in the
        // middle.
        const double x = humbucker ? r.left() + r.width() * (0.3 + 0.4 * row) : r.center().x();
        for (int i = 0; i < poles; ++i) {
            // Poles run upward from boardBottom − 20 to boardTop + 20. For example, boardTop 0,
            // boardBottom 240 and 6 poles give a step of 40 and y = 220, 180, …, 20. With one pole
            // the divisor is clamped to 1, and that pole sits at boardBottom − 20.
            const double y =
                boardBottom - 20 - i * (boardBottom - boardTop - 40) / std::max(1, poles - 1);
            QRadialGradient pole(QPointF(x - 1, y - 1), 5);
            pole.setColorAt(0, QColor(250, 250, 252));
            pole.setColorAt(1, QColor(110, 112, 120));
            p.setBrush(pole);
            p.drawEllipse(QPointF(x, y), 4, 4);
        }
    }
    p.restore();
}

// A gold knob with its shadow offset by (3, 4).
void paintKnob(QPainter& p, const QPointF& c, double r) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(c + QPointF(3, 4), r, r);
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.2);
    g.setColorAt(0, QColor(250, 232, 170));
    g.setColorAt(0.6, QColor(200, 160, 70));
    g.setColorAt(1, QColor(110, 80, 30));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.restore();
}

} // namespace

// Paints the backdrop from left to right over the full height, then the body for `body`. Strings
// run from left to the body's bridge or tailpiece, using ys and looks matched by index. bridge and
// end start at fixed defaults that each case replaces.
void FretboardArt::paintBody(QPainter& p, Body body, double left, double right, double height,
                             const QList<double>& ys, const QList<StringLook>& looks,
                             double boardTop, double boardBottom) {
    p.save();
    // The stage behind the instrument.
    QLinearGradient stage(0, 0, 0, height);
    // A dark backdrop for the whole area, drawn before the body.
    stage.setColorAt(0, QColor(24, 24, 28));
    stage.setColorAt(1, QColor(14, 14, 16));
    p.fillRect(QRectF(left, 0, right - left, height), stage);

    // The board's height, used to size the bridge, saddle, pickups and tailpiece.
    const double strip = boardBottom - boardTop;
    double bridge = left + 700;
    double end = left + 1150;
    const QRectF top(left, 0, 0, height);

    switch (body) {
    case Body::Acoustic:
    case Body::Classical:
    case Body::Ukulele:
    case Body::Mandolin: {
        const bool uke = body == Body::Ukulele;
        // The soundhole radius depends on the body: 95 for mandolin, 118 for ukulele, 132 for the
        // rest.
        const double hole = body == Body::Mandolin ? 95 : uke ? 118 : 132;
        const QPointF holeCentre(left + hole + 70, height / 2);
        // For example, an acoustic at left 0 has its hole centre at 202, its bridge at 202 + 132 +
        // 420 = 754 and its end at 754 + 430 = 1184.
        bridge = holeCentre.x() + hole + (uke ? 300 : 420);
        end = bridge + (uke ? 320 : 430);
        // Starting 2 units left of `left` tucks the body's straight end under the board.
        const QPainterPath outline = bodyOutline(left - 2, end, height);
        QColor centre, edge;
        if (uke) {
            centre = QColor(196, 128, 62);
            edge = QColor(110, 58, 24);
        } else if (body == Body::Classical) {
            centre = QColor(206, 140, 82);
            edge = QColor(120, 70, 36);
        } else if (body == Body::Mandolin) {
            centre = QColor(232, 178, 90);
            edge = QColor(70, 30, 12);
        } else {
            centre = QColor(236, 204, 146);
            edge = QColor(176, 126, 66);
        }
        // The top's gradient is centred on the bridge, with a radius of the body's full length.
        paintTop(p, outline, centre, edge, QPointF(bridge, height / 2), end - left);
        p.save();
        p.setClipPath(outline);
        if (uke) {
            // A koa top: the same wood as the neck, figured.
            const QImage w = wood("Koa", 9, 400, height, 1.0);
            for (double x = left; x < end; x += 400) {
                p.setOpacity(0.55);
                p.drawImage(QRectF(x, 0, 400, height), w);
            }
            p.setOpacity(1.0);
        } else {
            paintTopGrain(p, QRectF(left, 0, end - left, height), QColor(120, 80, 40, 70),
                          body == Body::Classical ? 5.5 : 4.2);
        }
        p.restore();
        // Binding along the lower bout; the neck end lies under the board and has none.
        p.save();
        // The clip starts 40 units in, which drops the binding at the neck end. Its height of
        // three times the strip covers the outline above and below.
        p.setClipRect(QRectF(left + 40, -height, end, 3 * height), Qt::IntersectClip);
        p.setPen(QPen(QColor(240, 232, 210), 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
        p.setPen(QPen(QColor(30, 20, 14), 2));
        p.drawPath(outline.translated(-4, 0));
        p.restore();
        paintSoundhole(p, holeCentre, hole, body == Body::Mandolin);
        // Strings end 6 units past the bridge line, just beyond the 5-unit saddle.
        paintStringsTo(p, left, bridge + 6, ys, looks);
        // The bridge with its saddle.
        const QRectF bridgeRect(bridge - 16, boardTop - 24, 58, strip + 48);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(bridgeRect.translated(4, 5), 10, 10);
        QLinearGradient bg(bridgeRect.left(), 0, bridgeRect.right(), 0);
        bg.setColorAt(0, QColor(40, 22, 14));
        bg.setColorAt(0.5, QColor(74, 42, 26));
        bg.setColorAt(1, QColor(30, 16, 10));
        p.setBrush(bg);
        p.drawRoundedRect(bridgeRect, 10, 10);
        p.setBrush(QColor(238, 230, 206));
        p.drawRect(QRectF(bridge, boardTop - 14, 5, strip + 28));
        // Only the Acoustic body gets bridge pins. Classical, ukulele and mandolin strings get tie
        // bars.
        if (body == Body::Acoustic) {
            for (const double y : ys) {
                QRadialGradient pin(QPointF(bridge + 22, y - 1), 6);
                pin.setColorAt(0, QColor(250, 250, 246));
                pin.setColorAt(1, QColor(170, 166, 150));
                p.setBrush(pin);
                p.drawEllipse(QPointF(bridge + 24, y), 5, 5);
            }
        } else {
            // Strings tied over the bridge block.
            for (const double y : ys) {
                p.setBrush(QColor(236, 230, 214, 200));
                p.drawRect(QRectF(bridge + 5, y - 1.5, 30, 3));
            }
        }
        break;
    }
    case Body::Electric:
    case Body::Bass: {
        // Bass bodies are 100 units longer. The bridge sits 360 units before the end.
        end = left + (body == Body::Bass ? 1250 : 1150);
        bridge = end - 360;
        const QPainterPath outline = bodyOutline(left - 2, end, height);
        if (body == Body::Bass) {
            paintTop(p, outline, QColor(170, 24, 30), QColor(60, 6, 10), QPointF(bridge, 120),
                     end - left);
        } else {
            // A sunburst.
            QRadialGradient g(QPointF(bridge - 200, height / 2), end - left);
            g.setColorAt(0.0, QColor(240, 184, 80));
            g.setColorAt(0.35, QColor(214, 130, 40));
            g.setColorAt(0.6, QColor(130, 40, 18));
            g.setColorAt(0.85, QColor(40, 14, 8));
            g.setColorAt(1.0, QColor(16, 8, 6));
            p.fillPath(outline, g);
        }
        p.save();
        p.setClipPath(outline);
        paintGloss(p, QRectF(left, 0, end - left, height));
        p.restore();
        p.save();
        p.setClipRect(QRectF(left + 40, -height, end, 3 * height), Qt::IntersectClip);
        p.setPen(QPen(QColor(236, 232, 220), 4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
        p.restore();
        // The scratch plate's edge and the pickups.
        const int poles = static_cast<int>(ys.size());
        // Bass gets two single-coil pickups at 260 and 520; electric guitar gets two humbuckers at
        // 90 and 430.
        if (body == Body::Bass) {
            paintPickup(p, QRectF(left + 260, boardTop - 16, 46, strip + 32), poles, boardTop,
                        boardBottom, false);
            paintPickup(p, QRectF(left + 520, boardTop - 16, 46, strip + 32), poles, boardTop,
                        boardBottom, false);
        } else {
            paintPickup(p, QRectF(left + 90, boardTop - 18, 78, strip + 36), poles, boardTop,
                        boardBottom, true);
            paintPickup(p, QRectF(left + 430, boardTop - 18, 78, strip + 36), poles, boardTop,
                        boardBottom, true);
        }
        // Strings run 60 units past the bridge line, over the chrome plate.
        paintStringsTo(p, left, bridge + 60, ys, looks);
        // Bridge plate with a saddle per string.
        const QRectF plate(bridge - 14, boardTop - 22, 90, strip + 44);
        QLinearGradient chrome(plate.left(), 0, plate.right(), 0);
        chrome.setColorAt(0, QColor(110, 112, 120));
        chrome.setColorAt(0.4, QColor(236, 238, 242));
        chrome.setColorAt(1, QColor(90, 92, 100));
        p.setPen(QPen(QColor(40, 40, 44), 1));
        p.setBrush(chrome);
        p.drawRoundedRect(plate, 6, 6);
        for (const double y : ys) {
            p.setBrush(QColor(200, 202, 208));
            p.drawRoundedRect(QRectF(bridge - 4, y - 9, 24, 18), 3, 3);
        }
        paintKnob(p, QPointF(end - 190, boardBottom + 6), 22);
        paintKnob(p, QPointF(end - 120, boardTop - 4), 22);
        break;
    }
    case Body::Banjo: {
        // The head's centre sits radius + 10 from `left`. The end is 40 units beyond the rim, and
        // the bridge 160 units right of centre.
        const double radius = 470;
        const QPointF centre(left + radius + 10, height / 2);
        end = centre.x() + radius + 40;
        bridge = centre.x() + 160;
        // Chrome flange and rim.
        QRadialGradient rim(centre, radius + 40);
        rim.setColorAt(0.90, QColor(120, 122, 130));
        rim.setColorAt(0.95, QColor(240, 242, 246));
        rim.setColorAt(1.0, QColor(80, 82, 90));
        p.setPen(Qt::NoPen);
        p.setBrush(rim);
        p.drawEllipse(centre, radius + 40, radius + 40);
        // The frosted head.
        QRadialGradient head(centre - QPointF(120, 60), radius * 1.2);
        head.setColorAt(0, QColor(250, 248, 240));
        head.setColorAt(0.7, QColor(232, 228, 214));
        head.setColorAt(1, QColor(200, 194, 178));
        p.setBrush(head);
        p.drawEllipse(centre, radius, radius);
        // Frosting speckle, fixed so that it never shimmers between paints.
        for (int i = 0; i < 900; ++i) {
            // Speck positions come from hash2 with fixed inputs, so they never move. Taking the
            // square root of the radius spreads them evenly over the area instead of crowding the
            // middle.
            const double a = hash2(i, 3, 17) * 6.2831853;
            const double d = std::sqrt(hash2(i, 5, 17)) * radius * 0.98;
            p.setBrush(QColor(150, 140, 120, 26));
            p.drawEllipse(centre + QPointF(std::cos(a) * d, std::sin(a) * d), 1.6, 1.6);
        }
        // Tension hooks around the rim.
        for (int i = 0; i < 40; ++i) {
            // 40 hooks evenly spaced around the circle, 22 units outside the head.
            const double a = i * 6.2831853 / 40;
            const QPointF at = centre + QPointF(std::cos(a), std::sin(a)) * (radius + 22);
            QRadialGradient hook(at - QPointF(2, 2), 9);
            hook.setColorAt(0, QColor(255, 255, 255));
            hook.setColorAt(1, QColor(110, 112, 120));
            p.setBrush(hook);
            p.drawEllipse(at, 7, 7);
        }
        // Strings stop 60 units before the end, on the tailpiece.
        paintStringsTo(p, left, end - 60, ys, looks);
        // Maple bridge with an ebony cap, and the tailpiece.
        p.setBrush(QColor(0, 0, 0, 80));
        p.drawRoundedRect(QRectF(bridge - 4, boardTop - 16, 14, strip + 32).translated(3, 4), 3, 3);
        p.setBrush(QColor(214, 170, 110));
        p.drawRoundedRect(QRectF(bridge - 4, boardTop - 16, 14, strip + 32), 3, 3);
        p.setBrush(QColor(30, 24, 20));
        p.drawRect(QRectF(bridge + 1, boardTop - 14, 4, strip + 28));
        QLinearGradient tail(end - 140, 0, end - 40, 0);
        tail.setColorAt(0, QColor(120, 122, 130));
        tail.setColorAt(0.5, QColor(246, 246, 250));
        tail.setColorAt(1, QColor(100, 102, 110));
        p.setBrush(tail);
        p.drawRoundedRect(QRectF(end - 140, boardTop - 10, 100, strip + 20), 18, 18);
        break;
    }
    }
    (void)top;
    p.restore();
}

// A pressed key is darker and has no light lip at its front.
void FretboardArt::paintWhiteKey(QPainter& p, const QRectF& r, bool down) {
    p.save();
    QLinearGradient g(0, r.top(), 0, r.bottom());
    if (down) {
        g.setColorAt(0, QColor(200, 198, 190));
        g.setColorAt(0.8, QColor(226, 224, 216));
        g.setColorAt(1, QColor(208, 206, 198));
    } else {
        g.setColorAt(0, QColor(236, 234, 226));
        g.setColorAt(0.85, QColor(252, 251, 246));
        g.setColorAt(0.97, QColor(238, 236, 228));
        g.setColorAt(1, QColor(196, 194, 186));
    }
    QPainterPath path;
    // Extends 6 units above r and insets half a unit at each side, so the rounded top corners lie
    // above r and neighbouring keys' outlines do not overlap.
    path.addRoundedRect(r.adjusted(0.5, -6, -0.5, 0), 5, 5);
    p.setPen(QPen(QColor(70, 70, 74), 1.0));
    p.setBrush(g);
    p.drawPath(path);
    p.restore();
}

// A pressed key shows a shorter sloped front (8 units against 16) and a slightly lighter middle.
void FretboardArt::paintBlackKey(QPainter& p, const QRectF& r, bool down) {
    p.save();
    p.setPen(Qt::NoPen);
    // Its shadow on the white keys.
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is offset by (5, 3), lengthened 4 units at the front and raised 6 at the back.
    p.drawRoundedRect(r.translated(5, 3).adjusted(0, -6, 0, 4), 4, 4);
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0, QColor(10, 10, 12));
    g.setColorAt(0.5, down ? QColor(44, 44, 48) : QColor(34, 34, 38));
    g.setColorAt(1, QColor(6, 6, 8));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0, -6, 0, 0), 4, 4);
    // The sloped front and the lit top face.
    const double front = down ? 8 : 16;
    QLinearGradient face(0, r.top(), 0, r.bottom() - front);
    face.setColorAt(0, QColor(30, 30, 34));
    face.setColorAt(1, QColor(64, 64, 70));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(r.left() + 4, r.top(), r.width() - 8, r.height() - front), 3, 3);
    p.restore();
}

} // namespace veltano

// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph images for large text: one image per font, colour, character and
// device pixel ratio, made by QPainter::drawText itself so that the copy
// looks the same.
#include "platform/controls/large_glyphs.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QtMath>

namespace {

// The size from which Qt stops caching glyphs and fills outlines instead.
constexpr int LargePixelSize = 64;

// Where a character's ink lies and how far it moves the next one: the same
// at every device pixel ratio.
struct Metrics
{
    QRect ink; // the character's ink, with a little room around it, from the top left of its cell
    int advance = 0;
};

struct Glyph
{
    QImage image; // the ink's box, drawn for one device pixel ratio
    Metrics metrics;
};

struct MetricsKey
{
    QFont font;
    char16_t character;
    bool operator==(const MetricsKey &) const = default;
};

struct GlyphKey
{
    QFont font;
    QRgb color;
    char16_t character;
    qreal ratio;
    bool operator==(const GlyphKey &) const = default;
};

size_t qHash(const MetricsKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.character);
}

size_t qHash(const GlyphKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.color, key.character, key.ratio);
}

QHash<MetricsKey, Metrics> &metricsCache()
{
    static QHash<MetricsKey, Metrics> cache;
    return cache;
}

QHash<GlyphKey, Glyph> &glyphs()
{
    static QHash<GlyphKey, Glyph> cache;
    return cache;
}

Metrics metricsOf(const QFont &font, QChar character)
{
    QHash<MetricsKey, Metrics> &cache = metricsCache();
    const MetricsKey key{font, character.unicode()};
    auto found = cache.find(key);
    if (found == cache.end()) {
        const QFontMetrics metrics(font);
        // The ink's box around the origin on the baseline, with room for
        // the antialiased edge.
        const QRect box = metrics.boundingRect(character).adjusted(-2, -2, 2, 2);
        Metrics glyph;
        glyph.advance = metrics.horizontalAdvance(character);
        glyph.ink = box.translated(0, metrics.ascent());
        found = cache.insert(key, glyph);
    }
    return *found;
}

// The glyph image of a character, drawn for a device pixel ratio: at 1x the
// ink's box pixel for pixel, at another ratio as many device pixels as the
// box covers there, so that the digits are as sharp as any text.
const Glyph &glyphOf(const QFont &font, QRgb color, QChar character, qreal ratio)
{
    QHash<GlyphKey, Glyph> &cache = glyphs();
    const GlyphKey key{font, color, character.unicode(), ratio};
    auto found = cache.find(key);
    if (found == cache.end()) {
        Glyph glyph;
        glyph.metrics = metricsOf(font, character);
        const QRect &box = glyph.metrics.ink;
        if (!box.isEmpty()) {
            const QFontMetrics metrics(font);
            const QSize pixels(qCeil(box.width() * ratio), qCeil(box.height() * ratio));
            glyph.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            glyph.image.setDevicePixelRatio(ratio);
            glyph.image.fill(Qt::transparent);
            QPainter painter(&glyph.image);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(color));
            painter.drawText(QPointF(-box.left(), metrics.ascent() - box.top()), QString(character));
        }
        found = cache.insert(key, glyph);
    }
    return *found;
}

} // namespace

namespace LargeText {

bool Applies(const QFont &font)
{
    return font.pixelSize() >= LargePixelSize;
}

int Width(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QChar character : text) {
        width += metrics.horizontalAdvance(character);
    }
    return width;
}

QImage GlyphImage(const QFont &font, const QColor &color, QChar character, qreal ratio)
{
    return glyphOf(font, color.rgba(), character, ratio).image;
}

void Draw(QPainter &painter, QPoint topLeft, const QFont &font, const QColor &color, const QString &text)
{
    const QRgb rgb = color.rgba();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    QPoint cell = topLeft;
    for (const QChar character : text) {
        const Glyph &glyph = glyphOf(font, rgb, character, ratio);
        if (!glyph.image.isNull()) {
            const QPoint at = cell + glyph.metrics.ink.topLeft();
            if (ratio == 1.0) {
                painter.drawImage(at, glyph.image);
            } else {
                // On whole device pixels, pixel for pixel.
                const QPointF device(qRound(at.x() * ratio), qRound(at.y() * ratio));
                painter.drawImage(QRectF(device / ratio, QSizeF(glyph.image.size()) / ratio), glyph.image);
            }
        }
        cell.rx() += glyph.metrics.advance;
    }
}

std::optional<QRect> ChangedInk(const QFont &font, const QColor &color, QPoint topLeft, const QString &before,
                                const QString &after)
{
    Q_UNUSED(color);
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    // A glyph's ink and advance. The ink's box has room around the ink for
    // the rounding to device pixels at any ratio.
    const auto inkAndAdvance = [&](QChar character, QPoint cell) {
        const Metrics metrics = metricsOf(font, character);
        const QRect ink = metrics.ink.isEmpty() ? QRect() : metrics.ink.translated(cell);
        return std::pair{ink, metrics.advance};
    };
    QRect changed;
    QPoint cell = topLeft;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto [inkBefore, advanceBefore] = inkAndAdvance(before.at(i), cell);
        if (before.at(i) != after.at(i)) {
            const auto [inkAfter, advanceAfter] = inkAndAdvance(after.at(i), cell);
            if (advanceBefore != advanceAfter) {
                return std::nullopt;
            }
            changed |= inkBefore | inkAfter;
        }
        cell.rx() += advanceBefore;
    }
    return changed;
}

void Forget()
{
    glyphs().clear();
    metricsCache().clear();
}

} // namespace LargeText

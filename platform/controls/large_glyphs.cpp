// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph images for large text: one image per font, colour and character,
// made by QPainter::drawText itself so that the copy looks the same.
#include "platform/controls/large_glyphs.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace {

// The size from which Qt stops caching glyphs and fills outlines instead.
constexpr int LargePixelSize = 64;

struct Glyph
{
    QImage image;  // the character's ink, with a little room around it
    QPoint offset; // where the image goes from the top left of the character's cell
    int advance = 0;
};

struct GlyphKey
{
    QFont font;
    QRgb color;
    char16_t character;
    bool operator==(const GlyphKey &) const = default;
};

size_t qHash(const GlyphKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.color, key.character);
}

QHash<GlyphKey, Glyph> &glyphs()
{
    static QHash<GlyphKey, Glyph> cache;
    return cache;
}

const Glyph &glyphOf(const QFont &font, QRgb color, QChar character)
{
    QHash<GlyphKey, Glyph> &cache = glyphs();
    const GlyphKey key{font, color, character.unicode()};
    auto found = cache.find(key);
    if (found == cache.end()) {
        const QFontMetrics metrics(font);
        Glyph glyph;
        glyph.advance = metrics.horizontalAdvance(character);
        // The ink's box around the origin on the baseline, with room for
        // the antialiased edge.
        const QRect box = metrics.boundingRect(character).adjusted(-2, -2, 2, 2);
        if (!box.isEmpty()) {
            glyph.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            glyph.image.fill(Qt::transparent);
            QPainter painter(&glyph.image);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(color));
            painter.drawText(QPointF(-box.left(), -box.top()), QString(character));
        }
        glyph.offset = QPoint(box.left(), metrics.ascent() + box.top());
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

void Draw(QPainter &painter, QPoint topLeft, const QFont &font, const QColor &color, const QString &text)
{
    const QRgb rgb = color.rgba();
    QPoint cell = topLeft;
    for (const QChar character : text) {
        const Glyph &glyph = glyphOf(font, rgb, character);
        if (!glyph.image.isNull()) {
            painter.drawImage(cell + glyph.offset, glyph.image);
        }
        cell.rx() += glyph.advance;
    }
}

std::optional<QRect> ChangedInk(const QFont &font, const QColor &color, QPoint topLeft, const QString &before,
                                const QString &after)
{
    if (before.size() != after.size()) {
        return std::nullopt;
    }
    const QRgb rgb = color.rgba();
    // A glyph's ink and advance, taken before the next look-up may grow the
    // cache under the reference.
    const auto inkAndAdvance = [&](QChar character, QPoint cell) {
        const Glyph &glyph = glyphOf(font, rgb, character);
        const QRect ink = glyph.image.isNull() ? QRect() : QRect(cell + glyph.offset, glyph.image.size());
        return std::pair{ink, glyph.advance};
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
}

} // namespace LargeText

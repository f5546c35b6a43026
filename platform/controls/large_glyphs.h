// SPDX-License-Identifier: GPL-3.0-or-later
// Text in fonts too large for Qt's own glyph cache. Qt draws glyphs of 64
// pixels and more from their outlines on every paint; the clock's digits are
// 96 pixels high and repainted a hundred times a second while it runs. Here
// each character is rendered once per font, colour and screen scale and then
// copied.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace LargeText {

// Whether text in this font is drawn here rather than by QPainter::drawText.
bool Applies(const QFont &font);

// Width of a single-line text: the sum of its characters' advances.
int Width(const QFont &font, const QString &text);

// The image that stands for a character at a device pixel ratio: as many
// device pixels as its ink's box covers there, carrying the ratio; null for
// a character without ink.
QImage GlyphImage(const QFont &font, const QColor &color, QChar character, qreal ratio);

// Draws a single line whose character cells start at the top left point, in
// glyph images for the device pixel ratio of the painter's device.
void Draw(QPainter &painter, QPoint topLeft, const QFont &font, const QColor &color, const QString &text);

// Where a text drawn from the top left point changes on the screen when it
// becomes another text of the same layout: the ink of every character that
// changed, as it was and as it will be. Nothing when the two texts differ in
// length or in any character's advance, so that characters would move.
std::optional<QRect> ChangedInk(const QFont &font, const QColor &color, QPoint topLeft, const QString &before,
                                const QString &after);

// Drops every glyph image: after a font was registered the same font may
// stand for another face.
void Forget();

} // namespace LargeText

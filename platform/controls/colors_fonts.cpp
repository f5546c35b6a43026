// SPDX-License-Identifier: GPL-3.0-or-later
// Colour numbers turned into Qt colours, and the font that tells its control
// when it changes.
#include "platform/controls/colors_fonts.h"

#include <algorithm>

// Turns colour numbers into Qt colours and holds a control's font settings, from which a QFont is
// built afresh on request. A setter stores a differing value first and then runs the callback,
// which can thus already read the new one.
QColor ToQColor(TColor color)
{
    if (color == clWindowText) {
        return QColor(0, 0, 0);
    }
    if (color == clBtnFace) {
        return QColor(240, 240, 240);
    }
    // The top byte is dropped: clGreen, 0x008000, gives (0, 128, 0).
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// ---- TFont ----

void TFont::SetName(const QString &value)
{
    if (name != value) {
        name = value;
        changed();
    }
}

void TFont::SetHeight(int value)
{
    if (height != value) {
        height = value;
        changed();
    }
}

void TFont::SetStyle(TFontStyles value)
{
    if (style != value) {
        style = value;
        changed();
    }
}

void TFont::SetColor(TColor value)
{
    if (color != value) {
        color = value;
        changed();
    }
}

void TFont::Assign(const QString &face, int pixelHeight, TFontStyles styles, TColor colour)
{
    // One callback covers all four values; separate setters could run it four times.
    if (name != face || height != pixelHeight || style != styles || color != colour) {
        name = face;
        height = pixelHeight;
        style = styles;
        color = colour;
        changed();
    }
}

QFont TFont::ToQFont() const
{
    QFont font(name);
    // Qt rejects pixel sizes below 1, so a height of 0 or -11 becomes 1.
    font.setPixelSize(std::max(1, height));
    font.setBold((style & fsBold) != 0);
    font.setItalic((style & fsItalic) != 0);
    font.setUnderline((style & fsUnderline) != 0);
    return font;
}

void TFont::changed()
{
    if (onChanged) {
        onChanged();
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Colours as the program numbers them and a control's font: the two things
// every control, graphic or windowed, and the form itself are drawn with.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>

// Colour numbers with red in the lowest byte, as the program stores them.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clGreen = 0x008000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
// System colours carry a marker in the top byte.
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;
QColor ToQColor(TColor color);

enum TFontStyle : unsigned
{
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4
};
using TFontStyles = unsigned;

// A control's font. Height is the character height in pixels (the em size).
class TFont
{
public:
    explicit TFont(std::function<void()> changed = {}) : onChanged(std::move(changed)) {}

    QString Name() const { return name; }
    int Height() const { return height; }
    TFontStyles Style() const { return style; }
    TColor Color() const { return color; }
    void SetName(const QString &value);
    void SetHeight(int value);
    void SetStyle(TFontStyles value);
    void SetColor(TColor value);
    void Assign(const QString &face, int pixelHeight, TFontStyles styles, TColor colour);

    QFont ToQFont() const;

private:
    void changed();

    QString name = QStringLiteral("MS Sans Serif");
    int height = 11;
    TFontStyles style = 0;
    TColor color = clWindowText;
    std::function<void()> onChanged;
};

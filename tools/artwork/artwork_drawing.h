// SPDX-License-Identifier: GPL-3.0-or-later
// The window's pictures and the application icon, drawn by code at any
// device pixel ratio. The program embeds them as drawn at 1x when it is
// built and draws them here again for a screen of another scale.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace artwork {

// The picture called `name` (background, lamp_grey, lamp_red, lamp_green,
// hands_red, hands_green, btn_reset, btn_discard, btn_pop, btn_edit) for its
// place in the window, drawn for `ratio`: an image of the device pixels
// picture_file::DeviceRect(place, ratio) that carries the ratio. At 1x it is
// the embedded picture. A null image for an unknown name, a ratio out of
// reason, or where the font files of the drawing are missing.
QImage Picture(const QString &name, const QRect &place, qreal ratio);

// The application icon of `size` pixels; null where the fonts are missing.
QImage Icon(int size);

// Draws every picture at 1x and writes them into `outDir` as the program
// embeds them; false with the reason where that fails.
bool WritePictures(const QString &outDir, QString *error);

} // namespace artwork

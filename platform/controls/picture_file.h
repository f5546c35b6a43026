// SPDX-License-Identifier: GPL-3.0-or-later
// The window's pictures as they are embedded in the program: a small header
// and the pixels as they lie in memory, so that showing a picture costs no
// decoding and, where the data allows it, no copy either.
//
//   bytes 0-7    "KXPIC1\0\0"
//   bytes 8-19   width, height, flags (bit 0: has alpha), little-endian
//   bytes 20-23  zero
//   then         width x height pixels of 32 bits, little-endian 0xAARRGGBB,
//                premultiplied (0xFFRRGGBB when the picture has no alpha)
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <QtEndian>
#include <cstring>

namespace picture_file {

inline constexpr char Magic[8] = {'K', 'X', 'P', 'I', 'C', '1', 0, 0};
inline constexpr int HeaderSize = 24;
inline constexpr quint32 HasAlpha = 1;

// The bytes of a picture file (for the program that draws the pictures).
inline QByteArray Encode(const QImage &image)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QByteArray bytes(HeaderSize + 4 * pixels.width() * pixels.height(), '\0');
    char *out = bytes.data();
    std::memcpy(out, Magic, sizeof Magic);
    qToLittleEndian<quint32>(pixels.width(), out + 8);
    qToLittleEndian<quint32>(pixels.height(), out + 12);
    qToLittleEndian<quint32>(alpha ? HasAlpha : 0, out + 16);
    out += HeaderSize;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x, out += 4) {
            qToLittleEndian<quint32>(line[x], out);
        }
    }
    return bytes;
}

// The device pixels that a rectangle of the window covers at a device pixel
// ratio: its edges, scaled, to the nearest whole pixel, so that rectangles
// that meet in the window meet on the screen, neither overlapping nor
// leaving a gap. At 1x the rectangle itself.
inline QRect DeviceRect(const QRect &place, qreal ratio)
{
    const int left = qRound(place.left() * ratio);
    const int top = qRound(place.top() * ratio);
    const int right = qRound((place.left() + place.width()) * ratio);
    const int bottom = qRound((place.top() + place.height()) * ratio);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace picture_file

// The picture in a picture file of the program's resources (":/..."), or in a
// file on disk. Resource data that is stored plainly, aligned and in this
// machine's byte order is shown in place; anything else is copied. A file
// that is not a whole picture file gives a null image.
QImage ReadPicture(const QString &path);

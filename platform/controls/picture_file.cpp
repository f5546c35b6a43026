// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a picture file. Bytes whose header or size are not those of a
// picture give no picture. A picture among the program's resources, stored
// uncompressed, is shown from the resource's own memory where its pixels lie
// aligned and in the machine's byte order; any other is copied.
#include "platform/controls/picture_file.h"

#include <QFile>
#include <QResource>

#include <bit>
#include <cstdint>

namespace {

QImage fromBytes(const uchar *data, qint64 size, bool borrow)
{
    if (size < picture_file::HeaderSize || std::memcmp(data, picture_file::Magic, sizeof picture_file::Magic) != 0) {
        return {};
    }
    const quint32 width = qFromLittleEndian<quint32>(data + 8);
    const quint32 height = qFromLittleEndian<quint32>(data + 12);
    const quint32 flags = qFromLittleEndian<quint32>(data + 16);
    constexpr quint32 Largest = 1u << 14;
    if (width == 0 || height == 0 || width > Largest || height > Largest ||
        size != picture_file::HeaderSize + qint64(4) * width * height) {
        return {};
    }
    const QImage::Format format =
        flags & picture_file::HasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const uchar *pixels = data + picture_file::HeaderSize;
    const auto w = static_cast<int>(width);
    const auto h = static_cast<int>(height);
    if constexpr (std::endian::native == std::endian::little) {
        if (borrow && reinterpret_cast<std::uintptr_t>(pixels) % alignof(quint32) == 0) {
            // Read-only data: the image copies it only if someone paints on it.
            return QImage(pixels, w, h, 4 * w, format);
        }
    }
    QImage image(w, h, format);
    if (image.isNull()) {
        return {};
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] = qFromLittleEndian<quint32>(pixels + 4 * (qint64(y) * w + x));
        }
    }
    return image;
}

} // namespace

QImage ReadPicture(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::Compression::NoCompression &&
        resource.data()) {
        // Resources live as long as the program.
        return fromBytes(resource.data(), resource.size(), true);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return fromBytes(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), false);
}

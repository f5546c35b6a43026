// SPDX-License-Identifier: GPL-3.0-or-later
// Registering a font file, checked before the font engine sees it, and the
// font-change broadcast to this program's windows.
#include "platform/controls/font_table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QWidget>

namespace {

quint32 bigEndian32(const QByteArray &data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<quint32>(static_cast<unsigned char>(data.at(at + i))); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// One font of a TrueType or OpenType file: every table its directory lists
// lies inside the file.
bool sfntTablesInside(const QByteArray &data, quint64 offsetTable)
{
    constexpr quint64 headerSize = 12;
    constexpr quint64 recordSize = 16;
    const quint64 size = static_cast<quint64>(data.size());
    if (offsetTable + headerSize > size) {
        return false;
    }
    const quint64 tables = bigEndian32(data, static_cast<qsizetype>(offsetTable) + 4) >> 16;
    if (tables == 0 || offsetTable + headerSize + tables * recordSize > size) {
        return false;
    }
    for (quint64 i = 0; i < tables; ++i) {
        const auto record = static_cast<qsizetype>(offsetTable + headerSize + i * recordSize);
        const quint64 tableOffset = bigEndian32(data, record + 8);
        const quint64 tableLength = bigEndian32(data, record + 12);
        if (tableOffset + tableLength > size) {
            return false;
        }
    }
    return true;
}

// A TrueType or OpenType file (or a collection of them) that was cut short:
// the font engine would take it and give a face whose glyphs are missing, so
// the clock would show nothing instead of a substitute face. Files of other
// kinds are left to the font engine.
bool truncatedSfnt(const QByteArray &data)
{
    if (data.size() < 4) {
        return false;
    }
    const quint32 tag = bigEndian32(data, 0);
    if (tag == 0x74746366) { // "ttcf"
        if (data.size() < 12) {
            return true;
        }
        const quint64 fonts = bigEndian32(data, 8);
        if (fonts == 0 || 12 + fonts * 4 > static_cast<quint64>(data.size())) {
            return true;
        }
        for (quint64 i = 0; i < fonts; ++i) {
            if (!sfntTablesInside(data, bigEndian32(data, static_cast<qsizetype>(12 + i * 4)))) {
                return true;
            }
        }
        return false;
    }
    const bool sfnt = tag == 0x00010000 || tag == 0x74727565 /* "true" */ || tag == 0x4F54544F /* "OTTO" */;
    return sfnt && !sfntTablesInside(data, 0);
}

} // namespace

int AddFontResourceA(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // What was checked is what gets registered.
    const QByteArray data = file.readAll();
    if (data.isEmpty() || truncatedSfnt(data)) {
        return 0;
    }
    const int id = QFontDatabase::addApplicationFontFromData(data);
    return id < 0 ? 0 : static_cast<int>(QFontDatabase::applicationFontFamilies(id).size());
}

long SendMessageA(HWND window, unsigned message, std::uintptr_t, std::intptr_t)
{
    if (window != HWND_BROADCAST || message != WM_FONTCHANGE) {
        return 0;
    }
    // Every top-level window of ours re-measures its text in the new faces.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        QEvent event(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(w, &event);
    }
    return 0;
}

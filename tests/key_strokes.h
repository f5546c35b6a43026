// SPDX-License-Identifier: GPL-3.0-or-later
// Keys from a PC keyboard by name, and the copy that a screen reader's bridge
// makes of a key, shared by the tests of the keys' moments: plain key events,
// no widget.
#pragma once

#include <QKeyEvent>
#include <QString>

#include <memory>

namespace key_strokes {

using namespace Qt::StringLiterals;

struct Stroke
{
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    QString text;
};

// "space", "alt+space", "insert", "alt", "a": the key as an X server on a
// PC keyboard names it.
inline Stroke StrokeNamed(const QString &name)
{
    const bool withAlt = name.startsWith(u"alt+"_s);
    const QString key = withAlt ? name.mid(4) : name;
    const Qt::KeyboardModifiers modifiers = withAlt ? Qt::AltModifier : Qt::NoModifier;
    if (key == u"space"_s) {
        return {Qt::Key_Space, modifiers, 65, u" "_s};
    }
    if (key == u"insert"_s) {
        return {Qt::Key_Insert, modifiers, 118, QString()};
    }
    if (key == u"alt"_s) {
        return {Qt::Key_Alt, modifiers, 64, QString()};
    }
    return {Qt::Key_A, modifiers, 38, u"a"_s};
}

inline std::unique_ptr<QKeyEvent> KeyEvent(QEvent::Type type, const QString &name, quint64 stamp)
{
    const Stroke stroke = StrokeNamed(name);
    auto event = std::make_unique<QKeyEvent>(type, stroke.key, stroke.modifiers, stroke.scanCode, 0, 0, stroke.text);
    event->setTimestamp(stamp);
    return event;
}

// The copy that Qt's AT-SPI bridge makes of a key: the key's fields as they
// are, the time stamp lost.
inline std::unique_ptr<QKeyEvent> BridgeCopy(const QKeyEvent &key)
{
    return std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                                       key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                                       key.count());
}

} // namespace key_strokes

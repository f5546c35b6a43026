// SPDX-License-Identifier: GPL-3.0-or-later
// The time stamps of the keyboard's keys, kept for the copies that a screen
// reader's bridge hands on. Qt's AT-SPI bridge holds each key event from the
// keyboard until the screen reader has answered, then posts a copy that has
// lost its time stamp, or none when the screen reader kept the key for
// itself. The copies come in the order of the keys, each within the bridge's
// wait for the screen reader: a record that is older than that, or older than
// a later key whose copy has come, was kept by the screen reader and ends.
#pragma once

#include "platform/runtime/sysutils.h"

#include <QEvent>

#include <deque>
#include <optional>

class QKeyEvent;

class KeyStampKeeper
{
public:
    // How long a copy may take: the bridge waits 100 ms for the screen
    // reader, then hands on every key it holds; as long again for the event
    // loop to get to the copy.
    static constexpr DWORD CopyWithin = 200;

    // A key from the keyboard, seen at the tick count `now`.
    void Original(const QKeyEvent &key, DWORD now);
    // The stamp of the original of a copy seen at `now`: the oldest record
    // of the whole key (type, key, modifiers, native codes, text, auto-repeat)
    // that is not too old. The records before it were kept by the screen
    // reader and end with it. None where no record matches: the copy then has
    // no stamp and counts when it is handled.
    std::optional<quint64> StampOfCopy(const QKeyEvent &copy, DWORD now);
    void Clear() { records.clear(); }
    bool Empty() const { return records.empty(); }

private:
    struct Record
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 virtualKey;
        quint32 nativeModifiers;
        QString text;
        bool autoRepeat;
        quint64 stamp;
        DWORD seenAt;
    };
    static bool Same(const Record &record, const QKeyEvent &key);
    void dropOlderThan(DWORD now);

    std::deque<Record> records;
};

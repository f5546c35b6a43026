// SPDX-License-Identifier: GPL-3.0-or-later
// The time stamps of the keyboard's keys, kept for the copies that a screen
// reader's bridge hands on. Qt's AT-SPI bridge takes each key event from the
// keyboard as it reaches the window, asks the screen reader, and later posts
// a copy of it, or none when the screen reader kept the key for itself. The
// copy has lost the time stamp, but it has all of the key's modifiers, bit
// for bit (the same in every Qt 6). So each key from the keyboard is tagged,
// before the bridge sees it, with a number of its own in the bits of its
// modifiers that no modifier uses, and its stamp is kept under that number:
// a copy names its own original, however soon the next identical key comes
// after a key the screen reader kept. The tag is taken off again before any
// handler sees the key, the copy or the original that no bridge took.
#pragma once

#include "platform/runtime/sysutils.h"

#include <QtGlobal>

#include <deque>
#include <optional>

class QKeyEvent;

class KeyStampKeeper
{
public:
    // The modifier bits that carry the tag: below every bit Qt names
    // (Qt::KeyboardModifierMask).
    static constexpr quint32 TagBits = 0x00ffffff;

    // A key from the keyboard on its way to the bridge: tagged, its stamp
    // kept. A key that already bears bits of the tag is left as it is.
    void Original(QKeyEvent &key);
    // The stamp of the original of the tagged copy `copy`, taken off it with
    // the tag. The copies come in the order of their originals, so the
    // records before it were kept by the screen reader and end with it. None
    // where the copy bears no tag or its record has gone: it then counts
    // when it is handled.
    std::optional<quint64> StampOfCopy(QKeyEvent &copy);
    // A tagged original that came past the bridge (none took it): no copy
    // will come. The tag comes off, the record goes.
    void Passed(QKeyEvent &original);

    // The key bears a tag.
    static bool Tagged(const QKeyEvent &key);

    void Clear() { records.clear(); }
    bool Empty() const { return records.empty(); }

private:
    struct Record
    {
        quint32 tag;
        quint64 stamp;
    };
    // Takes the tag off `key` and gives the record it names, if there is one.
    std::deque<Record>::iterator untag(QKeyEvent &key);

    std::deque<Record> records;
    quint32 lastTag = 0;
};

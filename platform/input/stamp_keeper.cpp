// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input/stamp_keeper.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// More keys than the bridge holds at once: it hands each on within its wait
// of 100 ms for the screen reader. The oldest records beyond these are keys
// the screen reader kept with no key after them yet.
constexpr size_t mostRecords = 64;

using ModifierBits = Qt::KeyboardModifiers::Int;

quint32 tagOf(const QKeyEvent &key)
{
    return static_cast<quint32>(key.modifiers().toInt()) & KeyStampKeeper::TagBits;
}

Qt::KeyboardModifiers asModifiers(quint32 bits)
{
    return Qt::KeyboardModifiers::fromInt(static_cast<ModifierBits>(bits));
}

} // namespace

static_assert((KeyStampKeeper::TagBits & static_cast<quint32>(Qt::KeyboardModifierMask)) == 0,
              "the tag must use no bit of a modifier");

bool KeyStampKeeper::Tagged(const QKeyEvent &key)
{
    return tagOf(key) != 0;
}

void KeyStampKeeper::Original(QKeyEvent &key)
{
    if (Tagged(key)) {
        return;
    }
    lastTag = lastTag % TagBits + 1;
    key.setModifiers(key.modifiers() | asModifiers(lastTag));
    records.push_back({lastTag, key.timestamp()});
    while (records.size() > mostRecords) {
        records.pop_front();
    }
}

std::deque<KeyStampKeeper::Record>::iterator KeyStampKeeper::untag(QKeyEvent &key)
{
    const quint32 tag = tagOf(key);
    key.setModifiers(key.modifiers() & ~asModifiers(TagBits));
    return tag == 0 ? records.end()
                    : std::find_if(records.begin(), records.end(), [tag](const Record &r) { return r.tag == tag; });
}

std::optional<quint64> KeyStampKeeper::StampOfCopy(QKeyEvent &copy)
{
    const auto original = untag(copy);
    if (original == records.end()) {
        return std::nullopt;
    }
    const quint64 stamp = original->stamp;
    records.erase(records.begin(), original + 1);
    return stamp;
}

void KeyStampKeeper::Passed(QKeyEvent &original)
{
    const auto record = untag(original);
    if (record != records.end()) {
        records.erase(record);
    }
}

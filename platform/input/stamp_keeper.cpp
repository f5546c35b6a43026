// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input/stamp_keeper.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// More keys than anyone types within the bridge's wait.
constexpr size_t mostRecords = 32;

} // namespace

bool KeyStampKeeper::Same(const Record &record, const QKeyEvent &key)
{
    return record.type == key.type() && record.key == key.key() && record.modifiers == key.modifiers() &&
           record.scanCode == key.nativeScanCode() && record.virtualKey == key.nativeVirtualKey() &&
           record.nativeModifiers == key.nativeModifiers() && record.text == key.text() &&
           record.autoRepeat == key.isAutoRepeat();
}

void KeyStampKeeper::dropOlderThan(DWORD now)
{
    while (!records.empty() && now - records.front().seenAt > CopyWithin) {
        records.pop_front();
    }
}

void KeyStampKeeper::Original(const QKeyEvent &key, DWORD now)
{
    dropOlderThan(now);
    records.push_back({key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                       key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.timestamp(), now});
    while (records.size() > mostRecords) {
        records.pop_front();
    }
}

std::optional<quint64> KeyStampKeeper::StampOfCopy(const QKeyEvent &copy, DWORD now)
{
    dropOlderThan(now);
    const auto original = std::find_if(records.begin(), records.end(), [&](const Record &r) { return Same(r, copy); });
    if (original == records.end()) {
        return std::nullopt;
    }
    const quint64 stamp = original->stamp;
    records.erase(records.begin(), original + 1);
    return stamp;
}

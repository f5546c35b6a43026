// SPDX-License-Identifier: GPL-3.0-or-later
// Time text, time key and the fastest and slowest of a window of entries.
#include "session/time_entries/time_entries.h"

#include "platform/runtime/sysutils.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Only a single character is padded: "5" becomes "05", while "100" and an empty caption pass
// unchanged.
QString twoDigits(const QString &caption)
{
    return caption.size() == 1 ? u"0"_s + caption : caption;
}

} // namespace

QString TimeText(const QString &minutes, const QString &seconds, const QString &hundredths)
{
    return twoDigits(minutes) + u":"_s + twoDigits(seconds) + u":"_s + twoDigits(hundredths);
}

int TimeKey(const QString &timeText)
{
    // Fields between the colons, so that minutes past 99 keep their order.
    const QStringList fields = timeText.split(u':');
    // "POP" has no colon, so it yields one field and ends here. The length limit keeps the lower
    // fields from growing a third digit and outweighing the field above.
    if (fields.size() != 3 || fields.at(1).size() > 2 || fields.at(2).size() > 2) {
        throw EConvertError(u"'%1' ist kein gültiger Integerwert"_s.arg(timeText));
    }
    // Widening the first product makes the whole sum 64-bit, so large minute counts reach the
    // range check intact. 01:02:35 gives 10000 + 200 + 35 = 10235.
    const long long key =
        static_cast<long long>(StrToInt(fields.at(0))) * 10000 + StrToInt(fields.at(1)) * 100 + StrToInt(fields.at(2));
    // The largest key that fits is 214748:36:47, exactly 2147483647.
    if (key < 0 || key > std::numeric_limits<int>::max()) {
        throw EConvertError(u"'%1' ist kein gültiger Integerwert"_s.arg(timeText));
    }
    return static_cast<int>(key);
}

QString SpokenTime(const QString &entry)
{
    const QStringList fields = entry.split(u':');
    const auto allDigits = [](const QString &field) {
        return !field.isEmpty() && std::all_of(field.begin(), field.end(), [](QChar c) { return c.isDigit(); });
    };
    // Stricter than TimeKey, and nothing is thrown: "1:2:3" has a key but is returned unspoken.
    if (fields.size() != 3 || !std::all_of(fields.begin(), fields.end(), allDigits) || fields.at(1).size() != 2 ||
        fields.at(2).size() != 2) {
        return entry;
    }
    const int minutes = fields.at(0).toInt();
    // Seconds lose their leading zero, but hundredths stay text, since 00:07:05 must give "7.05
    // seconds", not "7.5".
    const QString seconds = QString::number(fields.at(1).toInt()) + u"."_s + fields.at(2) + u" seconds"_s;
    if (minutes == 0) {
        return seconds;
    }
    return QString::number(minutes) + (minutes == 1 ? u" minute "_s : u" minutes "_s) + seconds;
}

Extremes FindExtremes(const QStringList &entries)
{
    Extremes found;
    int fastestKey = 0;
    int slowestKey = 0;
    // Oldest first with strict tests, so that among equal times the oldest stays.
    for (int i = 0; i < entries.size(); ++i) {
        // TimeKey would throw on this entry. Skipped entries still count in the positions
        // returned.
        if (entries.at(i) == PopEntry) {
            continue;
        }
        const int key = TimeKey(entries.at(i));
        // A negative position means no time yet, so the initial zero keys are never compared. The
        // first time sets both extremes. Keys 1200, 1050, 1050 give fastest 1, slowest 0.
        if (found.fastest < 0 || key < fastestKey) {
            found.fastest = i;
            fastestKey = key;
        }
        if (found.slowest < 0 || key > slowestKey) {
            found.slowest = i;
            slowestKey = key;
        }
    }
    return found;
}

// AbandonAttempt later puts the bare program name back in the title.
QString ExtremesTitle(const QString &fastest, const QString &slowest)
{
    return u"Kronolux Timer  -  Discarded times:  Fastest -["_s + fastest + u"]-"_s + u"  Slowest -["_s + slowest +
           u"]-"_s;
}

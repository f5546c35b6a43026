// SPDX-License-Identifier: GPL-3.0-or-later
// The list of times apart from the window: time text, time key and the
// fastest and slowest of a window of entries. The session's methods of the
// form read and write the controls and leave the reckoning to these.
#pragma once

#include <QString>
#include <QStringList>

// The list entry of an abandoned attempt; it is no time.
inline const QString PopEntry = QStringLiteral("POP");

// The time text mm:ss:hh from the captions of the minutes, seconds and
// hundredths labels, a caption of one digit with a leading zero. The clock
// splits one reading of the tick count, so the hundredths never reach a third
// digit; the minutes do from 100 on, and keep it.
QString TimeText(const QString &minutes, const QString &seconds, const QString &hundredths);

// The integer that orders time texts, a smaller key a faster time: minutes,
// seconds and hundredths read between the colons, minutes x 10000 +
// seconds x 100 + hundredths. A text that is not a time raises EConvertError.
int TimeKey(const QString &timeText);

// Positions, within a list of entries, of the fastest and slowest time;
// among equal times the oldest. -1 where the entries hold no time.
struct Extremes
{
    int fastest = -1;
    int slowest = -1;
};
Extremes FindExtremes(const QStringList &entries);

// A time text as a listener understands it ("1.89 seconds", "1 minute 2.35
// seconds"): read digit by digit, 00:01:89 sounds like minutes and seconds.
// Anything that is not a time text ("POP") comes back as it is.
QString SpokenTime(const QString &entry);

// The window title that names the fastest and slowest of the last twelve.
QString ExtremesTitle(const QString &fastest, const QString &slowest);

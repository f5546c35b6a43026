// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the time text off the clock labels, and the time key.
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"

QString TForm1::ReadTimeText() const
{
    return TimeText(LB_MINUTEN->Caption(), LB_SEKUNDEN->Caption(), LB_HUNDER->Caption());
}

int TForm1::TimeKeyOf(const QString &text)
{
    return TimeKey(text);
}

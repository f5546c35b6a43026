// SPDX-License-Identifier: GPL-3.0-or-later
// The running clock: every refresh shows the time elapsed since the start,
// all three fields from one reading of the tick count, so the display can
// neither drift nor show a field out of its range, however late a tick comes.
#include "ui/Unit1.h"

#include "stopwatch/clock/clock.h"

using namespace Qt::StringLiterals;

DWORD TickBaseHundredths = 0;
DWORD TickBaseSeconds = 0;
DWORD TickBaseMinutes = 0;

void TForm1::Timer1Timer(TObject *)
{
    const DWORD now = GetTickCount();
    const DWORD hundredths = SplitElapsed(ElapsedSince(TickBaseHundredths, now)).hundredths;
    const DWORD seconds = SplitElapsed(ElapsedSince(TickBaseSeconds, now)).seconds;
    const DWORD minutes = SplitElapsed(ElapsedSince(TickBaseMinutes, now)).minutes;
    LB_HUNDER->SetCaption(IntToStr(hundredths));
    LB_SEKUNDEN->SetCaption(IntToStr(seconds));
    LB_MINUTEN->SetCaption(IntToStr(minutes));

    // The clock runs on under the box; the refreshes that come while it is
    // open find it shown already.
    if (minutes == 99 && !TimeOutShown) {
        TimeOutShown = true;
        Announce(this, u"Time out"_s);
        ShowMessage(u"Time out!!!"_s);
    }
}

void TForm1::ClearClockDisplay()
{
    const QString zero = u"0"_s;
    LB_HUNDER->SetCaption(zero);
    LB_SEKUNDEN->SetCaption(zero);
    LB_MINUTEN->SetCaption(zero);
    LB_02->SetCaption(zero);
    LB_03->SetCaption(zero);
}

bool TForm1::ClockReadsZero() const
{
    const QString zero = u"0"_s;
    return LB_HUNDER->Caption() == zero && LB_SEKUNDEN->Caption() == zero && LB_MINUTEN->Caption() == zero;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Accepting a stopped time: into the list, records up to date, the stopwatch
// back to idle with a new scramble.
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"

using namespace Qt::StringLiterals;

void TForm1::AcceptSolve()
{
    const QString time = ReadTimeText();
    LeaveStackmatRun();
    const QString sessionBest = LB_SS->Caption();
    const QString personalBest = LB_PS->Caption();
    LBOX_ZEIT->Items()->Add(time);
    ClearClockDisplay();
    ResetStartSignal();
    BTN_START->SetCaption(u"START"_s);
    NewScramble();
    LB_CUBES->SetCaption(IntToStr(LBOX_ZEIT->Items()->Count() - PopCount));
    UpdateRecords();
    LBOX_ZEIT->SetItemIndex(LBOX_ZEIT->Items()->Count() - 1);
    if (LBOX_ZEIT->Items()->Count() > 11) {
        ReportLastTwelve();
    }

    Announce(this, [&]() -> QString {
        QString spoken = u"Accepted "_s + SpokenTime(time);
        if (LB_SS->Caption() != sessionBest) {
            spoken += u". New session best"_s;
        }
        if (LB_PS->Caption() != personalBest) {
            spoken += u". New personal best"_s;
        }
        if (LBOX_ZEIT->Items()->Count() > 11) {
            spoken += u". Last twelve: "_s + SpokenReport();
        }
        return spoken;
    });
}

void TForm1::UpdateRecords()
{
    // The newest entry is the time just accepted; "POP" entries are no times
    // and never become records.
    const QString newest = LBOX_ZEIT->Items()->Strings(LBOX_ZEIT->Items()->Count() - 1);
    const int newestKey = TimeKeyOf(newest);

    if (LB_SS->Caption().isEmpty() || TimeKeyOf(LB_SS->Caption()) > newestKey) {
        LB_SS->SetCaption(newest);
    }
    // Any faster time is a personal best, the first of a session included.
    if (LB_PS->Caption().isEmpty() || TimeKeyOf(LB_PS->Caption()) > newestKey) {
        LB_PS->SetCaption(newest);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The start signal and the space bar: hold until green, release to start,
// press to stop, press again to accept and arm the next solve. The state is
// kept in the controls (BTN_START's caption, LB_SIG's colour, the timers, the
// clock captions, the lamps) and read back at every decision.
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"

using namespace Qt::StringLiterals;

namespace {
constexpr WORD KeySpace = 32;
constexpr WORD KeyT = 84;
constexpr WORD KeyZ = 90;
} // namespace

void TForm1::BTN_STARTKeyDown(TObject *, WORD &Key, TShiftState)
{
    if (Key == KeyZ) {
        NewSession();
        return;
    }
    if (Key == KeyT) {
        TimeQuery();
        return;
    }
    if (Key != KeySpace) {
        return;
    }

    if (BTN_START->Caption() == u"ACCEPT"_s) {
        AcceptSolve();
    }

    if (!ClockReadsZero()) {
        Timer1->SetEnabled(false);
        BTN_START->SetCaption(u"ACCEPT"_s);
        Announce(this, [this]() -> QString { return u"Stopped at "_s + SpokenTime(ReadTimeText()); });
    } else {
        if (LB_SIG->Font()->Color() == clLime) {
            BTN_START->SetCaption(u"END"_s);
        }
        Timer2->SetEnabled(true);
    }

    if (Timer1->Enabled()) {
        ShowIdleLamps();
    } else if (LB_SIG->Font()->Color() != clRed && B_HG->Visible()) {
        // Ready, and the keyboard repeats the held key: the lamps stay green.
    } else {
        ShowHoldLamps();
    }
}

void TForm1::BTN_STARTKeyUp(TObject *, WORD &Key, TShiftState)
{
    if (Key == KeySpace && LB_SIG->Font()->Color() == clLime && ClockReadsZero()) {
        Timer1->SetEnabled(true);
        // One reading for all three fields: the tick count may move on
        // between two readings, and fields counted from different starts
        // disagree at every boundary (1.000 s would read 00:00:00). It is
        // the moment the key came up, however late the release is handled,
        // as the stop is the moment the key goes down.
        const DWORD start = InputTickCount();
        TickBaseHundredths = start;
        TickBaseSeconds = start;
        TickBaseMinutes = start;
        TimeOutShown = false;
    }
    Timer2->SetEnabled(false);
    ShowIdleLamps();
}

void TForm1::Timer2Timer(TObject *)
{
    TurnSignalReady();
}

void TForm1::TurnSignalReady()
{
    Timer2->SetEnabled(false);
    // A hold the keyboard's repeats armed again, after the signal turned
    // green, is no new moment to speak.
    const bool turnsReady = LB_SIG->Font()->Color() != clLime;
    LB_SIG->Font()->SetColor(clLime);
    ShowReadyLamps();
    if (turnsReady) {
        Announce(this, u"Ready"_s);
    }
}

void TForm1::ShowIdleLamps()
{
    B_R->SetVisible(false);
    B_GR->SetVisible(false);
    B_GA->SetVisible(true);
    B_GA1->SetVisible(true);
    B_HR->SetVisible(false);
    B_HG->SetVisible(false);
}

void TForm1::ShowHoldLamps()
{
    B_R->SetVisible(true);
    B_GR->SetVisible(false);
    B_GA->SetVisible(false);
    B_GA1->SetVisible(true);
    B_HR->SetVisible(true);
    B_HG->SetVisible(false);
}

void TForm1::ShowReadyLamps()
{
    B_GA->SetVisible(true);
    B_R->SetVisible(false);
    B_GR->SetVisible(true);
    B_GA1->SetVisible(false);
    B_HR->SetVisible(false);
    B_HG->SetVisible(true);
}

void TForm1::ResetStartSignal()
{
    LB_SIG->Font()->SetColor(clRed);
    ShowIdleLamps();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The window follows a Stackmat-style competition timer heard on a sound
// input, in its own terms: hands on the pads show the hold lamps as a held
// space bar does, ready turns the signal green, running runs the clock and
// stopped shows the timer's own time with ACCEPT, after which the window's
// commands act as ever. The running clock goes on the program's own tick
// count between packets; each packet moves it on to the timer's time, never
// back. What the timer repeats changes nothing: the window acts on changes,
// so the keys keep working beside an idle timer.
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"
#include "stopwatch/clock/clock.h"

#include "platform/input/sound/stackmat_listener.h"
#include "stopwatch/stackmat/stackmat_decoder.h"

#include <QTimer>

using namespace Qt::StringLiterals;
using stackmat::Status;

namespace {
// Below a hundredth the clock would read zero, which no stop may leave.
constexpr int ShortestStopMs = 10;

// The cue lies on the bare grey strip right of the title logo, above the
// dial's yellow line.
constexpr int CueLeft = 436;
constexpr int CueTop = 10;
constexpr int CueHeight = 20;
// The lamp's colours, as the program numbers them (blue in the high byte).
constexpr TColor CueGreen = 0x3CC828;
constexpr TColor CueRed = 0x3030E8;
} // namespace

void TForm1::ListenToStackmat(const QString &input)
{
    ShowStackmatCue();
    auto *listener = new StackmatListener(this);
    connect(listener, &StackmatListener::packetHeard, this, &TForm1::StackmatPacket);
    connect(listener, &StackmatListener::signalChanged, this, &TForm1::StackmatSignal);
    connect(listener, &StackmatListener::inputLost, this, &TForm1::StackmatInputLost);
    connect(listener, &StackmatListener::inputFound, this, &TForm1::StackmatInputFound);
    listener->Listen(input);
}

void TForm1::ShowStackmatCue()
{
    if (StackmatCue) {
        return;
    }
    StackmatCue = new TStatusLamp(this);
    StackmatCue->setObjectName(u"StackmatCue"_s);
    StackmatCue->SetBounds(CueLeft, CueTop, 0, CueHeight);
    StackmatCue->Font()->Assign(u"Arial"_s, 12, fsBold, clWhite);
    AddAccessiblePart(
        {.name = [this] { return StackmatCue->Caption(); }, .bounds = [this] { return StackmatCue->BoundsRect(); }},
        {StackmatCue});
    ShowHearing(StackmatHearing::Waiting);
}

void TForm1::ShowHearing(StackmatHearing state)
{
    Hearing = state;
    if (!StackmatCue) {
        return;
    }
    switch (state) {
    case StackmatHearing::Waiting:
        StackmatCue->SetCaption(u"Stackmat: waiting for the timer"_s);
        StackmatCue->SetLit(false);
        break;
    case StackmatHearing::Heard:
        StackmatCue->SetCaption(u"Stackmat: timer heard"_s);
        StackmatCue->SetLampColor(CueGreen);
        StackmatCue->SetLit(true);
        break;
    case StackmatHearing::Gone:
        StackmatCue->SetCaption(u"Stackmat: no sound input \u2014 plug one in"_s);
        StackmatCue->SetLampColor(CueRed);
        StackmatCue->SetLit(true);
        break;
    }
}

void TForm1::StackmatPacket(const stackmat::Packet &packet)
{
    const int time = packet.timeMs;
    const char sent = static_cast<char>(packet.status);
    const bool repeated = StackmatHeard && sent == StackmatLastStatus && time == StackmatLastTime;
    if (!StackmatHeard) {
        // A time on show when listening begins belongs to an attempt the
        // window never saw begin: it is neither followed nor taken.
        StackmatAttemptOver = time != 0;
    } else if (time < StackmatLastTime) {
        // Reset, or a new attempt begun while the signal was lost.
        StackmatAttemptOver = false;
    }
    // Timers that send only idle and running packets stop by sending the
    // same running time again.
    Status status = packet.status;
    if (status == Status::Running && repeated && time > 0) {
        status = Status::Stopped;
    }
    const bool changed = static_cast<char>(status) != StackmatLastMeaning;
    StackmatHeard = true;
    StackmatLastStatus = sent;
    StackmatLastTime = time;
    StackmatLastMeaning = static_cast<char>(status);

    const bool accepting = BTN_START->Caption() == u"ACCEPT"_s;
    const bool running = Timer1->Enabled();
    switch (status) {
    case Status::Running:
        if (StackmatAttemptOver || (running && !StackmatRun)) {
            return;
        }
        if (StackmatRun) {
            // Stopped by the space bar meanwhile: the timer's stop decides.
            if (running) {
                const DWORD now = GetTickCount();
                if (static_cast<DWORD>(time) > ElapsedSince(TickBaseMinutes, now)) {
                    TickBaseHundredths = TickBaseSeconds = TickBaseMinutes = now - static_cast<DWORD>(time);
                }
            }
            return;
        }
        if (accepting) {
            // The next attempt has begun: the time waiting is taken, as the
            // press that arms the next solve takes it.
            AcceptSolve();
        }
        StackmatStart(time);
        return;
    case Status::Stopped:
        if (StackmatAttemptOver || time < ShortestStopMs || (!StackmatRun && (running || accepting))) {
            return;
        }
        StackmatStop(time);
        return;
    case Status::Ready:
    case Status::Left:
    case Status::Right:
    case Status::Both:
        if (StackmatAttemptOver || running || !changed) {
            return;
        }
        if (accepting) {
            if (StackmatRun || time != 0) {
                return;
            }
            AcceptSolve();
        }
        if (status == Status::Ready) {
            TurnSignalReady();
        } else {
            // Hands on the pads, or back on them after ready: not ready.
            LB_SIG->Font()->SetColor(clRed);
            ShowHoldLamps();
        }
        return;
    case Status::Idle:
        if (!changed) {
            return;
        }
        if (StackmatRun && running) {
            // Reset while it ran: the attempt is gone on the timer too.
            Timer1->SetEnabled(false);
            ClearClockDisplay();
            ResetStartSignal();
            BTN_START->SetCaption(u"START"_s);
            StackmatRun = false;
        } else if (!running && !accepting) {
            ResetStartSignal();
        }
        return;
    }
}

void TForm1::StackmatStart(int timeMs)
{
    Timer2->SetEnabled(false);
    LB_SIG->Font()->SetColor(clLime);
    Timer1->SetEnabled(true);
    // The packet says how long the timer has run: the clock counts from
    // that far back.
    const DWORD start = GetTickCount() - static_cast<DWORD>(timeMs);
    TickBaseHundredths = start;
    TickBaseSeconds = start;
    TickBaseMinutes = start;
    TimeOutShown = false;
    ShowIdleLamps();
    StackmatRun = true;
}

void TForm1::StackmatStop(int timeMs)
{
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    const ClockReading reading = SplitElapsed(static_cast<DWORD>(timeMs));
    LB_HUNDER->SetCaption(IntToStr(reading.hundredths));
    LB_SEKUNDEN->SetCaption(IntToStr(reading.seconds));
    LB_MINUTEN->SetCaption(IntToStr(reading.minutes));
    BTN_START->SetCaption(u"ACCEPT"_s);
    LB_SIG->Font()->SetColor(clLime);
    ShowIdleLamps();
    StackmatRun = false;
    StackmatAttemptOver = true;
    Announce(this, [this]() -> QString { return u"Stopped at "_s + SpokenTime(ReadTimeText()); });
}

void TForm1::LeaveStackmatRun()
{
    if (StackmatRun) {
        StackmatRun = false;
        StackmatAttemptOver = true;
    }
}

void TForm1::StackmatSignal(bool present)
{
    Announce(this, present ? u"Stackmat connected"_s : u"Stackmat lost"_s);
    if (present) {
        ShowHearing(StackmatHearing::Heard);
    } else if (Hearing == StackmatHearing::Heard) {
        ShowHearing(StackmatHearing::Waiting);
    }
}

// The cue says it, with no box to close: the solver plugs the input in and
// goes on.
void TForm1::StackmatInputLost(const QString &message)
{
    Announce(this, u"Stackmat lost. "_s + message);
    ShowHearing(StackmatHearing::Gone);
}

void TForm1::StackmatInputFound(const QString &)
{
    if (Hearing == StackmatHearing::Gone) {
        Announce(this, u"Stackmat input back"_s);
        ShowHearing(StackmatHearing::Waiting);
    }
}

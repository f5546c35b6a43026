// SPDX-License-Identifier: GPL-3.0-or-later
// The window follows a Stackmat-style competition timer heard on a sound
// input, in its own terms: hands on the pads show the hold lamps as a held
// space bar does, ready turns the signal green, running runs the clock and
// stopped shows the timer's own time with ACCEPT, after which the window's
// commands act as ever. The running clock goes on the program's own tick
// count between packets; the packets move it on to the timer's time, never
// back.
//
// The listener passes on only packets that fit what the timer said before
// (stopwatch/stackmat/stackmat_trust.h); the window checks again on its own
// ticks, as the last guard of the list: a packet counts only when the one
// before it agrees, with the same status and time, or a running time moved
// on by no more than the ticks between them. So a stop is the time two stop
// packets agree on, and no single packet starts, moves or accepts anything.
// What the timer repeats changes nothing more: the window acts on changes,
// so the keys keep working beside an idle timer.
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"
#include "stopwatch/clock/clock.h"

#include "platform/input/sound/stackmat_listener.h"
#include "stopwatch/stackmat/stackmat_decoder.h"

using namespace Qt::StringLiterals;
using stackmat::Status;

namespace {
// Below a hundredth the clock would read zero, which no stop may leave.
constexpr int ShortestStopMs = 10;

// How far a running time may move on from the packet before it, after
// `ticks` ms between them on the program's tick count: the timer's crystal
// (a few percent), the sound server handing samples over in blocks of tens
// of ms, the hundredth of a 9-byte packet.
constexpr int RunningLeewayMs(DWORD ticks)
{
    return static_cast<int>(ticks + ticks / 25 + 60);
}

// Hands on the pads, ready included.
bool HandsOn(Status status)
{
    return status == Status::Ready || status == Status::Left || status == Status::Right || status == Status::Both;
}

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
    const DWORD now = GetTickCount();
    const bool same = StackmatHeard && sent == StackmatLastStatus && packet.generation == StackmatLastGeneration;
    const bool standing = same && time == StackmatLastTime;
    const int movedBy = time - StackmatLastTime;
    const bool runsOn = same && packet.status == Status::Running && movedBy > 0 &&
                        movedBy <= RunningLeewayMs(ElapsedSince(StackmatLastTick, now));
    if (!StackmatHeard) {
        // A time on show when listening begins belongs to an attempt the
        // window never saw begin: it is neither followed nor taken.
        StackmatAttemptOver = time != 0;
    }
    StackmatHeard = true;
    StackmatLastStatus = sent;
    StackmatLastTime = time;
    StackmatLastGeneration = packet.generation;
    StackmatLastTick = now;
    if (!standing && !runsOn) {
        return;
    }

    // Timers that send only idle and running packets stop by sending the
    // same running time again.
    const Status status = packet.status == Status::Running && standing ? Status::Stopped : packet.status;
    const bool reset = status == Status::Idle || (HandsOn(status) && time == 0);
    // A running time below the last one: a new attempt, begun while the
    // signal was lost.
    const bool newRun = status == Status::Running && time < StackmatAgreedTime;
    const bool running = Timer1->Enabled();
    if (reset || newRun) {
        StackmatAttemptOver = false;
        if (reset && StackmatRun && !running) {
            // The space bar stopped the clock in the timer's run, and the
            // timer was reset before its stop was heard: the space bar's time
            // is the solve, waiting as any stopped time.
            StackmatRun = false;
        }
    }
    const bool handsWereOn = HandsOn(static_cast<Status>(StackmatLastMeaning));
    const bool changed = static_cast<char>(status) != StackmatLastMeaning;
    StackmatAgreedTime = time;
    StackmatLastMeaning = static_cast<char>(status);

    const bool accepting = BTN_START->Caption() == u"ACCEPT"_s;
    switch (status) {
    case Status::Running:
        if (newRun && StackmatRun && !running) {
            // The same, with the next attempt already under way: the space
            // bar's time is taken, as the press that arms the next solve
            // takes it, and the new run followed.
            if (accepting) {
                AcceptSolve();
            }
            StackmatStart(time);
            return;
        }
        if (StackmatAttemptOver || (running && !StackmatRun)) {
            return;
        }
        if (StackmatRun) {
            // Stopped by the space bar meanwhile: the timer's stop decides.
            if (running && static_cast<DWORD>(time) > ElapsedSince(TickBaseMinutes, now)) {
                TickBaseHundredths = TickBaseSeconds = TickBaseMinutes = now - static_cast<DWORD>(time);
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
        } else if (!running && !accepting && handsWereOn) {
            // Hands off the pads: the signal they set goes. A space bar
            // held meanwhile keeps its own.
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
    StackmatAttemptOver = false;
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

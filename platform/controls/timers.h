// SPDX-License-Identifier: GPL-3.0-or-later
// The millisecond timer and the passing of time on a replaced tick count.
// Timers pace themselves on the tick count, so that a test moves time on
// instead of waiting.
#pragma once

#include "platform/controls/handlers.h"
#include "platform/input/paced_clocks.h"
#include "platform/runtime/sysutils.h"

#include <QObject>
#include <QTimer>

#include <optional>

// A timer on the user-interface thread, on the clock of the tick count
// (GetTickCount). Its ticks fall due every interval, counted from the moment
// it was switched on; an interval under 10 ms ticks every 10 ms, the pace of
// the display. At most one tick is pending: a thread kept busy past several
// due times gets one tick, and the next one falls due at the first interval's
// end after it. Ticks come while a modal box is open too, also one that the
// timer's own handler opened: the handler is then entered again from inside
// the box.
//
// A timer of that fastest pace is a paced clock: a key or mouse-button event
// is handled only after the timer's tick has brought it up to the moment of
// the input (a key's moment, see DecideKeyMoment, else now): what the tick
// shows (a running clock) is then what the input acts on, wherever the paced
// ticks fell. The tick's handler reads the tick count of the moment it
// stands for.
//
// With the tick count replaced (SetTickSource), the timers tick only as a
// test moves time on (PassTime), or when a test fires them; switch a timer on
// after replacing the tick source, so that it counts on that clock.
class TTimer : public QObject, private PacedClock
{
    Q_OBJECT

public:
    explicit TTimer(QObject *owner);
    ~TTimer() override;

    // The fastest pace a timer ticks at, in milliseconds.
    static constexpr unsigned ShortestInterval = 10;

    unsigned Interval() const { return interval; }
    void SetInterval(unsigned value);
    bool Enabled() const { return enabled; }
    // Switching on starts a full interval; setting the current value again
    // changes nothing.
    void SetEnabled(bool value);

    TNotifyEvent OnTimer;

    // Delivers one tick now, as the timer would, if it is enabled. Tests use
    // it in place of waiting.
    bool Fire();

    // The tick count at which the next tick falls due; meaningful while the
    // timer is enabled.
    DWORD NextDue() const { return nextDue; }

private:
    friend void PassTime(DWORD &ticks, DWORD milliseconds);
    DWORD SwitchedOn() const override { return switchedOn; }
    DWORD LastReading() const override { return lastReading; }
    bool SteppedBack() const override { return steppedBack; }
    void TickFor(DWORD moment) override { deliver(moment); }
    unsigned pace() const { return interval < ShortestInterval ? ShortestInterval : interval; }
    bool paced() const { return interval < ShortestInterval; }
    // Delivers the tick for the tick count `now`; the next one falls due at
    // the first interval's end after it.
    void deliver(DWORD now);
    // A full interval from now.
    void start();
    // Wakes the thread when the next tick falls due (real time only).
    void arm();
    void wake();

    QTimer wakeUp;
    unsigned interval = 1000;
    bool enabled = false;
    DWORD startedAt = 0;
    // The moment it was switched on: the tick count, or the moment of the
    // key whose handler switched it on.
    DWORD switchedOn = 0;
    DWORD nextDue = 0;
    // The moment the last tick stood for (or the timer was switched on): a
    // tick before input is owed only once the count has moved on.
    DWORD lastReading = 0;
    // Its next tick is on the way: from the moment a tick is delivered until
    // the next one is armed, none comes.
    bool armed = false;
    // Its last tick stood for an earlier moment than the one before it.
    bool steppedBack = false;
};

// Moves the tick count that the replaced tick source reads, `ticks`, on by
// `milliseconds`, as time that passes with an idle thread: every tick that
// falls due on the way is delivered in the order they fall due, the count
// standing at its due time, and a handler that moves the count on is a thread
// kept busy. A tick already overdue comes first, at the count as it is.
void PassTime(DWORD &ticks, DWORD milliseconds);

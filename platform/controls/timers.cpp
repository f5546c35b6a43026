// SPDX-License-Identifier: GPL-3.0-or-later
// Timers on the tick count: due times, real-time wake-ups, time passed by
// hand, and the paced timers brought up to the moment of an input.
#include "platform/controls/timers.h"

#include "platform/input/key_moment.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Every timer there is, in the order they were made: time passed by hand
// walks them all.
std::vector<TTimer *> &allTimers()
{
    static std::vector<TTimer *> timers;
    return timers;
}

// Milliseconds from now until a due time on the wrapping tick count; a time
// already past gives 0.
DWORD waitUntil(DWORD due, DWORD now)
{
    const auto wait = static_cast<std::int32_t>(due - now);
    return wait > 0 ? static_cast<DWORD>(wait) : 0;
}

} // namespace

TTimer::TTimer(QObject *owner) : QObject(owner)
{
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp, &QTimer::timeout, this, &TTimer::wake);
    allTimers().push_back(this);
}

TTimer::~TTimer()
{
    SetPacedClockRunning(this, false);
    auto &timers = allTimers();
    timers.erase(std::find(timers.begin(), timers.end(), this));
}

void TTimer::SetInterval(unsigned value)
{
    if (interval == value) {
        return;
    }
    interval = value;
    if (enabled) {
        start();
    }
}

void TTimer::SetEnabled(bool value)
{
    if (enabled == value) {
        return;
    }
    enabled = value;
    if (enabled) {
        start();
    } else {
        armed = false;
        wakeUp.stop();
        SetPacedClockRunning(this, false);
    }
}

bool TTimer::Fire()
{
    if (!enabled) {
        return false;
    }
    deliver(GetTickCount());
    return true;
}

void TTimer::start()
{
    startedAt = GetTickCount();
    // Switched on by a key's handler, it is on from the moment of the key:
    // a key that came after it, handled late, still counts from its own.
    switchedOn = HandledKeyMoment().value_or(startedAt);
    lastReading = switchedOn;
    nextDue = startedAt + pace();
    SetPacedClockRunning(this, paced());
    arm();
}

void TTimer::deliver(DWORD now)
{
    const DWORD period = pace();
    // A tick for a key that came before the first due time keeps that one.
    const auto sinceStart = static_cast<std::int32_t>(now - startedAt);
    if (sinceStart >= 0) {
        nextDue = startedAt + (static_cast<DWORD>(sinceStart) / period + 1) * period;
    }
    // A tick for a key stamped before the last tick: what the key's handler
    // acts on, not a frame to show (see CatchUpAfterInput).
    steppedBack = static_cast<std::int32_t>(now - lastReading) < 0;
    lastReading = now;
    // The next tick is armed before the handler runs: one that opens a modal
    // box goes on ticking under it.
    armed = false;
    arm();
    if (OnTimer) {
        // The handler reads the tick count the tick stands for.
        const TickReadingAt reading(now);
        Dispatch([this] { OnTimer(this); });
    }
}

void TTimer::arm()
{
    armed = enabled;
    if (!enabled || TickSourceReplaced()) {
        wakeUp.stop();
        return;
    }
    wakeUp.start(static_cast<int>(waitUntil(nextDue, GetTickCount())));
}

void TTimer::wake()
{
    armed = false;
    if (!enabled || TickSourceReplaced()) {
        return;
    }
    const DWORD now = GetTickCount();
    if (waitUntil(nextDue, now) == 0) {
        deliver(now);
    } else {
        arm();
    }
}

void PassTime(DWORD &ticks, DWORD milliseconds)
{
    const DWORD begin = ticks;
    for (;;) {
        const DWORD passed = ticks - begin;
        if (passed > milliseconds) {
            // A handler kept the thread busy past the end.
            return;
        }
        TTimer *first = nullptr;
        DWORD soonest = 0;
        for (TTimer *timer : allTimers()) {
            if (!timer->enabled || !timer->armed) {
                continue;
            }
            const DWORD wait = waitUntil(timer->nextDue, ticks);
            if (wait <= milliseconds - passed && (!first || wait < soonest)) {
                first = timer;
                soonest = wait;
            }
        }
        if (!first) {
            ticks = begin + milliseconds;
            return;
        }
        ticks += soonest;
        first->deliver(GetTickCount());
    }
}

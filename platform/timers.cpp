// SPDX-License-Identifier: GPL-3.0-or-later
// Timers on the tick count: due times, real-time wake-ups, time passed by
// hand, and the paced timers brought up to the moment of an input.
#include "timers.h"

#include "key_moment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Every timer there is, in the order they were made: time passed by hand
// walks them all, input the paced ones.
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

// Brings the paced timers up to the moment of a key or mouse-button event
// before anything handles it. It listens to the application only while one
// of them runs, so an idle program pays nothing for it.
class PacedInput : public QObject
{
public:
    using QObject::QObject;

    static void Running(bool running)
    {
        static QPointer<PacedInput> filter;
        static int count = 0;
        QCoreApplication *application = QCoreApplication::instance();
        count += running ? 1 : -1;
        if (!application) {
            return;
        }
        if (!filter) {
            filter = new PacedInput(application);
        }
        if (running && count == 1) {
            application->installEventFilter(filter);
        } else if (!running && count == 0) {
            application->removeEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            catchUp(keyMoment(static_cast<QInputEvent *>(event), GetTickCount()));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            catchUp(std::nullopt);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Each paced timer's tick for the moment of the input: the moment its
    // time stamp gives, where that is not before the timer was switched on,
    // else now.
    static void catchUp(std::optional<DWORD> stamped)
    {
        const DWORD now = GetTickCount();
        // By index: a handler may make a timer.
        auto &timers = allTimers();
        for (size_t i = 0; i < timers.size(); ++i) {
            TTimer *timer = timers[i];
            if (!timer->enabled || !timer->paced()) {
                continue;
            }
            const bool sinceOn = stamped && *stamped - timer->startedAt <= now - timer->startedAt;
            const DWORD moment = sinceOn ? *stamped : now;
            if (timer->lastReading != moment) {
                timer->deliver(moment);
            }
        }
    }
};

TTimer::TTimer(QObject *owner) : QObject(owner)
{
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp, &QTimer::timeout, this, &TTimer::wake);
    allTimers().push_back(this);
}

TTimer::~TTimer()
{
    if (enabled && paced()) {
        PacedInput::Running(false);
    }
    auto &timers = allTimers();
    timers.erase(std::find(timers.begin(), timers.end(), this));
}

void TTimer::SetInterval(unsigned value)
{
    if (interval == value) {
        return;
    }
    const bool wasPaced = paced();
    interval = value;
    if (enabled) {
        if (wasPaced != paced()) {
            PacedInput::Running(paced());
        }
        start();
    }
}

void TTimer::SetEnabled(bool value)
{
    if (enabled == value) {
        return;
    }
    enabled = value;
    if (paced()) {
        PacedInput::Running(enabled);
    }
    if (enabled) {
        start();
    } else {
        wakeUp.stop();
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
    lastReading = startedAt;
    nextDue = startedAt + pace();
    arm();
}

void TTimer::deliver(DWORD now)
{
    const DWORD period = pace();
    nextDue = startedAt + ((now - startedAt) / period + 1) * period;
    lastReading = now;
    if (OnTimer) {
        // The handler reads the tick count the tick stands for.
        const TickReadingAt reading(now);
        Dispatch([this] { OnTimer(this); });
    }
    arm();
}

void TTimer::arm()
{
    if (!enabled || TickSourceReplaced()) {
        wakeUp.stop();
        return;
    }
    wakeUp.start(static_cast<int>(waitUntil(nextDue, GetTickCount())));
}

void TTimer::wake()
{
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
            if (!timer->enabled) {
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

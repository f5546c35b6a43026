// SPDX-License-Identifier: GPL-3.0-or-later
// The clocks that tick at the display's pace (a running stopwatch), brought
// up to the moment of each key or mouse button before it is handled: what a
// tick shows is then what the input acts on, wherever the paced ticks fell.
#pragma once

#include "platform/runtime/sysutils.h"

#include <optional>

class PacedClock
{
public:
    // The moment it was switched on: a key before it does not count from
    // its stamp.
    virtual DWORD SwitchedOn() const = 0;
    // The moment its last tick stood for.
    virtual DWORD LastReading() const = 0;
    // Its last tick stood for an earlier moment than the one before it.
    virtual bool SteppedBack() const = 0;
    // Delivers its tick for the moment `moment`.
    virtual void TickFor(DWORD moment) = 0;

protected:
    PacedClock() = default;
    ~PacedClock() = default;
    PacedClock(const PacedClock &) = default;
    PacedClock &operator=(const PacedClock &) = default;
};

// A paced clock runs (true) or has stopped (false).
void SetPacedClockRunning(PacedClock *clock, bool running);

// The latest moment a running paced clock was switched on, while one runs.
std::optional<DWORD> PacedSwitchedOn();
// Each running paced clock's tick for the moment of an input, where that is
// not the moment of its last one. A key stamped before the last tick gets a
// tick for its stamp too: a stopping key stops the clock at its own moment.
void CatchUpWithInput(DWORD moment);
// After an input's handlers: a paced clock whose tick for the input stood
// for a moment before its previous tick gets a tick for now.
void CatchUpAfterInput();

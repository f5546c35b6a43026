// SPDX-License-Identifier: GPL-3.0-or-later
// The clock a display server stamps input events on, and a stamp put on the
// tick count's clock where it can be.
#pragma once

#include "platform/runtime/sysutils.h"

#include <QtGlobal>

#include <optional>

// How old a key's time stamp may be and still say when its key went down or
// came up: a key handled later than this counts when it is handled.
inline constexpr DWORD KeyStampLifetime = 1000;

// The stamp lies within the lifetime before `now`. On the wrapping count a
// stamp ahead of now is older than any.
constexpr bool WithinKeyStampLifetime(DWORD stamp, DWORD now)
{
    return now - stamp <= KeyStampLifetime;
}

// The display server stamps input on the tick count's clock: an X server on
// Linux, whose time is CLOCK_MONOTONIC in milliseconds cut to 32 bits (a
// remote server's clock is another one: its stamps fall outside the stamp
// lifetime and are taken for none).
bool DisplayTimeIsTickCount();

// A key's time stamp on the tick count's clock. Wayland leaves the clock to
// the compositor: most stamp on the system's monotonic clock, the tick
// count's; weston's nested and headless back ends on the wall clock. A stamp
// within the stamp lifetime of the one is taken as it is; one within the
// lifetime of the wall clock is moved onto the tick count's clock by the
// distance between the two (WallClockToTickCount). None for a missing stamp
// (0), on other platforms, and where the stamp lies on neither clock. With the
// tick count replaced, a test stamps on it and the stamp is taken as it is.
std::optional<DWORD> StampOnTickCount(quint64 stamp);

// The Wayland rule alone: the stamp, the tick count now and the distance
// from the wall clock's milliseconds to the tick count's.
std::optional<DWORD> WaylandStampOnTickCount(DWORD stamp, DWORD tickCountNow, DWORD wallToTickCount);

// The distance from the wall clock to the tick count's clock in whole
// milliseconds, as a count to add on the wrapping 32-bit clock. Both clocks
// are read at full precision and the distance is cut down once to the whole
// millisecond, so that it is the same for every key while neither clock is
// set (two keys of one solve are moved alike and keep their distance to the
// millisecond), and no moved stamp lands ahead of the tick count.
DWORD WallClockToTickCount(qint64 tickCountNanoseconds, qint64 wallClockNanoseconds);

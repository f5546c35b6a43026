// SPDX-License-Identifier: GPL-3.0-or-later
// The clock a display server stamps input events on, and a stamp put on the
// tick count's clock where it can be.
#pragma once

#include "sysutils.h"

#include <QtGlobal>

#include <optional>

// A key's time stamp on the tick count's clock. An X server on Linux stamps
// on that clock (see DisplayTimeIsTickCount). Wayland leaves the clock to the
// compositor: most stamp on the system's monotonic clock, the tick count's;
// weston's nested and headless back ends on the wall clock. A stamp that lies
// within the last second of the one is taken as it is; one within the last
// second of the wall clock is moved onto the tick count's by the distance
// between the two clocks now. None for a missing stamp (0), on other
// platforms, and where the stamp lies on neither clock. With the tick count
// replaced, a test stamps on it and the stamp is taken as it is.
std::optional<DWORD> StampOnTickCount(quint64 stamp);

// The Wayland rule alone, for the stamp and both clocks read now: the tick
// count's and the wall clock's, in milliseconds cut to 32 bits.
std::optional<DWORD> WaylandStampOnTickCount(DWORD stamp, DWORD tickCountNow, DWORD wallClockNow);

// SPDX-License-Identifier: GPL-3.0-or-later
// The clock's arithmetic, apart from the window so that it can be checked
// directly.
#pragma once

#include "platform/runtime/sysutils.h"

// What the three clock fields show for a time elapsed since the start:
// hundredths 0..99, seconds 0..59, minutes counting on.
struct ClockReading
{
    DWORD minutes = 0;
    DWORD seconds = 0;
    DWORD hundredths = 0;
};

// Milliseconds from a start to now on the wrapping 32-bit tick count.
constexpr DWORD ElapsedSince(DWORD start, DWORD now)
{
    return now - start;
}

constexpr ClockReading SplitElapsed(DWORD elapsed)
{
    return {elapsed / 60000, elapsed / 1000 % 60, elapsed / 10 % 100};
}

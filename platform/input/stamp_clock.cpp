// SPDX-License-Identifier: GPL-3.0-or-later
// Input time stamps on the tick count's clock. Qt hands on the display
// server's stamp as the event's timestamp(): the X server's time on xcb, the
// time of wl_keyboard.key on Wayland, milliseconds in 32 bits either way.
#include "platform/input/stamp_clock.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdint>

bool DisplayTimeIsTickCount()
{
#if defined(Q_OS_LINUX)
    return QGuiApplication::platformName() == QLatin1String("xcb");
#else
    return false;
#endif
}

std::optional<DWORD> WaylandStampOnTickCount(DWORD stamp, DWORD tickCountNow, DWORD wallToTickCount)
{
    if (WithinKeyStampLifetime(stamp, tickCountNow)) {
        return stamp;
    }
    const DWORD moved = stamp + wallToTickCount;
    if (WithinKeyStampLifetime(moved, tickCountNow)) {
        return moved;
    }
    return std::nullopt;
}

DWORD WallClockToTickCount(qint64 tickCountNanoseconds, qint64 wallClockNanoseconds)
{
    // Cut down to the whole millisecond at or below: a stamp is the wall
    // clock's milliseconds cut down, and the sum of two parts cut down is at
    // most the whole cut down, so a moved stamp is never after the tick count
    // of its moment. Rounded up, it could land a millisecond ahead of the
    // tick count and be taken for no stamp at all.
    const qint64 distance = tickCountNanoseconds - wallClockNanoseconds;
    const qint64 whole = distance / 1'000'000 - (distance % 1'000'000 < 0 ? 1 : 0);
    return static_cast<DWORD>(static_cast<std::uint64_t>(whole));
}

std::optional<DWORD> StampOnTickCount(quint64 stamp)
{
    if (stamp == 0) {
        return std::nullopt;
    }
    const auto stamp32 = static_cast<DWORD>(stamp);
    if (TickSourceReplaced() || DisplayTimeIsTickCount()) {
        return stamp32;
    }
#if defined(Q_OS_LINUX)
    // The tick count is the steady clock (CLOCK_MONOTONIC) in milliseconds.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        using namespace std::chrono;
        const auto tickCount = steady_clock::now().time_since_epoch();
        const auto wallClock = system_clock::now().time_since_epoch();
        return WaylandStampOnTickCount(stamp32, GetTickCount(),
                                       WallClockToTickCount(duration_cast<nanoseconds>(tickCount).count(),
                                                            duration_cast<nanoseconds>(wallClock).count()));
    }
#endif
    return std::nullopt;
}

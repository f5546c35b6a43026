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
    // Rounded to the nearest millisecond, halves away from zero.
    const qint64 distance = tickCountNanoseconds - wallClockNanoseconds;
    const qint64 half = distance < 0 ? -500'000 : 500'000;
    return static_cast<DWORD>(static_cast<std::uint64_t>((distance + half) / 1'000'000));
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

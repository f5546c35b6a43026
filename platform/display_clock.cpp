// SPDX-License-Identifier: GPL-3.0-or-later
// Input time stamps on the tick count's clock. Qt hands on the display
// server's stamp as the event's timestamp(): the X server's time on xcb, the
// time of wl_keyboard.key on Wayland, milliseconds in 32 bits either way.
#include "display_clock.h"

#include "x11_display.h"

#include <QGuiApplication>

#include <chrono>

namespace {

// At most this old, a stamp still says when its key went down or came up.
constexpr DWORD latestSecond = 1000;

bool withinLastSecond(DWORD stamp, DWORD now)
{
    // On the wrapping count: a stamp ahead of now is older than any.
    return now - stamp <= latestSecond;
}

[[maybe_unused]] DWORD wallClockMilliseconds()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

} // namespace

std::optional<DWORD> WaylandStampOnTickCount(DWORD stamp, DWORD tickCountNow, DWORD wallClockNow)
{
    if (withinLastSecond(stamp, tickCountNow)) {
        return stamp;
    }
    if (withinLastSecond(stamp, wallClockNow)) {
        return stamp + (tickCountNow - wallClockNow);
    }
    return std::nullopt;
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
    // The tick count is the system's monotonic clock in milliseconds.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return WaylandStampOnTickCount(stamp32, GetTickCount(), wallClockMilliseconds());
    }
#endif
    return std::nullopt;
}

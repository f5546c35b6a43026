// SPDX-License-Identifier: GPL-3.0-or-later
// Once the window has closed, what is left of the program's end is Qt's
// teardown: the windows, the accessibility bridge, the connection to the
// display. Nothing of the program's own is left to keep by then. A
// BoundedEnd keeps that teardown from holding the process: once begun, an end
// still under way after its limit is cut short, with the status the program
// was ending with.
//
// Seen on Wayland with Qt 6.4: about one end in 150 under load hung for
// good in the teardown of the display connection, which waits for Qt's
// Wayland event thread, which waited in turn for a read that no thread
// would finish. The window was gone; the process stayed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class BoundedEnd
{
public:
    explicit BoundedEnd(std::chrono::milliseconds limit);
    // An end that was begun and has come this far is in time.
    ~BoundedEnd();
    BoundedEnd(const BoundedEnd &) = delete;
    BoundedEnd &operator=(const BoundedEnd &) = delete;

    // Starts the count: unless this object goes within the limit, the
    // process ends with `status`, without running anything more. Then puts
    // out what the standard streams hold: a write that stalls there is cut
    // as well.
    void Begin(int status);

private:
    const std::chrono::milliseconds limit;
    std::mutex mutex;
    std::condition_variable over;
    bool inTime = false;
    std::thread watch;
};

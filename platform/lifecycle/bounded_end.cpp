// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/lifecycle/bounded_end.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

BoundedEnd::BoundedEnd(std::chrono::milliseconds limit) : limit(limit) {}

BoundedEnd::~BoundedEnd()
{
    {
        const std::lock_guard lock(mutex);
        inTime = true;
    }
    over.notify_all();
    if (watch.joinable()) {
        watch.join();
    }
}

void BoundedEnd::Begin(int status)
{
    if (watch.joinable()) {
        return;
    }
    try {
        // The watch itself touches no stream: a write that blocks (to a
        // pipe nobody reads) holds its stream's lock, and may be the very
        // stall it is there to cut.
        watch = std::thread([this, status] {
            std::unique_lock lock(mutex);
            if (!over.wait_for(lock, limit, [this] { return inTime; })) {
                std::_Exit(status);
            }
        });
    } catch (const std::system_error &) {
        // No thread to spare: the end runs unwatched, as it would anyway.
    }
    // What was said so far reaches the log now, within the watch: a cut
    // end leaves nothing of it in a buffer. What Qt says later goes to
    // the standard error, which holds nothing back.
    std::fflush(stdout);
    std::fflush(stderr);
}

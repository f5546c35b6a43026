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
        watch = std::thread([this, status] {
            std::unique_lock lock(mutex);
            if (!over.wait_for(lock, limit, [this] { return inTime; })) {
                // What was said on the way out still reaches the log.
                std::fflush(stdout);
                std::fflush(stderr);
                std::_Exit(status);
            }
        });
    } catch (const std::system_error &) {
        // No thread to spare: the end runs unwatched, as it would anyway.
    }
}

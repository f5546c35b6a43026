// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the system's font configuration is the largest single piece of
// work before the first text can be measured. A FontWarmUp reads it on a
// thread of its own while the application connects to the display, so that
// the first label finds it ready.
#pragma once

#include <thread>

class FontWarmUp
{
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp &) = delete;
    FontWarmUp &operator=(const FontWarmUp &) = delete;

private:
    std::thread reader;
};

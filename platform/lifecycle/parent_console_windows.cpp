// SPDX-License-Identifier: GPL-3.0-or-later
// The console of the program that started this one, for a program built for
// the windows subsystem, which Windows gives no console of its own.
#include "platform/lifecycle/parent_console.h"

#include <windows.h>

#include <cstdio>

namespace {

// A standard handle that leads somewhere: a console, a file or a pipe the
// starting program gave.
bool leadsSomewhere(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void ReachParentConsole()
{
    const bool output = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool error = leadsSomewhere(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    // The texts go out through the C library's streams.
    if (!output) {
        static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    }
    if (!error) {
        static_cast<void>(std::freopen("CONOUT$", "w", stderr));
    }
}

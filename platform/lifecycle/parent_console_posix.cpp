// SPDX-License-Identifier: GPL-3.0-or-later
// A program started from a terminal writes to it: nothing to join.
#include "platform/lifecycle/parent_console.h"

void ReachParentConsole() {}

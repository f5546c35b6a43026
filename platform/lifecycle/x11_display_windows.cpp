// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has no X display and one platform, Qt's windows plugin: nothing to
// prepare before the application object, nothing to take back after it.
#include "platform/lifecycle/x11_display.h"

void PrepareX11Display(int, char *[]) {}

void SettleX11Display() {}

// SPDX-License-Identifier: GPL-3.0-or-later
// Windows sends a held key's repeats as presses alone (WM_KEYDOWN with the
// repeat bit, no release between them), which is what the X11 keyboard has
// to be asked for: there is nothing to ask here.
#include "platform/input/x11_keyboard.h"

bool EnableDetectableAutoRepeat()
{
    return false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard set-up that only an X11 desktop needs.
#pragma once

// Asks the X server to send the keyboard's auto-repeat as key presses alone,
// without the release before each repeat. Does nothing elsewhere. Returns
// whether the server agreed.
bool EnableDetectableAutoRepeat();

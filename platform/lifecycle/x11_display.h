// SPDX-License-Identifier: GPL-3.0-or-later
// Display set-up that only an X11 desktop needs, made before the application
// object connects to the display, and what the program may take from its
// events there.
#pragma once

// In a GNOME session that offers an X display, asks Qt for xcb first, with
// wayland after it should the X display fail: mutter draws frames for X11
// windows only, so there the window wears the desktop's own frame, as on
// every X11 desktop, rather than Qt's stand-in. A platform the user asked
// for (-platform, QT_QPA_PLATFORM) is left as it is.
// Has the window drawn through the X connection itself rather than through
// shared memory, unless the user chose otherwise. Does nothing of this where
// the program will not run on xcb: where the command line or QT_QPA_PLATFORM
// asks for another platform only, or where no X display is named at all.
void PrepareX11Display(int argc, char *argv[]);

// Once the application object has chosen its platform: takes back the
// platform asked for above, and where that is not xcb after all (a Wayland
// session that also offers an X display), the switch to draw over the
// connection, so that nothing of it is left.
void SettleX11Display();

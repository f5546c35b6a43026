// Display set-up that only an X11 desktop needs, made before the application
// object connects to the display, and what the program may take from its
// events there.
#pragma once

// Has the window drawn through the X connection itself rather than through
// shared memory, unless the user chose otherwise. Does nothing elsewhere.
void PrepareX11Display();

// Whether the display server stamps input events on the tick count's clock
// (milliseconds of the system's monotonic clock, as GetTickCount counts):
// an X server on Linux does. False elsewhere.
bool DisplayTimeIsTickCount();

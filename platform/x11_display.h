// Display set-up that only an X11 desktop needs, made before the application
// object connects to the display.
#pragma once

// Has the window drawn through the X connection itself rather than through
// shared memory, unless the user chose otherwise. Does nothing elsewhere.
void PrepareX11Display();

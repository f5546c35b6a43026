// SPDX-License-Identifier: GPL-3.0-or-later
// How the program ends when its display or compositor goes away under it (a
// log-out, a server that ends, a killed connection): with Qt's one line that
// says so and the status 1, on every Qt, whatever box is open.
#pragma once

// Made before the application object connects to the display.
void EndPlainlyWhenDisplayIsLost();

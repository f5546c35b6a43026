// SPDX-License-Identifier: GPL-3.0-or-later
// How the program ends when its display or compositor goes away under it (a
// log-out, a server that ends, a killed connection): with Qt's one line that
// says so and the status 1, on every Qt, whatever box is open. Where the
// desktop asks Qt to connect again to a compositor that restarts (KDE Plasma
// sets QT_WAYLAND_RECONNECT) and Qt can (6.6 on), the program lives on.
#pragma once

#include <QtGlobal>

class QVersionNumber;

// Made before the application object connects to the display.
void EndPlainlyWhenDisplayIsLost();

// Whether Qt `qt` connects again to a Wayland compositor that has gone,
// rather than ending: from Qt 6.6 on, where QT_WAYLAND_RECONNECT is in the
// environment (with any value, as Qt reads it).
bool QtReconnectsToCompositor(const QVersionNumber &qt);

// The message handler behind EndPlainlyWhenDisplayIsLost(), chained on the
// one installed before it: every line is passed on as it came, and Qt's line
// of a lost compositor then ends the process through `end` with 1, unless
// `qtReconnects` and the line tells of a connection that broke.
using EndProcess = void (*)(int status);
void InstallDisplayLossHandler(bool qtReconnects, EndProcess end);

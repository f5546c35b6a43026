// SPDX-License-Identifier: GPL-3.0-or-later
// The system's font table as the program's start-up uses it: a font file
// registered for this program, and the message that tells the windows the
// table changed. Apart from the rest of the run-time library because both need
// the window system.
#pragma once

#include <QString>
#include <qwindowdefs.h>

#include <cstdint>

// Registers a font file for this program's own use. Returns the number of
// faces added; a missing or unreadable file adds none and reports nothing.
int AddFontResourceA(const QString &path);

// The one system message the program sends: the font table changed. It goes
// to every top-level window of this program, which picks up the new faces.
// On Windows, Qt's <qwindowdefs.h> declares the window handle as the system
// does (a pointer to struct HWND__); elsewhere it is a plain pointer.
#if !defined(Q_OS_WIN)
using HWND = void *;
#endif
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(0xffff);
constexpr unsigned WM_FONTCHANGE = 0x001D;
long SendMessageA(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// SPDX-License-Identifier: GPL-3.0-or-later
// Who the program is to the desktop: the id under which its menu entry, its
// AppStream metadata and its icons are installed.
#pragma once

// Names the program's desktop entry to the window system, before the first
// window is made: a Wayland compositor takes it as the window's app_id and
// matches the running window to the menu entry and its icon by it.
void SetUpDesktopIdentity();

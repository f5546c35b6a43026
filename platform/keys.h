// SPDX-License-Identifier: GPL-3.0-or-later
// Key mapping: the program's key codes and shift states of Qt's keys, mouse
// buttons and modifiers, and the moment a key event happened.
#pragma once

#include "events.h"

class QKeyEvent;

// Windows virtual-key code of a Qt key (space 32, letters 65..90, ...); 0
// where the key has none.
WORD VirtualKeyOf(int qtKey);
// The same for a key event. A letter key under a Cyrillic, Greek or other
// non-Latin layout keeps the code of its Latin letter: the code names the
// key, not the character.
WORD VirtualKeyOf(const QKeyEvent &event);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

// The tick count at the moment the key event being handled happened: its
// time stamp, where the display server stamps keys on the tick count's clock
// (and on a replaced tick count, where a test stamps them), if it lies within
// the last second; otherwise, and outside the handling of a key, the tick
// count now. A key handled late still counts from when it was pressed.
DWORD InputTickCount();

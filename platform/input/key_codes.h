// SPDX-License-Identifier: GPL-3.0-or-later
// Key mapping: the program's key codes and shift states of Qt's keys, mouse
// buttons and modifiers; the moment of a key (InputTickCount) comes with
// them from the key timing.
#pragma once

#include "platform/controls/handlers.h"
#include "platform/input/key_moment.h"

class QKeyEvent;

// Windows virtual-key code of a Qt key (space 32, letters 65..90, ...); 0
// where the key has none.
WORD VirtualKeyOf(int qtKey);
// The same for a key event. A letter key under a Cyrillic, Greek or other
// non-Latin layout keeps the code of its Latin letter: the code names the
// key, not the character.
WORD VirtualKeyOf(const QKeyEvent &event);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

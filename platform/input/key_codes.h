// SPDX-License-Identifier: GPL-3.0-or-later
// Key mapping: the program's key codes and shift states of Qt's keys, mouse
// buttons and modifiers; the moment of a key (InputTickCount) comes with
// them from the key timing.
#pragma once

#include "platform/input/key_moment.h"
#include "platform/runtime/sysutils.h"

#include <Qt>

class QKeyEvent;

enum class TMouseButton
{
    mbLeft,
    mbRight,
    mbMiddle
};
using enum TMouseButton;

// Modifier keys and mouse buttons held during an event.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

// Windows virtual-key code of a Qt key (space 32, letters 65..90, ...); 0
// where the key has none.
WORD VirtualKeyOf(int qtKey);
// The same for a key event. A letter key under a Cyrillic, Greek or other
// non-Latin layout keeps the code of its Latin letter: the code names the
// key, not the character.
WORD VirtualKeyOf(const QKeyEvent &event);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

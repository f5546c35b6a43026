// SPDX-License-Identifier: GPL-3.0-or-later
// The letter a key stands for when the active keyboard layout types a letter
// of another script on it (Cyrillic, Greek, ...). A letter key's virtual-key
// code names the key rather than the character, so Z and T keep working
// under such a layout: the key takes the letter it has in the first Latin
// layout configured, or in the US layout where none is configured.
#pragma once

#include "platform/runtime/sysutils.h"

#include <span>

// Whether a Qt key code is a letter of a script other than Latin.
bool IsNonLatinLetter(int qtKey);

// The virtual-key code (65..90) of the letter a key has, from the
// characters it types unshifted in each configured layout, in the order
// configured (0 where a layout types none), and in the US layout. The first
// layout that types a Latin character there decides; where none does, the US
// layout does. A character other than the letters A to Z gives 0.
WORD LatinLetterKey(std::span<const char32_t> layouts, char32_t us);

// The same for the key of a key event, by its native scan code (the
// keycode of X11 and Wayland), with the layouts of the X server's keymap or
// the US layout alone; 0 where the platform gives no keycode or no keymap
// can be had.
WORD LatinLetterKeyOfScanCode(quint32 nativeScanCode);

// SPDX-License-Identifier: GPL-3.0-or-later
// The scramble's turns apart from the window: 25 face turns, three
// characters each, no two neighbours on the same axis.
#pragma once

#include "platform/runtime/sysutils.h"

#include <QString>

#include <functional>

constexpr int ScrambleLength = 75;
constexpr int MoveCount = 18;

// The turn text of a draw value 0..17 ("R  ", "R2 ", "R' ", "L  ", ...).
QString TurnText(int draw);

// Appends the turn of a draw value to a scramble unless it moves a face on
// the axis of the scramble's last turn. Returns whether it was appended.
bool AppendTurn(QString &scramble, DWORD draw);

// The generator: seeds the random generator, then draws turns until the
// scramble is full. The scramble is kept wherever its holder keeps it: it is
// read back before every draw, for its length and last face, and written
// after every turn appended; the caller empties it first.
void DrawScramble(DWORD seed, const std::function<QString()> &read, const std::function<void(const QString &)> &write);

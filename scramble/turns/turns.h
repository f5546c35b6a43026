// The scramble's turns apart from the window: 25 face turns, three
// characters each, no two neighbours on the same axis.
#pragma once

#include "sysutils.h"

#include <QString>

constexpr int ScrambleLength = 75;
constexpr int MoveCount = 18;

// The turn text of a draw value 0..17 ("R  ", "R2 ", "R' ", "L  ", ...).
QString TurnText(int draw);

// Appends the turn of a draw value to a scramble unless it moves a face on
// the axis of the scramble's last turn. Returns whether it was appended.
bool AppendTurn(QString &scramble, DWORD draw);

// The scramble the generator makes from a seed.
QString MakeScramble(DWORD seed);

// SPDX-License-Identifier: GPL-3.0-or-later
// The move table and the drawing of turns.
#include "scramble/turns/turns.h"

namespace {

// A turn and the two faces of its axis: the turn is refused after a turn of
// either.
struct MoveRow
{
    const char16_t *turn;
    const char16_t *axisFaces;
};

// clang-format off
const MoveRow MoveTable[MoveCount] = {
    {u"R  ", u"RL"}, {u"R2 ", u"RL"}, {u"R' ", u"RL"},
    {u"L  ", u"RL"}, {u"L2 ", u"RL"}, {u"L' ", u"RL"},
    {u"U  ", u"DU"}, {u"U2 ", u"DU"}, {u"U' ", u"DU"},
    {u"D  ", u"DU"}, {u"D2 ", u"DU"}, {u"D' ", u"DU"},
    {u"F  ", u"FB"}, {u"F2 ", u"FB"}, {u"F' ", u"FB"},
    {u"B  ", u"FB"}, {u"B2 ", u"FB"}, {u"B' ", u"FB"},
};
// clang-format on

} // namespace

QString TurnText(int draw)
{
    return QString::fromUtf16(MoveTable[draw].turn);
}

bool AppendTurn(QString &scramble, DWORD draw)
{
    const MoveRow &row = MoveTable[draw % MoveCount];
    // The face letter of the last turn stands three characters from the end.
    if (scramble.size() >= 3) {
        const QChar lastFace = scramble.at(scramble.size() - 3);
        if (QStringView(row.axisFaces).contains(lastFace)) {
            return false;
        }
    }
    scramble += QString::fromUtf16(row.turn);
    return true;
}

void DrawScramble(DWORD seed, const std::function<QString()> &read, const std::function<void(const QString &)> &write)
{
    RandSeed(seed);
    for (;;) {
        QString scramble = read();
        if (scramble.size() >= ScrambleLength) {
            break;
        }
        if (AppendTurn(scramble, RandNext())) {
            write(scramble);
        }
    }
}

// The move table and the drawing of turns.
#include "turns.h"

namespace {

struct MoveRow
{
    const char16_t *turn;
    char16_t axisFace, oppositeFace;
};

// clang-format off
const MoveRow MoveTable[MoveCount] = {
    {u"R  ", u'R', u'L'}, {u"R2 ", u'R', u'L'}, {u"R' ", u'R', u'L'},
    {u"L  ", u'R', u'L'}, {u"L2 ", u'R', u'L'}, {u"L' ", u'R', u'L'},
    {u"U  ", u'D', u'U'}, {u"U2 ", u'D', u'U'}, {u"U' ", u'D', u'U'},
    {u"D  ", u'D', u'U'}, {u"D2 ", u'D', u'U'}, {u"D' ", u'D', u'U'},
    {u"F  ", u'F', u'B'}, {u"F2 ", u'F', u'B'}, {u"F' ", u'F', u'B'},
    {u"B  ", u'F', u'B'}, {u"B2 ", u'F', u'B'}, {u"B' ", u'F', u'B'},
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
        if (lastFace == QChar(row.axisFace) || lastFace == QChar(row.oppositeFace)) {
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

// SPDX-License-Identifier: GPL-3.0-or-later
// What a finished scramble looks like, checked the same way on the
// generator alone and on what ALGClick shows, and the scramble that the
// generator ALGClick calls draws from a seed.
#pragma once

#include "scramble/turns/turns.h"

#include <QString>

namespace scramble_checks {

using namespace Qt::StringLiterals;

inline const QString faces = u"RLUDFB"_s;

// R and L share an axis, U and D, F and B.
inline int axisOf(QChar face)
{
    return int(faces.indexOf(face)) / 2;
}

// What is wrong with a scramble, or an empty text if nothing is.
inline QString faultOf(const QString &scramble)
{
    if (scramble.size() != 75) {
        return u"length %1"_s.arg(scramble.size());
    }
    for (int i = 0; i < 75; i += 3) {
        const QChar face = scramble.at(i);
        const QChar modifier = scramble.at(i + 1);
        if (!faces.contains(face)) {
            return u"no face letter at %1"_s.arg(i + 1);
        }
        if (modifier != u' ' && modifier != u'2' && modifier != u'\'') {
            return u"modifier '%1' at %2"_s.arg(modifier).arg(i + 2);
        }
        if (scramble.at(i + 2) != u' ') {
            return u"no blank at %1"_s.arg(i + 3);
        }
        if (i > 0 && axisOf(face) == axisOf(scramble.at(i - 3))) {
            return u"%1 after %2 at %3"_s.arg(face).arg(scramble.at(i - 3)).arg(i + 1);
        }
    }
    return {};
}

// The scramble the generator draws from a seed, held in a text of its own.
inline QString scrambleFrom(DWORD seed)
{
    QString scramble;
    DrawScramble(
        seed, [&] { return scramble; }, [&](const QString &drawn) { scramble = drawn; });
    return scramble;
}

} // namespace scramble_checks

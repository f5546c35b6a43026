// SPDX-License-Identifier: GPL-3.0-or-later
// The scramble generator: NewScramble, which a click on ALG runs too. The
// scramble lives only in the caption of LB_ZUEGE: the generator reads it back
// from there before every draw, for its length and last face.
#include "ui/Unit1.h"

#include "scramble/turns/turns.h"

void TForm1::ALGClick(TObject *)
{
    NewScramble();
}

void TForm1::NewScramble()
{
    LB_ZUEGE->SetCaption(QString());
    DrawScramble(
        CalendarSeconds(), [this] { return LB_ZUEGE->Caption(); },
        [this](const QString &scramble) { LB_ZUEGE->SetCaption(scramble); });
}

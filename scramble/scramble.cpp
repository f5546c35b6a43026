// SPDX-License-Identifier: GPL-3.0-or-later
// ALGClick, the scramble generator's one operation. The scramble lives only
// in the caption of LB_ZUEGE: the generator reads it back from there before
// every draw, for its length and last face.
#include "ui/Unit1.h"

#include "scramble/turns/turns.h"

void TForm1::ALGClick(TObject *)
{
    LB_ZUEGE->SetCaption(QString());
    DrawScramble(
        CalendarSeconds(), [this] { return LB_ZUEGE->Caption(); },
        [this](const QString &scramble) { LB_ZUEGE->SetCaption(scramble); });
}

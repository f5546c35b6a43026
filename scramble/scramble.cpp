// The scramble generator. The scramble lives only in the caption of
// LB_ZUEGE; every draw reads it back for its length and last face.
#include "Unit1.h"

#include "turns.h"

void TForm1::ALGClick(TObject *)
{
    LB_ZUEGE->SetCaption(QString());
    RandSeed(CalendarSeconds());
    for (;;) {
        QString scramble = LB_ZUEGE->Caption();
        if (scramble.size() >= ScrambleLength) {
            break;
        }
        if (AppendTurn(scramble, RandNext())) {
            LB_ZUEGE->SetCaption(scramble);
        }
    }
}

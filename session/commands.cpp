// SPDX-License-Identifier: GPL-3.0-or-later
// Session commands: the picture buttons Reset, Discard, Pop and Edit, which
// press in while the left mouse button holds them and act on its release, and
// the keys Z (new session) and T (time query).
#include "Unit1.h"

#include "timelist.h"

using namespace Qt::StringLiterals;

int PopCount = 0;

void TForm1::AbandonAttempt()
{
    ClearClockDisplay();
    ResetStartSignal();
    BTN_START->SetCaption(u"START"_s);
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    LeaveStackmatRun();
    SetCaption(u"Kronolux Timer"_s);
    LB_DIVER->SetVisible(false);
}

void TForm1::NewSession()
{
    LBOX_ZEIT->Clear();
    LB_SA->SetCaption(QString());
    LB_SS->SetCaption(QString());
    LB_CUBES->SetCaption(QString());
    LB_SAA->SetCaption(QString());
    PopCount = 0;
    AbandonAttempt();
    Announce(this, u"New session"_s);
}

void TForm1::TimeQuery()
{
    ShowMessage(u"Time: "_s + ReadTimeText());
}

// Only the left button presses a picture in and acts on its release; the
// release of any button shows the picture again, so that it never stays
// hidden.
namespace {

bool ButtonActs(TMouseButton button)
{
    return button == mbLeft;
}

void PressIn(TImage *picture, TMouseButton button)
{
    if (ButtonActs(button)) {
        picture->SetVisible(false);
    }
}

void PopOut(TImage *picture)
{
    picture->SetVisible(true);
}

} // namespace

void TForm1::IM1MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    PressIn(IM1, Button);
}

void TForm1::IM1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    PopOut(IM1);
    if (ButtonActs(Button)) {
        NewSession();
        ALGClick(this);
    }
}

void TForm1::IM_D1MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    PressIn(IM_D1, Button);
}

void TForm1::IM_D1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    PopOut(IM_D1);
    if (ButtonActs(Button)) {
        AbandonAttempt();
        ALGClick(this);
        Announce(this, u"Attempt discarded"_s);
    }
}

void TForm1::IM_P1MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    PressIn(IM_P1, Button);
}

void TForm1::IM_P1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    PopOut(IM_P1);
    if (ButtonActs(Button)) {
        LBOX_ZEIT->Items()->Add(PopEntry);
        PopCount = PopCount + 1;
        AbandonAttempt();
        ALGClick(this);
        Announce(this, u"POP added to the list"_s);
    }
}

void TForm1::IM_E1MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    PressIn(IM_E1, Button);
}

// Edit only shows the pressed look.
void TForm1::IM_E1MouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    PopOut(IM_E1);
}

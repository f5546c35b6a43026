// SPDX-License-Identifier: GPL-3.0-or-later
// Session commands: the picture buttons Reset, Discard, Pop and Edit, which
// press in while the left mouse button holds them and act on its release, and
// the keys Z (new session) and T (time query).
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"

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

// The picture buttons press in under the left mouse button and act on its
// release; the pressed look is bound to them in the layout table
// (BindPressedLook), the handlers only act.
namespace {

bool ButtonActs(TMouseButton button)
{
    return button == mbLeft;
}

} // namespace

void BindPressedLook(TImage *picture)
{
    auto down = picture->OnMouseDown;
    auto up = picture->OnMouseUp;
    picture->OnMouseDown = [picture, down](TObject *sender, TMouseButton button, TShiftState shift, int x, int y) {
        if (ButtonActs(button)) {
            picture->SetVisible(false);
        }
        if (down) {
            down(sender, button, shift, x, y);
        }
    };
    // The release of any button shows the picture again, so that it never
    // stays hidden.
    picture->OnMouseUp = [picture, up](TObject *sender, TMouseButton button, TShiftState shift, int x, int y) {
        picture->SetVisible(true);
        if (up) {
            up(sender, button, shift, x, y);
        }
    };
}

void TForm1::IM1MouseDown(TObject *, TMouseButton, TShiftState, int, int) {}

void TForm1::IM1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (ButtonActs(Button)) {
        NewSession();
        NewScramble();
    }
}

void TForm1::IM_D1MouseDown(TObject *, TMouseButton, TShiftState, int, int) {}

void TForm1::IM_D1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (ButtonActs(Button)) {
        AbandonAttempt();
        NewScramble();
        Announce(this, u"Attempt discarded"_s);
    }
}

void TForm1::IM_P1MouseDown(TObject *, TMouseButton, TShiftState, int, int) {}

void TForm1::IM_P1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (ButtonActs(Button)) {
        LBOX_ZEIT->Items()->Add(PopEntry);
        PopCount = PopCount + 1;
        AbandonAttempt();
        NewScramble();
        Announce(this, u"POP added to the list"_s);
    }
}

// Edit only shows the pressed look.
void TForm1::IM_E1MouseDown(TObject *, TMouseButton, TShiftState, int, int) {}

void TForm1::IM_E1MouseUp(TObject *, TMouseButton, TShiftState, int, int) {}

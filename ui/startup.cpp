// SPDX-License-Identifier: GPL-3.0-or-later
// The window's start-up: the clock font from beside the executable and the
// first scramble before the window is first drawn; a click on bare
// background gives the keys back to the stopwatch.
#include "ui/Unit1.h"

#include "platform/controls/font_table.h"

using namespace Qt::StringLiterals;

void TForm1::FormShow(TObject *)
{
    const QString fontPath = ExtractFilePath(ParamStr(0)) + u"dig.TTF"_s;
    AddFontResourceA(fontPath);
    SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    NewScramble();
}

void TForm1::Image1Click(TObject *)
{
    BTN_START->SetFocus();
}

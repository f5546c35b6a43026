// SPDX-License-Identifier: GPL-3.0-or-later
// Kronolux: a timer for speed-solving the 3x3x3 cube.
#include "Unit1.h"
#include "command_line.h"
#include "desktop_identity.h"
#include "display_loss.h"
#include "font_warmup.h"
#include "x11_display.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = AnswerCommandLine(argc, argv, KX_VERSION)) {
        return *status;
    }
    PrepareX11Display(argc, argv);
    EndPlainlyWhenDisplayIsLost();
    const FontWarmUp fonts;
    QApplication qtApplication(argc, argv);
    SettleX11Display();
    SetUpDesktopIdentity();
    try {
        Application->Initialize();
        Application->CreateForm(&Form1);
        Application->Run();
    } catch (const Exception &error) {
        Application->ShowException(error);
    }
    return 0;
}

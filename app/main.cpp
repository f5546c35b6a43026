// SPDX-License-Identifier: GPL-3.0-or-later
// Kronolux: a timer for speed-solving the 3x3x3 cube.
#include "platform/lifecycle/bounded_end.h"
#include "platform/lifecycle/command_line.h"
#include "platform/lifecycle/desktop_identity.h"
#include "platform/lifecycle/display_loss.h"
#include "platform/lifecycle/font_warmup.h"
#include "platform/lifecycle/x11_display.h"
#include "ui/Unit1.h"

#include "platform/input/sound/sound_inputs.h"

#include <QApplication>

// Answers the command line and, unless that settles the run, opens the timer's window and stays in
// its event loop until it ends. Display preparation comes before QApplication is built, and the
// desktop settings after it. The form is then created, optionally set listening to a Stackmat, and
// run.
int main(int argc, char *argv[])
{
    // Handed over as a function, so the sound inputs are listed only if AnswerCommandLine calls
    // it.
    const CommandLineReply options = AnswerCommandLine(argc, argv, KX_VERSION, [] {
        const SoundInputList listed = SoundInputs();
        InputNames names;
        names.serverAnswers = listed.serverAnswers;
        for (const SoundInput &input : listed.inputs) {
            names.inputs.append({input.name, input.description, input.isDefault});
        }
        return names;
    });
    if (!options.openWindow) {
        return options.exitStatus;
    }
    PrepareX11Display(argc, argv);
    EndPlainlyWhenDisplayIsLost();
    const FontWarmUp fonts;
    // Declared before the application, so that it goes after it: Qt's
    // teardown runs within its watch.
    BoundedEnd end(std::chrono::seconds(2));
    QApplication qtApplication(argc, argv);
    SettleX11Display();
    SetUpDesktopIdentity();
    try {
        Application->Initialize();
        Application->CreateForm(&Form1);
        // Must follow CreateForm, which receives the address of Form1 to fill in.
        if (options.stackmat) {
            Form1->ListenToStackmat(options.stackmatInput);
        }
        Application->Run();
    } catch (const Exception &error) {
        Application->ShowException(error);
    }
    // Reached after a caught Exception too, and before the locals are destroyed: qtApplication
    // first, then end, then fonts.
    end.Begin(0);
    return 0;
}

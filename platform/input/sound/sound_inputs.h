// SPDX-License-Identifier: GPL-3.0-or-later
// The sound inputs the sound server offers, under the names it gives them:
// what the command line lists and matches a chosen input against.
#pragma once

#include <QList>
#include <QString>

struct SoundInput
{
    QString name;        // the sound server's name (a PulseAudio or PipeWire source name)
    QString description; // what a desktop's sound settings show
    bool isDefault = false;
};

struct SoundInputList
{
    // False where no sound server answers; then there are no inputs either.
    bool serverAnswers = true;
    QList<SoundInput> inputs;
};

// Asks the sound server for its inputs. It works before the application
// object exists, as the command line needs, and Qt's own lines about the
// server (a failed connection, its back end) stay off the terminal.
SoundInputList SoundInputs();

// Qt Multimedia's back end (FFmpeg's, from Qt 6.5 on) introduces itself on
// the standard error as it loads: no news for the solver, whose terminal
// shows --list-inputs. A rule of QT_LOGGING_RULES still turns it on.
void QuietSoundBackEnd();

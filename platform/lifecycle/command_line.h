// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of a desktop program: --help, --version and --list-inputs
// are answered before the application object exists, so they need no display. Qt's own
// options (-platform, -display, -session ...) are left for Qt; session
// managers restart programs with -session, so those must keep working.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct CommandLineReply
{
    bool openWindow = true; // false: print the texts and end with exitStatus
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
    // --stackmat: follow a competition timer on the sound input of that
    // name, the sound server's (empty: the default input).
    bool stackmat = false;
    QString stackmatInput;
};

// A sound input as --list-inputs shows it and --stackmat=INPUT finds it.
struct InputName
{
    QString name;        // the sound server's name for it
    QString description; // the name a desktop's sound settings show
    bool isDefault = false;
};
// What the sound server said: its inputs, or that no server answers.
struct InputNames
{
    QList<InputName> inputs;
    bool serverAnswers = true;
};
// Asked only when an option needs the inputs: nothing else touches sound.
using InputLister = std::function<InputNames()>;

// --list-inputs and --stackmat=INPUT end with this status where no sound
// server answers; a usage error ends with 2.
constexpr int NoSoundServerStatus = 3;

// What the arguments after the program's name ask for.
CommandLineReply ReadCommandLine(const QStringList &arguments, const QString &version, const InputLister &inputs = {});

// Reads argv; prints what the reply has to say.
CommandLineReply AnswerCommandLine(int argc, const char *const *argv, const char *version,
                                   const InputLister &inputs = {});

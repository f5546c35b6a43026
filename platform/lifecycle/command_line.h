// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of a desktop program: --help and --version are answered
// before the application object exists, so they need no display. Qt's own
// options (-platform, -display, -session ...) are left for Qt; session
// managers restart programs with -session, so those must keep working.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct CommandLineReply
{
    bool openWindow = true; // false: print the texts and end with exitStatus
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
};

// What the arguments after the program's name ask for.
CommandLineReply ReadCommandLine(const QStringList &arguments, const QString &version);

// Reads argv; when the program is to end here, prints the reply and returns
// its exit status.
std::optional<int> AnswerCommandLine(int argc, const char *const *argv, const char *version);

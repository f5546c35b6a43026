// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own command-line options, read the way Qt 6 reads them: its
// application object (-platform, -style, -session ...), its xcb platform
// (-display, -name, -visual, -nograb, -dograb) and, only where xcb is the
// platform, the X11 names -geometry, -title and -icon. Qt's wayland platform
// takes no option of its own: its settings come in the -platform value and
// the environment. One reading serves both the program's command line and
// the choice of a display made before the application object exists, so the
// two never disagree about which word is an option and which its value.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct QtOptionArgument
{
    QString name;  // without its dashes: "platform"
    QString value; // null for an option that takes none
};

struct ArgumentSplit
{
    std::vector<QtOptionArgument> qtOptions; // in the order given
    QStringList others;                      // every other argument, in order
    QString lastOptionWithoutValue;          // a Qt option given last, without the value it takes
};

// Splits the arguments after the program's name into Qt's options with
// their values and the rest.
ArgumentSplit SplitQtArguments(const QStringList &arguments);

// The value Qt takes for an option: the last one given, as Qt reads them in
// order and each overrides the one before. Null where it is not given.
QString QtOptionValue(const ArgumentSplit &split, QStringView name);

// The arguments after the program's name, as text.
QStringList ArgumentsOf(int argc, const char *const *argv);

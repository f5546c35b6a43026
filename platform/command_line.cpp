// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own options, and the table of Qt's, which pass through.
#include "command_line.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Decides from the command line whether the program goes on to its window or prints an answer and
// ends. AnswerCommandLine decodes the raw arguments, ReadCommandLine walks them from left to
// right, and qtArgumentOf tells it how far each Qt option reaches. ReadCommandLine prints nothing
// itself: its reply carries the texts and the exit status, and AnswerCommandLine writes them out.
// Qt's options are recognised and skipped, with argv left unchanged.
const QString programName = u"kronolux"_s;

// Qt's documented options (QGuiApplication, QApplication, and the X11 ones),
// without their leading dash: Qt takes "--name" for "-name" as well.
struct QtOption
{
    QLatin1StringView name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform"_L1, true},
    {"platformpluginpath"_L1, true},
    {"platformtheme"_L1, true},
    {"plugin"_L1, true},
    {"qwindowgeometry"_L1, true},
    {"qwindowicon"_L1, true},
    {"qwindowtitle"_L1, true},
    {"session"_L1, true},
    {"display"_L1, true},
    {"geometry"_L1, true},
    {"title"_L1, true},
    {"icon"_L1, true},
    {"name"_L1, true},
    {"style"_L1, true},
    {"stylesheet"_L1, true},
    {"reverse"_L1, false},
    {"widgetcount"_L1, false},
    {"testability"_L1, false},
};
// These also come as one argument: -style=fusion, -qmljsdebugger=port:1234.
constexpr QLatin1StringView qtOptionsWithEquals[] = {"style"_L1, "stylesheet"_L1, "qmljsdebugger"_L1};

// Tells the caller's loop how far to step: Alone takes up one argument, WithNextValue two. None
// covers plain words as well as options that are not in the tables.
enum class QtArgument
{
    None,
    Alone,
    WithNextValue
};

QtArgument qtArgumentOf(const QString &argument)
{
    if (!argument.startsWith(u'-')) {
        return QtArgument::None;
    }
    // The check above guarantees one leading dash, so neither cut runs past the end. A bare "-" or
    // "--" leaves an empty name, which matches no entry and ends as None.
    const QStringView name = QStringView(argument).sliced(argument.startsWith(u"--"_s) ? 2 : 1);
    // For "-style=fusion" the sign is at 5 and the first five characters, "style", are compared.
    // Only the short list counts here, so "-platform=xcb" is None although "platform" is in the
    // table.
    if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
        for (const QLatin1StringView option : qtOptionsWithEquals) {
            if (name.first(equals) == option) {
                return QtArgument::Alone;
            }
        }
        return QtArgument::None;
    }
    for (const QtOption &option : qtOptions) {
        if (name == option.name) {
            return option.takesValue ? QtArgument::WithNextValue : QtArgument::Alone;
        }
    }
    return QtArgument::None;
}

QString helpText()
{
    return u"Usage: "_s + programName +
           u" [OPTION]\n"_s
           u"A timer for speed-solving the 3x3x3 cube: hold the space bar until the\n"_s
           u"signal turns green, release it to start, press it to stop and press it\n"_s
           u"again to accept the time.\n"_s
           u"\n"_s
           u"  -h, --help     show this help and exit\n"_s
           u"      --version  show the version and exit\n"_s
           u"\n"_s
           u"Qt's own options, such as -platform wayland or -display :1, are passed\n"_s
           u"on to Qt. The keys and buttons are described in kronolux(1).\n"_s;
}

QString versionText(const QString &version)
{
    return programName + u' ' + version + u'\n' +
           u"Copyright (C) 2026 The Kronolux developers\n"_s
           u"License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"_s
           u"This is free software: you are free to change and redistribute it.\n"_s
           u"There is NO WARRANTY, to the extent permitted by law.\n"_s;
}

CommandLineReply usageError(const QString &message)
{
    CommandLineReply reply;
    reply.openWindow = false;
    reply.exitStatus = 2;
    reply.standardError =
        programName + u": "_s + message + u"\nTry '"_s + programName + u" --help' for more information.\n"_s;
    return reply;
}

} // namespace

// The first argument that settles the matter wins: "--version --bogus" prints the version,
// "--bogus --help" is a usage error.
CommandLineReply ReadCommandLine(const QStringList &arguments, const QString &version)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help"_s || argument == u"-h"_s) {
            return {false, 0, helpText(), {}};
        }
        if (argument == u"--version"_s) {
            return {false, 0, versionText(version), {}};
        }
        switch (qtArgumentOf(argument)) {
        case QtArgument::Alone:
            continue;
        case QtArgument::WithNextValue:
            // The increment steps over the value without examining it, so in "-title --help" the
            // second word is the title. With "-display" last, i reaches size() and the value is
            // missing.
            if (++i == arguments.size()) {
                return usageError(u"option '"_s + argument + u"' needs a value"_s);
            }
            continue;
        case QtArgument::None:
            break;
        }
        // A leading dash changes only the wording; both cases end with status 2.
        if (argument.startsWith(u'-')) {
            return usageError(u"unknown option '"_s + argument + u"'"_s);
        }
        return usageError(u"unexpected argument '"_s + argument + u"'"_s);
    }
    return {};
}

// An empty result means the program should carry on; a number is the exit status, its texts
// already written.
std::optional<int> AnswerCommandLine(int argc, const char *const *argv, const char *version)
{
    QStringList arguments;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLineReply reply = ReadCommandLine(arguments, QString::fromLatin1(version));
    if (reply.openWindow) {
        return std::nullopt;
    }
    std::fputs(reply.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(reply.standardError.toLocal8Bit().constData(), stderr);
    return reply.exitStatus;
}

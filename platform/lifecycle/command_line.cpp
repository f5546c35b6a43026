// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own options; Qt's, as qt_options reads them, pass through.
#include "platform/lifecycle/command_line.h"

#include "platform/lifecycle/qt_options.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString programName = u"kronolux"_s;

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

CommandLineReply ReadCommandLine(const QStringList &arguments, const QString &version)
{
    const ArgumentSplit split = SplitQtArguments(arguments);
    for (const QString &argument : split.others) {
        if (argument == u"--help"_s || argument == u"-h"_s) {
            return {false, 0, helpText(), {}};
        }
        if (argument == u"--version"_s) {
            return {false, 0, versionText(version), {}};
        }
        if (argument.startsWith(u'-')) {
            return usageError(u"unknown option '"_s + argument + u"'"_s);
        }
        return usageError(u"unexpected argument '"_s + argument + u"'"_s);
    }
    if (!split.lastOptionWithoutValue.isNull()) {
        return usageError(u"option '"_s + split.lastOptionWithoutValue + u"' needs a value"_s);
    }
    return {};
}

std::optional<int> AnswerCommandLine(int argc, const char *const *argv, const char *version)
{
    const CommandLineReply reply = ReadCommandLine(ArgumentsOf(argc, argv), QString::fromLatin1(version));
    if (reply.openWindow) {
        return std::nullopt;
    }
    std::fputs(reply.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(reply.standardError.toLocal8Bit().constData(), stderr);
    return reply.exitStatus;
}

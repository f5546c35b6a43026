// SPDX-License-Identifier: GPL-3.0-or-later
// Qt ends the program itself when the connection to the display breaks: it
// says so in one line and leaves with 1 on X11 (every Qt) and on Wayland with
// Qt 6.4. Two things get in the way of that end:
//
// - A write to a connection the server has closed raises SIGPIPE, which ends
//   the process before Qt hears of the broken connection (seen with the X
//   connection killed under the time box). With the signal ignored the write
//   fails with EPIPE instead, the connection is marked broken, and Qt's own
//   way out runs. The program has no pipe or socket of its own whose reader
//   going away should end it.
// - From Qt 6.8 on, the Wayland platform leaves with _exit(-1), status 255,
//   right after its line, and runs nothing at exit. Its line goes through
//   the message handler first, so the handler ends the program there, with
//   1, once the line is out: the same end as on X11.
//
// From Qt 6.6 on, Qt connects again instead when QT_WAYLAND_RECONNECT is set
// and the connection broke (the compositor ended), after the same line: the
// windows come back on the new compositor with the program's state as it
// was. There the handler lets the line pass and Qt go on. Where Qt cannot
// reach a compositor again it leaves with _exit(1) itself, after that line;
// a fatal protocol error, or a break that Qt finds while it waits for the
// compositor, is never retried, and ends here as before.
#include "platform/lifecycle/display_loss.h"

#include <QLibraryInfo>
#include <QString>
#include <QVersionNumber>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <unistd.h>
#endif

namespace {

QtMessageHandler qtHandler = nullptr;
EndProcess endProcess = nullptr;
bool reconnects = false;

// The line after which Qt connects again where it does. Qt 6.8 has another,
// "The Wayland connection broke during blocking read event", after which it
// leaves with _exit(-1) all the same.
bool tellsOfBrokenConnection(const QString &message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke. "));
}

// Qt's lines for a Wayland connection that is gone, the compositor ended or
// the connection dropped for a fatal error; the same words from Qt 6.4 to 6.11.
bool tellsOfLostCompositor(const QString &message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void endOnLostCompositor(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qtHandler) {
        qtHandler(type, context, message);
    }
    if (type != QtWarningMsg || !tellsOfLostCompositor(message)) {
        return;
    }
    if (reconnects && tellsOfBrokenConnection(message)) {
        return;
    }
    std::fflush(stderr);
    // As Qt would end right after: nothing at exit runs, as the display it
    // would talk to is gone.
    endProcess(1);
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
void endNow(int status)
{
    _exit(status);
}
#endif

} // namespace

bool QtReconnectsToCompositor(const QVersionNumber &qt)
{
    return qt >= QVersionNumber(6, 6) && qEnvironmentVariableIsSet("QT_WAYLAND_RECONNECT");
}

void InstallDisplayLossHandler(bool qtReconnects, EndProcess end)
{
    reconnects = qtReconnects;
    endProcess = end;
    qtHandler = qInstallMessageHandler(endOnLostCompositor);
}

void EndPlainlyWhenDisplayIsLost()
{
#if defined(Q_OS_UNIX)
    std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    InstallDisplayLossHandler(QtReconnectsToCompositor(QLibraryInfo::version()), endNow);
#endif
}

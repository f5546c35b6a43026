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
#include "platform/lifecycle/display_loss.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
QtMessageHandler qtHandler = nullptr;

// Qt's lines for a Wayland connection that is gone, the compositor ended or
// the connection dropped for a fatal error; the same words from Qt 6.4 to 6.11.
bool tellsOfLostCompositor(const QString &message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void endOnLostCompositor(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    qtHandler(type, context, message);
    if (type == QtWarningMsg && tellsOfLostCompositor(message)) {
        std::fflush(stderr);
        // As Qt would end right after: nothing at exit runs, as the display
        // it would talk to is gone.
        _exit(1);
    }
}
#endif

} // namespace

void EndPlainlyWhenDisplayIsLost()
{
#if defined(Q_OS_UNIX)
    std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    qtHandler = qInstallMessageHandler(endOnLostCompositor);
#endif
}

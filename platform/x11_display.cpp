// SPDX-License-Identifier: GPL-3.0-or-later
// A running clock repaints a few small digits a hundred times a second. With
// shared-memory images each such repaint costs a round trip to the X server
// (the program waits for the server to say it has read the image), which
// wakes both a second time per repaint; sending the few pixels over the
// connection costs neither. The whole window, drawn once at start-up, is
// small enough to go either way.
//
// The switch is an environment variable that only Qt's xcb platform reads,
// and it must be set before the application object connects. Which platform
// Qt takes is known only afterwards, so the switch is set wherever xcb may be
// taken and taken back where it was not.
//
// The X server's event time stamps tell when a key went down or came up,
// however late the program gets to the event; on Linux they count the same
// milliseconds as the tick count.
#include "x11_display.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QGuiApplication>

namespace {

[[maybe_unused]] bool switchSetHere = false;

[[maybe_unused]] bool isOption(const char *argument, QByteArrayView name)
{
    QByteArrayView given(argument);
    // Qt takes "--name" for "-name".
    if (given.startsWith("--")) {
        given = given.sliced(1);
    }
    return given == name;
}

// The value of a Qt option that takes one ("-platform xcb"), or null.
[[maybe_unused]] QByteArray optionValue(int argc, char *argv[], QByteArrayView name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] && isOption(argv[i], name)) {
            return QByteArray(argv[i + 1]);
        }
    }
    return {};
}

// Whether Qt may run the program on xcb: a platform asked for ("xcb",
// "wayland;xcb", "xcb:option") names it, or none is asked for and an X
// display is named.
[[maybe_unused]] bool mayRunOnXcb(int argc, char *argv[])
{
    QByteArray asked = optionValue(argc, argv, "-platform");
    if (asked.isNull()) {
        asked = qgetenv("QT_QPA_PLATFORM");
    }
    if (!asked.isEmpty()) {
        for (const QByteArray &choice : asked.split(';')) {
            if (choice.split(':').constFirst().trimmed() == "xcb") {
                return true;
            }
        }
        return false;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !optionValue(argc, argv, "-display").isNull();
}

} // namespace

void PrepareX11Display([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") && mayRunOnXcb(argc, argv)) {
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
        switchSetHere = true;
    }
#endif
}

void SettleX11Display()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (switchSetHere && QGuiApplication::platformName() != QLatin1String("xcb")) {
        qunsetenv("QT_XCB_NO_MITSHM");
        switchSetHere = false;
    }
#endif
}

bool DisplayTimeIsTickCount()
{
#if defined(Q_OS_LINUX)
    // The X server's time is CLOCK_MONOTONIC in milliseconds, cut to 32 bits
    // (a remote server's clock is another one: its stamps fall outside the
    // last second and are taken for none).
    return QGuiApplication::platformName() == QLatin1String("xcb");
#else
    return false;
#endif
}

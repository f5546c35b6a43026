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
// In a GNOME session Qt 6 takes Wayland even where Xwayland is there too,
// and mutter draws frames for X11 windows only: on Wayland the window would
// wear Qt's stand-in title bar instead of the desktop's own. So there, and
// only where the user asked for no platform, xcb is asked for first, as Qt 5
// did on GNOME, with wayland behind it should the X display fail.
//
// The X server's event time stamps tell when a key went down or came up,
// however late the program gets to the event; on Linux they count the same
// milliseconds as the tick count.
#include "platform/lifecycle/x11_display.h"

#include "platform/lifecycle/qt_options.h"

#include <QByteArray>
#include <QGuiApplication>

#include <algorithm>

namespace {

[[maybe_unused]] bool switchSetHere = false;
[[maybe_unused]] bool platformSetHere = false;

// The platform the user asked for: -platform on the command line, else
// QT_QPA_PLATFORM; null where neither names one.
[[maybe_unused]] QByteArray askedPlatform(const ArgumentSplit &arguments)
{
    const QString given = QtOptionValue(arguments, u"platform");
    if (!given.isNull()) {
        return given.toLocal8Bit();
    }
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    return asked.isEmpty() ? QByteArray() : asked;
}

[[maybe_unused]] bool namesXDisplay(const ArgumentSplit &arguments)
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !QtOptionValue(arguments, u"display").isNull();
}

// XDG_CURRENT_DESKTOP is a list such as "GNOME", "ubuntu:GNOME" or
// "GNOME-Classic:GNOME".
[[maybe_unused]] bool inGnomeSession()
{
    const QList<QByteArray> desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
    return std::any_of(desktops.cbegin(), desktops.cend(),
                       [](const QByteArray &desktop) { return desktop.trimmed().toLower() == "gnome"; });
}

// Whether Qt may run the program on xcb: a platform asked for ("xcb",
// "wayland;xcb", "xcb:option") names it, or none is asked for and an X
// display is named.
[[maybe_unused]] bool mayRunOnXcb(const QByteArray &asked, const ArgumentSplit &arguments)
{
    if (!asked.isEmpty()) {
        const QList<QByteArray> choices = asked.split(';');
        return std::any_of(choices.cbegin(), choices.cend(),
                           [](const QByteArray &choice) { return choice.split(':').constFirst().trimmed() == "xcb"; });
    }
    return namesXDisplay(arguments);
}

} // namespace

void PrepareX11Display([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const ArgumentSplit arguments = SplitQtArguments(ArgumentsOf(argc, argv));
    QByteArray asked = askedPlatform(arguments);
    if (asked.isNull() && inGnomeSession() && namesXDisplay(arguments)) {
        asked = QByteArrayLiteral("xcb;wayland");
        qputenv("QT_QPA_PLATFORM", asked);
        platformSetHere = true;
    }
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") && mayRunOnXcb(asked, arguments)) {
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
        switchSetHere = true;
    }
#endif
}

void SettleX11Display()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (platformSetHere) {
        qunsetenv("QT_QPA_PLATFORM");
        platformSetHere = false;
    }
    if (switchSetHere && QGuiApplication::platformName() != QLatin1String("xcb")) {
        qunsetenv("QT_XCB_NO_MITSHM");
        switchSetHere = false;
    }
#endif
}

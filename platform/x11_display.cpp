// A running clock repaints a few small digits a hundred times a second. With
// shared-memory images each such repaint costs a round trip to the X server
// (the program waits for the server to say it has read the image), which
// wakes both a second time per repaint; sending the few pixels over the
// connection costs neither. The whole window, drawn once at start-up, is
// small enough to go either way.
//
// The X server's event time stamps tell when a key went down or came up,
// however late the program gets to the event; on Linux they count the same
// milliseconds as the tick count.
#include "x11_display.h"

#include <QByteArray>
#include <QGuiApplication>

void PrepareX11Display()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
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

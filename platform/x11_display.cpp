// A running clock repaints a few small digits a hundred times a second. With
// shared-memory images each such repaint costs a round trip to the X server
// (the program waits for the server to say it has read the image), which
// wakes both a second time per repaint; sending the few pixels over the
// connection costs neither. The whole window, drawn once at start-up, is
// small enough to go either way.
#include "x11_display.h"

#include <QByteArray>

void PrepareX11Display()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    }
#endif
}

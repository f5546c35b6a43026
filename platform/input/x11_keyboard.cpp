// SPDX-License-Identifier: GPL-3.0-or-later
// X11 detectable auto-repeat. Without it the server sends every repeat as a
// release-and-press pair, and Qt marks the pair as a repeat only when the
// press is already queued; an unmarked release would end a hold of the space
// bar. With the per-client flag set, a held key gives presses only.
#include "platform/input/x11_keyboard.h"

#include <QGuiApplication>

#if defined(KX_HAVE_XCB_XKB)
#include <xcb/xcb.h>
// xcb/xkb.h names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#endif

bool EnableDetectableAutoRepeat()
{
#if defined(KX_HAVE_XCB_XKB)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return false;
    }
    xcb_connection_t *connection = x11->connection();
    xcb_xkb_use_extension_cookie_t use =
        xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    free(xcb_xkb_use_extension_reply(connection, use, nullptr));
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_cookie_t cookie =
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0);
    xcb_xkb_per_client_flags_reply_t *reply = xcb_xkb_per_client_flags_reply(connection, cookie, nullptr);
    const bool granted = reply && (reply->value & flag) != 0;
    free(reply);
    return granted;
#else
    return false;
#endif
}

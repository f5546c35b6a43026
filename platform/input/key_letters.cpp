// SPDX-License-Identifier: GPL-3.0-or-later
// Letter keys under non-Latin layouts. The layouts of a key come from
// libxkbcommon: on X11 from the X server's own keymap, read at the first such
// key and again after the keyboard changed; on Wayland, and wherever the
// server's keymap cannot be had, from a US keymap built from its names.
#include "platform/input/key_letters.h"

#include <QChar>

#include <algorithm>
#include <vector>

#if defined(KX_HAVE_XKBCOMMON)
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xkbcommon/xkbcommon.h>

#include <memory>
#endif

#if defined(KX_HAVE_XKBCOMMON_X11)
#include <xcb/xcb.h>
// xcb/xkb.h names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#endif

namespace {

// Latin letters, and the rest of Latin-1 with them, as keyboard shortcuts
// count them: a layout that types a digit or a mark on a key is the Latin
// layout for that key, and its letter (none) decides.
bool isLatin(char32_t character)
{
    return character != 0 && (character <= 0xFF || QChar::script(character) == QChar::Script_Latin);
}

WORD letterKeyOf(char32_t character)
{
    if (character >= U'a' && character <= U'z') {
        return static_cast<WORD>(character - U'a' + U'A');
    }
    if (character >= U'A' && character <= U'Z') {
        return static_cast<WORD>(character);
    }
    return 0;
}

} // namespace

bool IsNonLatinLetter(int qtKey)
{
    // Qt gives a character key its upper-case character; every other key a
    // code above the last character.
    if (qtKey <= 0 || qtKey > 0x10FFFF) {
        return false;
    }
    const auto character = static_cast<char32_t>(qtKey);
    return QChar::isLetter(character) && QChar::script(character) != QChar::Script_Latin;
}

WORD LatinLetterKey(std::span<const char32_t> layouts, char32_t us)
{
    const auto latin = std::find_if(layouts.begin(), layouts.end(), isLatin);
    return letterKeyOf(latin != layouts.end() ? *latin : us);
}

#if defined(KX_HAVE_XKBCOMMON)

namespace {

struct XkbUnref
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};

// The characters a key types unshifted, one for each layout of the keymap
// in the order configured; 0 where a layout types none.
std::vector<char32_t> charactersOf(xkb_keymap *keymap, xkb_keycode_t key)
{
    std::vector<char32_t> characters;
    if (!keymap) {
        return characters;
    }
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, key);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_keysym_t *symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &symbols);
        characters.push_back(count == 1 ? xkb_keysym_to_utf32(symbols[0]) : 0);
    }
    return characters;
}

// The keymaps, kept from one key to the next for as long as the application
// object lives. On X11 it watches the server's keyboard events and forgets
// the server's keymap when the layouts change, so that the next key reads
// them anew.
class Keymaps final : public QObject, public QAbstractNativeEventFilter
{
public:
    static Keymaps *of(QCoreApplication *application)
    {
        if (!current) {
            current = new Keymaps(application);
        }
        return current;
    }

    ~Keymaps() override { current = nullptr; }

    Keymaps(const Keymaps &) = delete;
    Keymaps &operator=(const Keymaps &) = delete;

    WORD letterKey(xkb_keycode_t key)
    {
        const std::vector<char32_t> layouts = charactersOf(serverKeymap(), key);
        if (std::any_of(layouts.begin(), layouts.end(), isLatin)) {
            return LatinLetterKey(layouts, 0);
        }
        const std::vector<char32_t> us = charactersOf(usKeymap(), key);
        return LatinLetterKey(layouts, us.empty() ? 0 : us.front());
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
#if defined(KX_HAVE_XKBCOMMON_X11)
        if (xkbFirstEvent != 0 && eventType == "xcb_generic_event_t") {
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            // The second byte of an XKB event names its kind.
            if ((event->response_type & 0x7F) == xkbFirstEvent &&
                (event->pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || event->pad0 == XCB_XKB_MAP_NOTIFY)) {
                server.reset();
                serverRead = false;
            }
        }
#else
        Q_UNUSED(eventType);
        Q_UNUSED(message);
#endif
        return false;
    }

private:
    explicit Keymaps(QCoreApplication *application)
        : QObject(application), context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES))
    {
        if (QGuiApplication::platformName() == QLatin1StringView("xcb")) {
            application->installNativeEventFilter(this);
        }
    }

    xkb_keymap *serverKeymap()
    {
#if defined(KX_HAVE_XKBCOMMON_X11)
        if (serverRead) {
            return server.get();
        }
        serverRead = true;
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!context || !connection ||
            !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbFirstEvent,
                                         nullptr)) {
            return nullptr;
        }
        const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device >= 0) {
            server.reset(
                xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        }
        return server.get();
#else
        return nullptr;
#endif
    }

    xkb_keymap *usKeymap()
    {
        if (!usRead) {
            usRead = true;
            if (context) {
                xkb_rule_names names{};
                names.layout = "us";
                us.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
            }
        }
        return us.get();
    }

    static inline Keymaps *current = nullptr;
    std::unique_ptr<xkb_context, XkbUnref> context;
    std::unique_ptr<xkb_keymap, XkbUnref> server;
    bool serverRead = false;
    std::unique_ptr<xkb_keymap, XkbUnref> us;
    bool usRead = false;
    std::uint8_t xkbFirstEvent = 0;
};

} // namespace

WORD LatinLetterKeyOfScanCode(quint32 nativeScanCode)
{
    if (nativeScanCode == 0 || !qGuiApp) {
        return 0;
    }
    // Only X11 and Wayland give the key's keycode as its scan code.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1StringView("xcb") && !platform.startsWith(QLatin1StringView("wayland"))) {
        return 0;
    }
    return Keymaps::of(qGuiApp)->letterKey(nativeScanCode);
}

#else

WORD LatinLetterKeyOfScanCode(quint32)
{
    return 0;
}

#endif

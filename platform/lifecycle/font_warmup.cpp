// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the font configuration on a thread of its own, where the build has
// fontconfig; elsewhere a FontWarmUp does nothing and Qt reads the fonts when
// it first needs them.
#include "platform/lifecycle/font_warmup.h"

#if defined(KX_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

FontWarmUp::FontWarmUp()
{
#if defined(KX_HAVE_FONTCONFIG)
    // fontconfig loads its configuration once per process, whichever thread
    // asks first; Qt asks again later and gets the same.
    try {
        reader = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread to spare: Qt reads the configuration when it needs it.
    }
#endif
}

FontWarmUp::~FontWarmUp()
{
    if (reader.joinable()) {
        reader.join();
    }
}

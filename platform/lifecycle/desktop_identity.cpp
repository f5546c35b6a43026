// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop entry's id, as app/ installs it (io.github.kronolux.Kronolux.desktop).
#include "platform/lifecycle/desktop_identity.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

void SetUpDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(u"io.github.kronolux.Kronolux"_s);
}

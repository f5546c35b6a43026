// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology learns of a form: the parts that only the form
// paints (labels and pictures have no widget for Qt to expose), the list
// box's entries as list items, and short spoken messages. Everything here
// waits for a screen reader: while none is active (QAccessible::isActive())
// no interface is made and no event is raised.
#pragma once

#include "platform/controls/accessibility_hooks.h"

#include <QString>

#include <functional>

class TForm;

// Installs the interfaces of the form and the list box, and sets the hooks
// through which the controls tell of their changes; the form calls it
// before it makes its controls.
void InstallAccessibility();

// Speaks a message without moving the focus: an announcement where Qt has
// them (6.8 on), else a notification that the form shows, which a screen
// reader speaks wherever the focus is.
void Announce(TForm *form, const QString &message);
// The same, the message made only while a screen reader listens.
void Announce(TForm *form, const std::function<QString()> &message);

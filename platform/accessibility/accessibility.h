// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology learns of a form: the parts that only the form
// paints (labels and pictures have no widget for Qt to expose), the list
// box's entries as list items, and short spoken messages. Everything here
// waits for a screen reader: while none is active (QAccessible::isActive())
// no interface is made and no event is raised.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

#include <functional>

class TForm;
class TListBox;

// A meaningful part of the window that the form paints itself. Its name is
// read when it is asked for, so a part whose contents change all the time
// (a running clock) costs nothing until someone listens.
struct AccessiblePart
{
    QAccessible::Role role = QAccessible::StaticText;
    std::function<QString()> name = {};
    // Where the part lies, in the form's coordinates; an empty rectangle
    // marks it invisible.
    std::function<QRect()> bounds = {};
    // Push buttons: what a left click on them does. A screen reader's press
    // runs it later, from the event loop, and not while a modal box is open.
    std::function<void()> press = {};
    // The name follows the window title.
    bool followsCaption = false;
};

// Installs the interfaces of the form and the list box; the form does it
// when it is made.
void InstallAccessibility();

// The form has begun to go and has dropped its parts: their interfaces go
// now, before anything can read one while the form's controls go.
void AccessiblePartsGone(TForm *form);

// Tells a listening screen reader that a part's name may have changed; it is
// told only when the name did change.
void AccessiblePartChanged(TForm *form, int part);

// The list box's entries changed: one added at the end, or all removed.
void AccessibleListAdded(TListBox *list, int index);
void AccessibleListCleared(TListBox *list);
// The selected entry moved: with the list focused, the entry is told
// selected and takes the focus; an unfocused list tells nothing.
void AccessibleListSelected(TListBox *list, int index);

// Speaks a message without moving the focus: an announcement where Qt has
// them (6.8 on), else a notification that the form shows, which a screen
// reader speaks wherever the focus is.
void Announce(TForm *form, const QString &message);
// The same, the message made only while a screen reader listens.
void Announce(TForm *form, const std::function<QString()> &message);

// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is to learn of the controls goes out through these
// hooks. The controls call the functions below; the accessibility library
// above them sets the hooks when it is installed (InstallAccessibility).
// Unset, they do nothing: a form without that library tells no one.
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

struct AccessibilityHooks
{
    void (*partsGone)(TForm *form) = nullptr;
    void (*partChanged)(TForm *form, int part) = nullptr;
    void (*listAdded)(TListBox *list, int index) = nullptr;
    void (*listCleared)(TListBox *list, bool hadSelection) = nullptr;
    void (*listSelected)(TListBox *list, int index) = nullptr;
};

// Sets the hooks; the accessibility library does it once.
void SetAccessibilityHooks(const AccessibilityHooks &hooks);

// The form has begun to go and has dropped its parts: their interfaces go
// now, before anything can read one while the form's controls go.
void AccessiblePartsGone(TForm *form);

// Tells a listening screen reader that a part's name may have changed; it is
// told only when the name did change.
void AccessiblePartChanged(TForm *form, int part);

// The list box's entries changed: one added at the end, or all removed.
// With the list focused, the selected entry had the screen reader's focus:
// when it goes, the focus is told on the list itself.
void AccessibleListAdded(TListBox *list, int index);
void AccessibleListCleared(TListBox *list, bool hadSelection);
// The selected entry moved: with the list focused, the entry is told
// selected and takes the focus; an unfocused list tells nothing.
void AccessibleListSelected(TListBox *list, int index);

// SPDX-License-Identifier: GPL-3.0-or-later
// The hooks through which the controls tell the accessibility library of
// their changes.
#include "platform/controls/accessibility_hooks.h"

namespace {

// Passes the controls' notices on through one shared set of function pointers, which starts with
// all of them null; a notice whose pointer is null is dropped, not kept for later.
AccessibilityHooks &hooks()
{
    static AccessibilityHooks set;
    return set;
}

} // namespace

void SetAccessibilityHooks(const AccessibilityHooks &value)
{
    // Replaces the whole set: a pointer left null in the new value silences its notice, even if it
    // was set before.
    hooks() = value;
}

void AccessiblePartsGone(TForm *form)
{
    if (hooks().partsGone) {
        hooks().partsGone(form);
    }
}

void AccessiblePartChanged(TForm *form, int part)
{
    if (hooks().partChanged) {
        hooks().partChanged(form, part);
    }
}

void AccessibleListAdded(TListBox *list, int index)
{
    if (hooks().listAdded) {
        hooks().listAdded(list, index);
    }
}

void AccessibleListCleared(TListBox *list, bool hadSelection)
{
    if (hooks().listCleared) {
        hooks().listCleared(list, hadSelection);
    }
}

void AccessibleListSelected(TListBox *list, int index)
{
    if (hooks().listSelected) {
        hooks().listSelected(list, index);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The moment of a key event on the tick count's clock, shared by the controls
// that hand keys to their handlers and by the timers that catch up with a key
// before it is handled. Both take it from InputMoment, which works it out
// once per event, so that what a running clock shows for a key and what the
// key's handler acts on are the same moment. Only this layer's own sources
// and its tests include it.
#pragma once

#include "sysutils.h"

#include <optional>

class QInputEvent;
class QKeyEvent;

// The latest moment a running paced timer was switched on at, while one runs.
std::optional<DWORD> PacedSwitchedOn();
// After a key's handlers: a paced timer whose tick for the key stood for a
// moment before its previous tick (the key was stamped before a tick that
// overtook it) gets a tick for now, before anything is drawn, so a running
// clock never shows an earlier time than it has shown.
void CatchUpAfterInput();

// The rule for a key's moment. `stamp` is the key's time stamp on the tick
// count's clock, if it has one there. The stamp counts where it is not ahead
// of `now`, at most a second old and, while paced timers run, not before the
// latest of them was switched on; otherwise there is none, and the key counts
// at the tick count as it is whenever it is read.
std::optional<DWORD> KeyMomentAt(std::optional<DWORD> stamp, DWORD now, std::optional<DWORD> pacedSwitchedOn);

// The moment of a key event: KeyMomentAt with its time stamp, the tick count
// now and the paced timers as they stand. Worked out once for an event that
// the paced timers have caught up with; the handlers of that event get the
// same moment.
std::optional<DWORD> InputMoment(const QInputEvent *event);
// Called by the paced timers' input filter: works out the moment of the key
// event it sees and keeps it for the event's handlers. ForgetInputMoment()
// drops it when the filter stops listening.
std::optional<DWORD> WorkOutInputMoment(const QInputEvent *event);
void ForgetInputMoment();

// The moment of the key event whose handler runs now, if one does.
std::optional<DWORD> HandledKeyMoment();

// Holds the moment of a key event while its handlers run.
class KeyMoment
{
public:
    explicit KeyMoment(const QKeyEvent *event);
    ~KeyMoment();
    KeyMoment(const KeyMoment &) = delete;
    KeyMoment &operator=(const KeyMoment &) = delete;

private:
    std::optional<DWORD> saved;
};

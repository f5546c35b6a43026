// SPDX-License-Identifier: GPL-3.0-or-later
// The moment of a key: when it went down or came up, on the tick count's
// clock. The input hook decides it once per key event, before anything else
// sees the event; the key's handlers, and the paced timers that catch up
// with the key before it is handled, all read that one moment.
#pragma once

#include "platform/input/stamp_clock.h"
#include "platform/runtime/sysutils.h"

#include <optional>

class QInputEvent;
class QKeyEvent;
class QObject;

// The rule for a key's moment. `stamp` is the key's time stamp on the tick
// count's clock, if it has one there. The stamp counts where it is within its
// lifetime and, while paced timers run, not before the latest of them was
// switched on; otherwise there is none, and the key counts at the tick count
// as it is whenever it is read.
std::optional<DWORD> KeyMomentAt(std::optional<DWORD> stamp, DWORD now, std::optional<DWORD> pacedSwitchedOn);

// The moment of a key event, decided the first time it is asked for (by the
// input hook, before any filter or handler sees the event) with its time
// stamp, the tick count then and the paced timers as they stood; the paced
// timers are brought up to it then. Asked again for the same event, it gives
// the same moment, however late that is: a key whose handling waited for a
// box still counts from its own moment, however many keys were decided while
// the box was open. A decision lasts until the handling of its key ends
// (HandledKeyScope); of the keys that no handler of ours takes, the latest few
// are remembered.
std::optional<DWORD> DecideKeyMoment(const QInputEvent *event);

// The moment of the key event whose handler runs now, if one does.
std::optional<DWORD> HandledKeyMoment();

// The tick count at the moment of the key event being handled (see
// DecideKeyMoment), or the tick count now where the key has no moment or
// outside the handling of a key. A key handled late still counts from when
// it was pressed.
DWORD InputTickCount();

// Holds the moment of a key event while its handlers run; the paced clocks
// stand at that moment when they start, also where a box opened by the
// catch-up let them tick on in between. When the outermost
// one ends, a paced timer whose tick for the key stood for a moment before
// its previous tick gets a tick for now, before anything is drawn, so a
// running clock never shows an earlier time than it has shown.
class HandledKeyScope
{
public:
    explicit HandledKeyScope(const QKeyEvent *event);
    ~HandledKeyScope();
    HandledKeyScope(const HandledKeyScope &) = delete;
    HandledKeyScope &operator=(const HandledKeyScope &) = delete;

private:
    std::optional<DWORD> saved;
    // The decision it holds (see DecideKeyMoment); 0 for none.
    quint64 held = 0;
};

// Starts the input hook (once) and forgets what it kept when `form` goes:
// nothing one window's keys left carries over to the next.
void InstallKeyTiming(QObject *form);
// Forgets every kept stamp and decided moment.
void ForgetKeyTiming();

// SPDX-License-Identifier: GPL-3.0-or-later
// The moment of a key event on the tick count's clock, shared by the controls
// that hand keys to their handlers and by the timers that catch up with a key
// before it is handled. Only this layer's own sources include it.
#pragma once

#include "sysutils.h"

#include <optional>

class QInputEvent;
class QKeyEvent;

// When a key event happened on the tick count's clock, as far as its time
// stamp can tell: none where the stamp is on another clock, missing (0), in
// the future or more than a second old.
std::optional<DWORD> keyMoment(const QInputEvent *event, DWORD now);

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

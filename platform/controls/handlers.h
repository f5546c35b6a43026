// SPDX-License-Identifier: GPL-3.0-or-later
// The types of the event handlers that controls call, and Dispatch, which
// runs each of them so that an error in one handler does not end the
// program.
#pragma once

#include "platform/input/key_codes.h"
#include "platform/runtime/sysutils.h"

#include <QObject>

#include <functional>

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyEvent = std::function<void(TObject *Sender, WORD &Key, TShiftState Shift)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// Runs one event handler. An error that escapes it is shown in the error box
// and the program goes on with the next event.
void Dispatch(const std::function<void()> &handler);

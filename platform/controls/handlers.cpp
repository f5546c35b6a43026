// SPDX-License-Identifier: GPL-3.0-or-later
// Running an event handler: an error that escapes it goes to the error box.
#include "platform/controls/handlers.h"

#include "platform/controls/application.h"

void Dispatch(const std::function<void()> &handler)
{
    if (!handler) {
        return;
    }
    try {
        handler();
    } catch (const Exception &error) {
        Application->ShowException(error);
    } catch (const std::exception &error) {
        Application->ShowException(Exception(QString::fromLocal8Bit(error.what())));
    }
}

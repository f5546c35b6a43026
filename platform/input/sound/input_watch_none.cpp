// SPDX-License-Identifier: GPL-3.0-or-later
// Where there is no PulseAudio client library, Qt's list of devices is all
// there is to go by.
#include "platform/input/sound/input_watch.h"

struct InputWatch::Server
{
};

InputWatch::InputWatch() = default;
InputWatch::~InputWatch() = default;

std::optional<bool> InputWatch::Has(const QByteArray &) const
{
    return std::nullopt;
}

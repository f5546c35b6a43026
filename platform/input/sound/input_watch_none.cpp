// SPDX-License-Identifier: GPL-3.0-or-later
// Where there is no PulseAudio client library, Qt's list of devices is all
// there is to go by.
#include "platform/input/sound/input_watch.h"

struct InputWatch::Server
{
};

InputWatch::InputWatch() = default;
InputWatch::~InputWatch() = default;

InputWatch::Answer InputWatch::State() const
{
    return Answer::CannotAsk;
}

InputWatch::Answer InputWatch::WaitForAnswer(std::chrono::milliseconds) const
{
    return Answer::CannotAsk;
}

void InputWatch::AskAgain() {}

std::optional<bool> InputWatch::Has(const QByteArray &) const
{
    return std::nullopt;
}

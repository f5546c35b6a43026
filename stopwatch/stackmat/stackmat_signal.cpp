// SPDX-License-Identifier: GPL-3.0-or-later
#include "stopwatch/stackmat/stackmat_signal.h"

namespace stackmat {

std::vector<std::uint8_t> packetBytes(Status, int, int, std::optional<std::uint8_t>)
{
    return {};
}

SignalWriter::SignalWriter(const SignalShape &shape) : shape_(shape), samplesPerBit_(shape.sampleRate / shape.baud) {}

std::int64_t SignalWriter::writeBytes(std::span<const std::uint8_t>, std::vector<float> &)
{
    return nextSample_;
}

void SignalWriter::writeIdle(double, std::vector<float> &) {}

std::vector<float> signalOf(const SignalShape &, std::span<const std::vector<std::uint8_t>>, double,
                            std::vector<std::int64_t> *)
{
    return {};
}

} // namespace stackmat

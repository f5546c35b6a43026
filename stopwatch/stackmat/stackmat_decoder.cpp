// SPDX-License-Identifier: GPL-3.0-or-later
#include "stopwatch/stackmat/stackmat_decoder.h"

namespace stackmat {

Decoder::Decoder(double sampleRate) : sampleRate_(sampleRate), samplesPerBit_(sampleRate / 1200.0), window_(1) {}

void Decoder::feed(std::span<const float> samples, std::vector<Packet> &out)
{
    (void)out;
    sampleIndex_ += static_cast<std::int64_t>(samples.size());
}

bool Decoder::signalPresent() const
{
    return false;
}

} // namespace stackmat

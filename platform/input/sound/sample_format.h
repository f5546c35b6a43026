// SPDX-License-Identifier: GPL-3.0-or-later
// Sound as the decoder takes it: one channel of floating-point samples in
// [-1, 1], whatever format the sound server delivers.
#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <vector>

struct SampleLayout
{
    enum class Kind
    {
        UInt8,
        Int16,
        Int32,
        Float
    };
    Kind kind = Kind::Int16;
    int channels = 1;
};

// Appends the first channel of the whole frames in bytes; a frame cut at
// the end is left for the caller to hand in again with the next bytes.
// Returns how many bytes were used.
std::int64_t AppendMonoSamples(const SampleLayout &layout, QByteArrayView bytes, std::vector<float> &out);

// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of the sound server's frames. The line from the timer comes
// on the tip of the plug, the first channel of a stereo input; a mono plug
// in a stereo socket leaves the second one silent, so it is not mixed in.
#include "platform/input/sound/sample_format.h"

#include <algorithm>
#include <cstring>

namespace {

int bytesPerSample(SampleLayout::Kind kind)
{
    switch (kind) {
    case SampleLayout::Kind::UInt8:
        return 1;
    case SampleLayout::Kind::Int16:
        return 2;
    case SampleLayout::Kind::Int32:
    case SampleLayout::Kind::Float:
        return 4;
    }
    return 2;
}

float sampleAt(SampleLayout::Kind kind, const char *at)
{
    switch (kind) {
    case SampleLayout::Kind::UInt8:
        return (static_cast<float>(static_cast<unsigned char>(*at)) - 128.0f) / 128.0f;
    case SampleLayout::Kind::Int16: {
        std::int16_t value;
        std::memcpy(&value, at, sizeof value);
        return static_cast<float>(value) / 32768.0f;
    }
    case SampleLayout::Kind::Int32: {
        std::int32_t value;
        std::memcpy(&value, at, sizeof value);
        return static_cast<float>(static_cast<double>(value) / 2147483648.0);
    }
    case SampleLayout::Kind::Float: {
        float value;
        std::memcpy(&value, at, sizeof value);
        // A sound server may hand over a little beyond full scale, or garbage.
        return value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    }
    return 0.0f;
}

} // namespace

std::int64_t AppendMonoSamples(const SampleLayout &layout, QByteArrayView bytes, std::vector<float> &out)
{
    const int sampleBytes = bytesPerSample(layout.kind);
    const std::int64_t frameBytes = std::int64_t{sampleBytes} * std::max(layout.channels, 1);
    const std::int64_t frames = bytes.size() / frameBytes;
    out.reserve(out.size() + static_cast<std::size_t>(frames));
    const char *data = bytes.data();
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        out.push_back(sampleAt(layout.kind, data + frame * frameBytes));
    }
    return frames * frameBytes;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The timer's line drawn as a sound card samples it: each sample is the mean
// of the line over its own span of time, so edges fall between samples as
// they do on real hardware, then the coupling filter, the hum, the offset
// and the noise.
#include "stopwatch/stackmat/stackmat_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stackmat {

// Digits go out as ASCII but enter the checksum as plain numbers, on top of 64. For 83456 ms the
// digits are 1, 2, 3, 4, 5, so the sum is 64 + 15 = 79; from generation 4 on, the thousandths
// digit 6 follows and makes it 85.
std::vector<std::uint8_t> packetBytes(Status status, int timeMs, int generation, std::optional<std::uint8_t> checksum)
{
    // Minutes have a single digit, so times stop at 9:59.999; a larger value would push that byte
    // past '9'.
    timeMs = std::clamp(timeMs, 0, 9 * 60000 + 59999);
    const int minutes = timeMs / 60000;
    const int seconds = timeMs / 1000 % 60;
    std::vector<int> digits{minutes, seconds / 10, seconds % 10, timeMs / 100 % 10, timeMs / 10 % 10};
    if (generation >= 4) {
        digits.push_back(timeMs % 10);
    }
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(status)};
    int sum = 64;
    for (int digit : digits) {
        bytes.push_back(static_cast<std::uint8_t>('0' + digit));
        sum += digit;
    }
    // A checksum passed in goes out as it is, matching or not, which lets a caller build a packet
    // with a wrong sum.
    bytes.push_back(checksum.value_or(static_cast<std::uint8_t>(sum)));
    bytes.push_back('\n');
    bytes.push_back('\r');
    return bytes;
}

SignalWriter::SignalWriter(const SignalShape &shape)
    : shape_(shape), samplesPerBit_(shape.sampleRate / shape.baud), random_(shape.seed)
{
    if (shape_.highPassHz > 0) {
        const double rc = 1.0 / (2.0 * std::numbers::pi * shape_.highPassHz);
        // The closer this factor is to 1, the slower a steady level fades; a higher cutoff makes
        // it smaller.
        filterAlpha_ = rc / (rc + 1.0 / shape_.sampleRate);
    }
    const double turn = 2.0 * std::numbers::pi * shape_.humHz / shape_.sampleRate;
    // The hum is turned by this fixed angle per sample, so emit() needs no sine or cosine call.
    humStep_[0] = std::cos(turn);
    humStep_[1] = std::sin(turn);
}

void SignalWriter::emit(double value, std::vector<float> &out)
{
    if (shape_.highPassHz > 0) {
        // The second pole filters the first one's output. The clamp keeps the index within 0 and
        // 1, and a pole count of 0 still filters once.
        for (int pole = 0; pole < std::clamp(shape_.highPassPoles, 1, 2); ++pole) {
            const double filtered = filterAlpha_ * (lastOut_[pole] + value - lastIn_[pole]);
            lastIn_[pole] = value;
            lastOut_[pole] = filtered;
            value = filtered;
        }
    }
    if (shape_.humAmplitude > 0) {
        // The harmonics from the fundamental's phase: sin(k x) by the
        // recurrence sin((k + 1) x) = 2 cos x sin(k x) - sin((k - 1) x).
        constexpr double kHarmonics[] = {1.0, 0.2, 0.3, 0.05, 0.15, 0.05, 0.1};
        const double c = hum_[0];
        // The recurrence starts from sin(0) = 0 and sin(x); each pass adds one harmonic, then
        // steps to the next.
        double lower = 0;
        double current = hum_[1];
        double hum = 0;
        for (double share : kHarmonics) {
            hum += share * current;
            const double next = 2 * c * current - lower;
            lower = current;
            current = next;
        }
        value += shape_.humAmplitude * hum;
        const double cosine = hum_[0] * humStep_[0] - hum_[1] * humStep_[1];
        const double sine = hum_[1] * humStep_[0] + hum_[0] * humStep_[1];
        // Rounding would slowly change the length of the rotated pair. This approximates 1 /
        // sqrt(r2) near 1: for r2 = 1.0002 it gives 0.9999.
        const double norm = (3.0 - cosine * cosine - sine * sine) / 2.0;
        hum_[0] = cosine * norm;
        hum_[1] = sine * norm;
    }
    value += shape_.offset;
    if (shape_.noise > 0) {
        value += shape_.noise * gauss_(random_);
    }
    out.push_back(static_cast<float>(std::clamp(value, -1.0, 1.0)));
    ++nextSample_;
}

// time_ counts in fractional samples, and partial_ gathers the level weighted by the share of the
// current sample it covers. From time_ = 10, holding 1 for 2.5 samples emits two full samples and
// leaves 0.5; holding 0 for one more then emits 0.5. The loop ends because emit() advances
// nextSample_.
void SignalWriter::hold(double level, double samples, std::vector<float> &out)
{
    const double end = time_ + samples;
    while (end >= static_cast<double>(nextSample_ + 1)) {
        partial_ += level * (static_cast<double>(nextSample_ + 1) - time_);
        time_ = static_cast<double>(nextSample_ + 1);
        emit(partial_, out);
        partial_ = 0;
    }
    partial_ += level * (end - time_);
    time_ = end;
}

std::int64_t SignalWriter::writeBytes(std::span<const std::uint8_t> bytes, std::vector<float> &out)
{
    const double active = shape_.inverted ? -shape_.amplitude : shape_.amplitude;
    // At a quarter bit at most, the two bounces leave at least half the bit at its new level.
    const double bounce = std::clamp(shape_.bounce, 0.0, 0.25) * samplesPerBit_;
    double level = 0; // the line rests low; a start bit and each 0 bit are high
    auto bit = [&](double next) {
        // Only a change of level bounces: new level, old level, new level, together still one bit
        // long.
        if (next != level && bounce > 0) {
            hold(next, bounce, out);
            hold(level, bounce, out);
            hold(next, samplesPerBit_ - 2 * bounce, out);
        } else {
            hold(next, samplesPerBit_, out);
        }
        level = next;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bit(active);
        for (int b = 0; b < 8; ++b) {
            bit((bytes[i] >> b & 1) ? 0.0 : active);
        }
        bit(0.0);
        if (i + 1 < bytes.size() && shape_.byteGapBits > 0) {
            hold(0.0, shape_.byteGapBits * samplesPerBit_, out);
        }
    }
    // The end may fall inside a sample, whose value is emitted only once a later hold() completes
    // it.
    return std::llround(time_);
}

void SignalWriter::writeIdle(double seconds, std::vector<float> &out)
{
    hold(0.0, seconds * shape_.sampleRate, out);
}

// The interval runs from packet start to packet start: 9 bytes at 1200 baud take 75 ms, so 0.1 s
// leaves 25 ms idle. Packets longer than the interval still get 10 ms between them. Ends are
// appended to what the vector already holds.
std::vector<float> signalOf(const SignalShape &shape, std::span<const std::vector<std::uint8_t>> packets,
                            double interval, std::vector<std::int64_t> *ends)
{
    SignalWriter writer(shape);
    std::vector<float> samples;
    writer.writeIdle(0.05, samples);
    for (const auto &packet : packets) {
        const double start = static_cast<double>(writer.position()) / shape.sampleRate;
        const std::int64_t end = writer.writeBytes(packet, samples);
        if (ends) {
            ends->push_back(end);
        }
        const double used = static_cast<double>(writer.position()) / shape.sampleRate - start;
        writer.writeIdle(std::max(interval - used, 0.01), samples);
    }
    writer.writeIdle(0.05, samples);
    return samples;
}

std::vector<std::uint8_t> withoutByte(std::vector<std::uint8_t> bytes, std::size_t index)
{
    if (index < bytes.size()) {
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return bytes;
}

void cutSamples(std::vector<float> &samples, std::size_t index, std::size_t count, std::vector<std::int64_t> *ends)
{
    index = std::min(index, samples.size());
    // The index must be held to the size first, or this unsigned subtraction could wrap.
    count = std::min(count, samples.size() - index);
    samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(index),
                  samples.begin() + static_cast<std::ptrdiff_t>(index + count));
    if (ends) {
        const auto from = static_cast<std::int64_t>(index);
        const auto cut = static_cast<std::int64_t>(count);
        for (std::int64_t &end : *ends) {
            if (end > from) {
                // An end inside the cut moves to the cut's start: with index 100 and count 50, 120
                // becomes 100 and 400 becomes 350.
                end = std::max(from, end - cut);
            }
        }
    }
}

} // namespace stackmat

// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the signal a Stackmat-style timer sends, as a sound card would hand
// it over: packets become the serial line's bits, then samples at a rate,
// with a polarity, an amplitude, and the faults of a cable and a sound card
// on demand (steady levels filtered out by one or two poles, noise, mains
// hum with its harmonics, an offset, edges that bounce, bytes lost, samples
// dropped). The tests, the benchmark and the end-to-end runs feed it to the
// decoder or to a virtual microphone.
//
// Noise is given as a deviation; the benchmark's signal-to-noise ratio per
// sample is amplitude^2 / noise^2, the amplitude being the step between the
// line's two levels.
#pragma once

#include "stopwatch/stackmat/stackmat_decoder.h"

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace stackmat {

// The bytes a timer sends for one reading: status, the digits (minutes,
// seconds, tenths, hundredths, and thousandths for generation 4), the
// checksum (64 + the sum of the digits' values unless given), LF, CR.
// timeMs is held to 0 .. 9:59.999; generation 3 drops the thousandths.
std::vector<std::uint8_t> packetBytes(Status status, int timeMs, int generation,
                                      std::optional<std::uint8_t> checksum = std::nullopt);

struct SignalShape
{
    double sampleRate = 48000.0;
    double baud = 1200.0;      // a timer's clock may be off by a few percent
    bool inverted = false;     // the start bit below the resting level, not above it
    double amplitude = 0.5;    // the start bit's level; the line rests at 0
    double highPassHz = 0.0;   // corner of the sound card's coupling, a high-pass; 0: none
    int highPassPoles = 1;     // 1 or 2 poles (two one-pole stages with the same corner)
    double noise = 0.0;        // standard deviation of white noise added after the filter
    double humAmplitude = 0.0; // mains hum added after the filter: its fundamental's amplitude,
    double humHz = 50.0;       // with harmonics 2 to 7 at 0.2, 0.3, 0.05, 0.15, 0.05, 0.1 of it
    double offset = 0.0;       // a steady level added after the filter (an input coupled for DC)
    double bounce = 0.0;       // bits: every edge flips back for this long and again
    double byteGapBits = 0.0;  // extra resting time between the bytes of a packet
    std::uint32_t seed = 1;
};

// Writes the line as samples, keeping the filter, the noise and a fraction
// of a sample from one call to the next, so a long signal can be made in
// pieces.
class SignalWriter
{
public:
    explicit SignalWriter(const SignalShape &shape);

    // Appends the bytes as frames; returns the index of the sample where
    // the last stop bit ended, as the decoder reports it.
    std::int64_t writeBytes(std::span<const std::uint8_t> bytes, std::vector<float> &out);
    // Appends the line at rest: between packets, and also all a timer
    // switched off or an input with nothing plugged in gives.
    void writeIdle(double seconds, std::vector<float> &out);

    // Samples written so far.
    std::int64_t position() const { return nextSample_; }
    const SignalShape &shape() const { return shape_; }

private:
    void hold(double level, double samples, std::vector<float> &out);
    void emit(double value, std::vector<float> &out);

    SignalShape shape_;
    double samplesPerBit_;
    double time_ = 0;    // in samples, where the line is written up to
    double partial_ = 0; // the area already gathered in the sample being written
    std::int64_t nextSample_ = 0;
    double filterAlpha_ = 1;
    double lastIn_[2] = {};
    double lastOut_[2] = {};
    double humStep_[2] = {1, 0}; // cos, sin of the fundamental's turn per sample
    double hum_[2] = {1, 0};     // cos, sin of its phase
    std::mt19937 random_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
};

// A whole stream: a short rest, then each packet in turn, one every
// `interval` seconds (a timer sends about ten a second). Returns the samples
// and, through ends, where each packet's last bit ended.
std::vector<float> signalOf(const SignalShape &shape, std::span<const std::vector<std::uint8_t>> packets,
                            double interval = 0.1, std::vector<std::int64_t> *ends = nullptr);

// A packet as a timer's line loses a byte: the byte at index is not sent
// and the ones after it follow at once.
std::vector<std::uint8_t> withoutByte(std::vector<std::uint8_t> bytes, std::size_t index);

// Samples a sound input dropped: count samples cut out at index, the rest
// following at once. Ends after the cut move back with it; an end inside
// it lands on the cut.
void cutSamples(std::vector<float> &samples, std::size_t index, std::size_t count,
                std::vector<std::int64_t> *ends = nullptr);

} // namespace stackmat

// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a Stackmat-style competition timer from the sound input: the timer
// sends its display as a 1200 baud serial line (8 data bits, no parity, one
// stop bit, least significant bit first) about ten times a second. The
// decoder turns mono samples into the packets the timer sent, whatever the
// sound card did to the line on its way: either polarity, any rate from
// 8 to 192 kHz, steady levels filtered out, noise.
//
// It needs nothing but the standard library, so that the sound input, the
// tests and the benchmark all use it as it is.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace stackmat {

// What the timer says it is doing, as the first byte of each packet.
enum class Status : char
{
    Idle = 'I',    // reset
    Ready = 'A',   // both hands held long enough: lifting them starts it
    Running = ' ', // the time runs
    Stopped = 'S', // stopped, the time stands
    Left = 'L',    // the left hand is on its pad
    Right = 'R',   // the right hand is on its pad
    Both = 'C',    // both hands are on the pads
};

struct Packet
{
    Status status = Status::Idle;
    // minutes * 60000 + seconds * 1000 + tenths * 100 + hundredths * 10,
    // plus the thousandths the 10-byte packet carries.
    int timeMs = 0;
    // 3 for the 9-byte packet (Gen 2 and 3 timers), 4 for the 10-byte one
    // with thousandths (Gen 4 and 5).
    int generation = 3;
    // Index, counted from the first sample the decoder was fed, of the
    // sample where the packet's last bit ended.
    std::int64_t endSample = 0;

    friend bool operator==(const Packet &, const Packet &) = default;
};

class Decoder
{
public:
    // sampleRate: 8 000 to 192 000 Hz; other rates are held to that range.
    explicit Decoder(double sampleRate);

    // Feeds mono samples in [-1, 1]; appends every packet completed in them.
    void feed(std::span<const float> samples, std::vector<Packet> &out);

    // True while a valid packet came within the last 0.5 s of fed samples.
    bool signalPresent() const;

    double sampleRate() const { return sampleRate_; }

private:
    struct Edge
    {
        double time;       // in samples, where the line changed
        int level;         // +1 or -1: the side it changed to
        double height = 0; // the step's size
    };

    void step(std::int32_t sample, std::vector<Packet> &out);
    void commitEdge(double time, int level, double height);
    void decodeUpTo(double horizon, std::vector<Packet> &out);
    double activeShare(double from, double to) const;
    void pruneEdges(double before);
    void takeByte(std::uint8_t byte, double frameStart, std::vector<Packet> &out);

    double sampleRate_;
    double samplesPerBit_;
    int window_; // samples in each half of the step detector

    // The step detector: the mean of the last window_ samples against the
    // mean of the window_ before them, on samples scaled to integers so
    // that the running sums never drift.
    std::vector<std::int32_t> ring_;
    std::size_t ringPos_ = 0;
    std::int64_t recentSum_ = 0;
    std::int64_t olderSum_ = 0;
    std::int64_t sampleIndex_ = 0;

    // The step being measured: its sign, where it began, its weighted sums.
    int stepSign_ = 0;
    std::int64_t stepStart_ = 0;
    double stepWeight_ = 0;
    double stepMoment_ = 0;
    double stepPeak_ = 0;

    double edgeHeight_ = 0;     // a typical step between the two levels
    double heightDecay_ = 1;    // per sample, so that a louder past fades
    double noiseMedian_ = 1e-3; // of the samples' second difference
    double noiseStep_ = 1;
    double noiseToStep_ = 1;
    std::int32_t previous_[2] = {};

    // The line's levels as a row of changes; the side it rests on between
    // packets is learned from how long it stays there.
    std::deque<Edge> edges_;
    int levelBeforeEdges_ = 0;
    double lastEdgeTime_ = 0;
    double lastEdgeHeight_ = 0;
    // The last steps taken, with their heights, however old.
    std::array<Edge, 16> recentEdges_{};
    std::size_t recentPos_ = 0;
    int idleLevel_ = 0;

    // The serial frame being read.
    bool inFrame_ = false;
    double frameStart_ = 0;
    int frameBit_ = 0;
    unsigned frameByte_ = 0;
    double huntFrom_ = -1e300;

    std::vector<std::uint8_t> bytes_; // since the last packet's end
    std::int64_t lastPacketAt_ = -1;
};

} // namespace stackmat

// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a Stackmat-style competition timer from the sound input: the timer
// sends its display as a 1200 baud serial line (8 data bits, no parity, one
// stop bit, least significant bit first) about ten times a second. The
// decoder turns mono samples into the packets the timer sent, whatever the
// sound card did to the line on its way: either polarity, any rate from
// 8 to 192 kHz, steady levels and hum filtered out or not, noise, a timer's
// clock a few percent off, samples or bytes lost.
//
// A packet comes out only when every bit of it was clear: a bit too close
// to call drops the packet rather than guessing it, and a timer heard
// sending one length of packet is held to that length until it falls
// silent, so that a longer packet that lost a byte never reads as a shorter
// one. A packet dropped is a tenth of a second of display; a wrong time
// would go into the list.
//
// It needs nothing but the standard library, so that the sound input, the
// tests and the benchmark all use it as it is.
#pragma once

#include <cstdint>
#include <memory>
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
    ~Decoder();
    Decoder(Decoder &&) noexcept;
    Decoder &operator=(Decoder &&) noexcept;

    // Feeds mono samples in [-1, 1]; appends every packet completed in them.
    void feed(std::span<const float> samples, std::vector<Packet> &out);

    // True while a valid packet came within the last 0.5 s of fed samples.
    bool signalPresent() const;

    // The packet length the timer is held to (3 or 4, as Packet::generation),
    // or 0 while none is known: after the start and after a silence.
    int lockedGeneration() const;

    double sampleRate() const { return sampleRate_; }

private:
    struct State;
    double sampleRate_;
    std::unique_ptr<State> state_;
};

} // namespace stackmat

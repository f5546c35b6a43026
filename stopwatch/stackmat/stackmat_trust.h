// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the decoded packets to believe. A checksum of a few bits lets a
// damaged packet through now and then (a lost byte can turn a 10-byte packet
// into a valid 9-byte one with another time), and the status byte is outside
// the checksum: in heavy noise a stopped timer can read as running, idle as
// ready. So a packet is passed on only when it fits what is already known:
//
// - A status counts once two packets in a row say it, with the same time:
//   a stop is taken only when two stop packets agree, and never under 10 ms.
//   The time shown must be one the timer can have reached since the last
//   packet passed on, or the one it showed then (hands on a stopped timer).
// - A running time must fit the time elapsed since the last one passed on,
//   counted on the sound card's own clock (the packets' end samples): the
//   timer's crystal may be off by 4 %, plus the packet's last digit. Within
//   a run that no longer fits (the sound card lost samples, which makes the
//   time elapsed look short; the signal came back after a gap) two packets
//   in a row that agree with each other take it up again. A run begins from
//   two such packets, at a time the timer can have reached since it last
//   showed anything else.
// - A time that stands still in running packets (timers that send only idle
//   and running stop so) is passed on only within a run, and never higher
//   than the run could have reached.
// - The packets compared are of the same generation. The first packet
//   believed needs three in a row that agree, and another generation than
//   the timer's four: a 10-byte packet that loses a 0 digit can read as a
//   valid 9-byte one with another time, now and then twice in a row.
//
// This costs a packet or two of delay, about a tenth of a second; a stopped
// time comes from the packet, not from the moment it came, so nothing is
// lost. Standard library only, like the decoder it follows.
#pragma once

#include "stopwatch/stackmat/stackmat_decoder.h"

#include <optional>

namespace stackmat {

class PacketTrust
{
public:
    // sampleRate: of the decoder whose packets are taken, whose endSample
    // counts from the same first sample.
    explicit PacketTrust(double sampleRate);

    // The packet when it fits what is known, nothing otherwise. Every packet
    // heard is given, in order: a withheld one still counts for the next.
    std::optional<Packet> take(const Packet &packet);

    // The most a running time may exceed the time elapsed since the last one,
    // in ms, after `elapsedMs` for packets of that generation.
    static double toleranceMs(double elapsedMs, int generation);

private:
    bool trustRunning(const Packet &packet, bool repeat) const;
    bool trustShown(const Packet &packet) const;
    bool enoughInRow(const Packet &packet, int inRow) const;
    double elapsedMs(const Packet &from, const Packet &to) const;
    bool fits(const Packet &from, const Packet &to) const;
    // The highest time the timer can show at `packet`, given the last packet
    // passed on; unbounded before the first.
    double ceilingMs(const Packet &packet) const;

    double sampleRate_;
    std::optional<Packet> heard_;   // the last packet taken, passed on or not
    std::optional<Packet> trusted_; // the last packet passed on
    // Running packets in a row up to the last one heard, each fitting the
    // one before it; packets in a row that read the same.
    int agreeing_ = 0;
    int repeats_ = 0;
};

} // namespace stackmat

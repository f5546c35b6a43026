// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of stackmat_trust.h. Time between packets is measured by their
// end samples, so the program's own scheduling (a late read, a burst of
// samples after a stall) never enters; only samples the sound card lost make
// the measure short, and a run that no longer fits is taken up again from
// packets that agree among themselves.
#include "stopwatch/stackmat/stackmat_trust.h"

#include <cmath>
#include <limits>

namespace stackmat {

namespace {

// A timer's crystal against the sound card's: a few percent at worst.
constexpr double kDrift = 0.04;
// Where the timer takes its time for a packet and where the decoder finds
// its end: a few ms either way.
constexpr double kSlackMs = 5.0;
// Below a hundredth a stop would read zero: no solve stops there.
constexpr int kShortestStopMs = 10;
// Packets in a row that agree, before the first is believed, and before
// another generation is: a timer keeps its own, but a 10-byte packet that
// loses a 0 digit may read as a valid 9-byte one with another time, now
// and then twice in a row.
constexpr int kFirstInRow = 3;
constexpr int kNewGenerationInRow = 4;

int quantumMs(int generation)
{
    return generation >= 4 ? 1 : 10;
}

bool sameReading(const Packet &a, const Packet &b)
{
    return a.status == b.status && a.timeMs == b.timeMs && a.generation == b.generation;
}

} // namespace

PacketTrust::PacketTrust(double sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000.0) {}

double PacketTrust::toleranceMs(double elapsedMs, int generation)
{
    return kDrift * elapsedMs + quantumMs(generation) + kSlackMs;
}

double PacketTrust::elapsedMs(const Packet &from, const Packet &to) const
{
    return static_cast<double>(to.endSample - from.endSample) * 1000.0 / sampleRate_;
}

bool PacketTrust::fits(const Packet &from, const Packet &to) const
{
    if (from.generation != to.generation || to.endSample <= from.endSample) {
        return false;
    }
    const double elapsed = elapsedMs(from, to);
    return std::abs(static_cast<double>(to.timeMs - from.timeMs) - elapsed) <= toleranceMs(elapsed, to.generation);
}

double PacketTrust::ceilingMs(const Packet &packet) const
{
    if (!trusted_) {
        return std::numeric_limits<double>::infinity();
    }
    // From anything but a run the timer must be reset before it runs again,
    // so it counts from zero.
    const double from = trusted_->status == Status::Running ? trusted_->timeMs : 0.0;
    const double elapsed = std::max(elapsedMs(*trusted_, packet), 0.0);
    const int quantum = std::max(quantumMs(trusted_->generation), quantumMs(packet.generation));
    return from + (1.0 + kDrift) * elapsed + quantum + kSlackMs;
}

bool PacketTrust::trustRunning(const Packet &packet, bool repeat) const
{
    const bool inRun = trusted_ && trusted_->status == Status::Running;
    if (repeat) {
        // The time stands: a timer that sends only idle and running has
        // stopped. Only a run can stop, and not beyond where it could be.
        return inRun && packet.timeMs >= kShortestStopMs && packet.timeMs <= ceilingMs(packet);
    }
    if (!inRun) {
        // A run begins: two packets that agree, at a time the timer can
        // have reached since it last showed something else.
        return agreeing_ >= 2 && packet.timeMs <= ceilingMs(packet);
    }
    // Within a run, a packet that follows on from the last one; or, when
    // none does (samples lost make the time elapsed look short; the timer
    // reset and started again while it was not heard), two that agree.
    return fits(*trusted_, packet) || agreeing_ >= 2;
}

bool PacketTrust::trustShown(const Packet &packet) const
{
    if (packet.status == Status::Stopped && packet.timeMs < kShortestStopMs) {
        return false;
    }
    if (!trusted_) {
        return true;
    }
    // Hands on a stopped timer and off again: the same time stands.
    if (trusted_->status != Status::Running && trusted_->timeMs == packet.timeMs) {
        return true;
    }
    return packet.timeMs <= ceilingMs(packet);
}

bool PacketTrust::enoughInRow(const Packet &packet, int inRow) const
{
    if (!trusted_) {
        return inRow >= kFirstInRow;
    }
    return trusted_->generation == packet.generation || inRow >= kNewGenerationInRow;
}

std::optional<Packet> PacketTrust::take(const Packet &packet)
{
    const bool repeat = heard_ && sameReading(*heard_, packet);
    repeats_ = repeat ? repeats_ + 1 : 1;
    if (packet.status == Status::Running) {
        const bool follows = heard_ && heard_->status == Status::Running && fits(*heard_, packet);
        agreeing_ = follows ? agreeing_ + 1 : 1;
    } else {
        agreeing_ = 0;
    }
    heard_ = packet;
    const int inRow = packet.status == Status::Running && !repeat ? agreeing_ : repeats_;

    const bool trusted =
        enoughInRow(packet, inRow) &&
        (packet.status == Status::Running ? trustRunning(packet, repeat) : repeat && trustShown(packet));
    if (!trusted) {
        return std::nullopt;
    }
    trusted_ = packet;
    return packet;
}

} // namespace stackmat

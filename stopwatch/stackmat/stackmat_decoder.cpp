// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder works on the line's edges, not on its levels: a sound card
// that filters out steady levels lets a level droop towards zero, but keeps
// each step between the two levels whole. A step detector (the mean of the
// last third of a bit against the third before it) finds each edge, its
// direction and its time to a fraction of a sample; the serial frames are
// then read from that row of edges, each bit by which level held most of the
// middle half of its span. The level the line rests on between packets is
// learned as the one it holds longer than any frame can, which takes care
// of the polarity.
#include "stopwatch/stackmat/stackmat_decoder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace stackmat {

namespace {

constexpr double kBaud = 1200.0;
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 192000.0;
// Samples become integers of this scale, so the detector's running sums
// stay exact however long the input runs.
constexpr double kScale = 1 << 20;
// The least step taken for an edge, in the input's units (about -48 dB).
constexpr double kLeastStep = 0.004;
// A frame holds the level away from rest for at most nine bits (a start bit
// and eight zeros) and rests for at most nine (the stop bit and eight
// ones); a level held longer is the resting one.
constexpr double kRestBits = 11.0;
// How long the memory of a loud step lasts, so that a click or a timer
// plugged in at a lower volume is soon forgotten.
constexpr double kHeightMemorySeconds = 0.3;
constexpr double kPresenceSeconds = 0.5;

std::optional<Packet> parsePacket(std::span<const std::uint8_t> bytes)
{
    const std::size_t size = bytes.size();
    const int generation = size == 10 ? 4 : 3;
    switch (static_cast<Status>(bytes[0])) {
    case Status::Idle:
    case Status::Ready:
    case Status::Running:
    case Status::Stopped:
    case Status::Left:
    case Status::Right:
    case Status::Both:
        break;
    default:
        return std::nullopt;
    }
    if (bytes[size - 2] != '\n' || bytes[size - 1] != '\r') {
        return std::nullopt;
    }
    int digits[6] = {};
    int sum = 64;
    for (std::size_t i = 1; i + 3 < size; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') {
            return std::nullopt;
        }
        digits[i - 1] = bytes[i] - '0';
        sum += digits[i - 1];
    }
    if (bytes[size - 3] != sum || digits[1] > 5) {
        return std::nullopt;
    }
    Packet packet;
    packet.status = static_cast<Status>(bytes[0]);
    packet.timeMs = digits[0] * 60000 + (digits[1] * 10 + digits[2]) * 1000 + digits[3] * 100 + digits[4] * 10 +
                    (generation == 4 ? digits[5] : 0);
    packet.generation = generation;
    return packet;
}

} // namespace

Decoder::Decoder(double sampleRate)
{
    // Written so that a rate that is not a number lands on the least.
    sampleRate_ = sampleRate >= kMinRate ? std::min(sampleRate, kMaxRate) : kMinRate;
    samplesPerBit_ = sampleRate_ / kBaud;
    window_ = std::max(1, static_cast<int>(samplesPerBit_ / 3.0));
    ring_.assign(static_cast<std::size_t>(2 * window_), 0);
    heightDecay_ = std::exp(-1.0 / (kHeightMemorySeconds * sampleRate_));
    noiseStep_ = 1.0 + std::min(1.0 / samplesPerBit_, 0.02);
    noiseToStep_ = std::sqrt(2.0 / window_) / 1.65;
}

void Decoder::feed(std::span<const float> samples, std::vector<Packet> &out)
{
    for (float sample : samples) {
        const float held = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
        step(static_cast<std::int32_t>(std::lrint(held * kScale)), out);
    }
}

bool Decoder::signalPresent() const
{
    return lastPacketAt_ >= 0 && static_cast<double>(sampleIndex_ - lastPacketAt_) <= kPresenceSeconds * sampleRate_;
}

void Decoder::step(std::int32_t sample, std::vector<Packet> &out)
{
    const std::int64_t now = sampleIndex_;
    const std::size_t size = ring_.size();
    const std::int32_t oldest = ring_[ringPos_];
    const std::int32_t middle = ring_[(ringPos_ + static_cast<std::size_t>(window_)) % size];
    recentSum_ += sample - middle;
    olderSum_ += middle - oldest;
    ring_[ringPos_] = sample;
    ringPos_ = (ringPos_ + 1) % size;

    const double change = static_cast<double>(recentSum_ - olderSum_) / (window_ * kScale);
    const double magnitude = std::abs(change);
    const int sign = change > 0 ? 1 : -1;
    edgeHeight_ *= heightDecay_;
    // A step is taken for an edge from half the height of the last ones, and
    // well above the noise: for white noise the detector's deviation is the
    // samples' times sqrt(2 / window), the samples' is the median's / 1.65.
    const double threshold = std::max({kLeastStep, 0.5 * edgeHeight_, 4.0 * noiseMedian_ * noiseToStep_});

    // A step is measured over the samples where the detector stays above
    // half the threshold, the same at both ends, so that the centre of its
    // weight is the moment of the edge.
    if (stepSign_ != 0 && (sign != stepSign_ || magnitude < 0.5 * threshold)) {
        if (stepPeak_ >= threshold) {
            commitEdge(stepMoment_ / stepWeight_ - window_ + 1, stepSign_, stepPeak_);
        }
        stepSign_ = 0;
    }
    if (stepSign_ != 0) {
        stepWeight_ += magnitude;
        stepMoment_ += magnitude * static_cast<double>(now);
        stepPeak_ = std::max(stepPeak_, magnitude);
    } else if (magnitude >= 0.5 * threshold) {
        stepSign_ = sign;
        stepStart_ = now;
        stepWeight_ = magnitude;
        stepMoment_ = magnitude * static_cast<double>(now);
        stepPeak_ = magnitude;
    }
    // The noise, from the median size of the samples' second difference:
    // an edge moves it for two or three samples only, so it follows the
    // noise alone, signal or not. Tracked in steps of a fixed ratio, it
    // finds any level within a few bits.
    const double bend = std::abs(static_cast<double>(sample - 2 * previous_[0] + previous_[1])) / kScale;
    previous_[1] = previous_[0];
    previous_[0] = sample;
    noiseMedian_ = std::max(noiseMedian_ * (bend > noiseMedian_ ? noiseStep_ : 1.0 / noiseStep_), 1e-7);

    // Every edge before this moment is known.
    const double horizon = static_cast<double>((stepSign_ != 0 ? stepStart_ : now + 1) - 2 * window_);
    const int level = edges_.empty() ? levelBeforeEdges_ : edges_.back().level;
    if (level != 0 && horizon - lastEdgeTime_ >= kRestBits * samplesPerBit_) {
        idleLevel_ = level;
    }
    decodeUpTo(horizon, out);
    ++sampleIndex_;
}

void Decoder::commitEdge(double time, int level, double height)
{
    const int current = edges_.empty() ? levelBeforeEdges_ : edges_.back().level;
    // The line rested before this step if no step of at least half its
    // height came for longer than a frame (since the start, for the first):
    // smaller ones were noise, or the ringing a resampler puts before an edge.
    double restStart = 0;
    for (const Edge &recent : recentEdges_) {
        if (recent.height >= 0.5 * height) {
            restStart = std::max(restStart, recent.time);
        }
    }
    const bool rested = time - restStart >= kRestBits * samplesPerBit_;
    // A step the same way as the last one is a bounce or noise, unless it
    // comes after a long rest or is far larger than the last: then that
    // one was the noise, and the line was on the other side.
    const bool overrules = rested || height >= 2.0 * lastEdgeHeight_;
    if (level == current && !overrules) {
        return;
    }
    // Only steps of about the known height teach it: noise that just
    // crosses the threshold would pull it down, and the threshold with it.
    // A step out of a long rest is taken whole: it is the first of a
    // packet, and the next ones may come a bit later.
    if (height > edgeHeight_) {
        edgeHeight_ += (height - edgeHeight_) * (rested ? 1.0 : 0.5);
    } else if (height > 0.75 * edgeHeight_) {
        edgeHeight_ += (height - edgeHeight_) * 0.25;
    }
    if (rested) {
        idleLevel_ = -level;
    }
    if (level == current) {
        edges_.push_back({time - 1e-3, -level, 0.0});
    }
    edges_.push_back({time, level, height});
    lastEdgeTime_ = time;
    lastEdgeHeight_ = height;
    recentEdges_[recentPos_] = {time, level, height};
    recentPos_ = (recentPos_ + 1) % recentEdges_.size();
}

double Decoder::activeShare(double from, double to) const
{
    const int active = -idleLevel_;
    int level = levelBeforeEdges_;
    double at = from;
    double activeTime = 0;
    for (const Edge &edge : edges_) {
        if (edge.time <= from) {
            level = edge.level;
            continue;
        }
        if (edge.time >= to) {
            break;
        }
        if (level == active) {
            activeTime += edge.time - at;
        }
        at = edge.time;
        level = edge.level;
    }
    if (level == active) {
        activeTime += to - at;
    }
    return activeTime / (to - from);
}

void Decoder::pruneEdges(double before)
{
    while (!edges_.empty() && edges_.front().time < before) {
        levelBeforeEdges_ = edges_.front().level;
        edges_.pop_front();
    }
}

void Decoder::decodeUpTo(double horizon, std::vector<Packet> &out)
{
    for (;;) {
        if (!inFrame_) {
            const Edge *start = nullptr;
            if (idleLevel_ != 0) {
                for (const Edge &edge : edges_) {
                    if (edge.time >= horizon) {
                        break;
                    }
                    if (edge.time > huntFrom_ && edge.level == -idleLevel_) {
                        start = &edge;
                        break;
                    }
                }
            }
            if (!start) {
                pruneEdges(horizon);
                return;
            }
            inFrame_ = true;
            frameStart_ = start->time;
            frameBit_ = 0;
            frameByte_ = 0;
            pruneEdges(frameStart_);
        }
        while (inFrame_) {
            const double middle = frameStart_ + (frameBit_ + 0.5) * samplesPerBit_;
            const double to = middle + 0.25 * samplesPerBit_;
            if (to > horizon) {
                return;
            }
            const bool active = activeShare(middle - 0.25 * samplesPerBit_, to) > 0.5;
            if (frameBit_ == 0 && !active) {
                // A glitch, not a start bit: look again after it.
                inFrame_ = false;
                huntFrom_ = frameStart_;
            } else if (frameBit_ == 9) {
                inFrame_ = false;
                if (active) {
                    // No stop bit: whatever was gathered is broken.
                    bytes_.clear();
                    huntFrom_ = frameStart_;
                } else {
                    huntFrom_ = middle;
                    takeByte(static_cast<std::uint8_t>(frameByte_), frameStart_, out);
                }
            } else {
                if (frameBit_ > 0 && !active) {
                    frameByte_ |= 1u << (frameBit_ - 1);
                }
                ++frameBit_;
            }
        }
    }
}

void Decoder::takeByte(std::uint8_t byte, double frameStart, std::vector<Packet> &out)
{
    bytes_.push_back(byte);
    if (bytes_.size() > 10) {
        bytes_.erase(bytes_.begin());
    }
    if (byte != '\r' || bytes_.size() < 9 || bytes_[bytes_.size() - 2] != '\n') {
        return;
    }
    // Bytes left over from a packet cut short may come first: the longer
    // packet is tried, then the shorter one at the end.
    const std::span<const std::uint8_t> all(bytes_);
    std::optional<Packet> packet = bytes_.size() == 10 ? parsePacket(all) : std::nullopt;
    if (!packet) {
        packet = parsePacket(all.last(9));
    }
    bytes_.clear();
    if (packet) {
        packet->endSample = std::llround(frameStart + 10.0 * samplesPerBit_);
        out.push_back(*packet);
        lastPacketAt_ = sampleIndex_;
    }
}

} // namespace stackmat

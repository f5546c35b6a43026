// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder reads the line by its edges, each measured over whole spans
// of samples, never by single samples:
//
// - A step detector, the mean of the next W samples against the mean of the
//   W before (a matched filter for a step between two levels; W may be a
//   fraction of samples, so a whole-bit window is exactly a bit at every
//   rate), runs over the samples twice: once with W a whole bit, which is
//   best against noise, and once with W 0.15 bit behind a two-pole 300 Hz
//   high-pass of our own, which keeps the edges sharp where the sound
//   card's coupling lets each level droop within the bit (two poles at
//   300 Hz), and keeps mains hum out. After an edge, such a detector swings
//   back by as much as the edge: a peak sooner than the next bit could come
//   is taken for that swing (or for a bounce) and ignored.
// - Each reader finds the peaks of its detector and decides softly, against
//   the height of the recent edges and the detector's own noise (the
//   samples' noise, from a slow median of their second difference): a peak
//   above 0.58 of the height is an edge, one between 0.42 and 0.58 is too
//   close to call, smaller ones are noise. An edge's moment is where lines
//   fitted to the two sides of its peak meet.
// - The serial frames are read from the edges, for either polarity: every
//   edge towards the active side may be a start bit. Its byte is read from
//   where the following edges fall on the bit grid (set by all the byte's
//   edges so far; the bit time is learned from the intervals between edges,
//   so a timer's clock a few percent off is followed). An edge off the
//   grid, or a peak too close to call inside the frame, leaves that start
//   without a byte: the packet is dropped rather than guessed. Each byte is
//   linked to the start that follows its stop bit, so every start is read
//   and the packets are found however short the rest between them, from
//   the middle of a stream too.
// - A CR byte looks back along the links for the 9 or 10 bytes of a packet
//   with the right status, digits, checksum and line ends. The status byte,
//   which the checksum does not cover, must be beyond doubt: its edges above
//   0.62, no other peak in it above 0.38, and the detector read at each
//   boundary of its grid on the right side of those marks.
// - Above the readers, a packet length once heard is kept: a timer that
//   sent a 10-byte packet has its 9-byte readings dropped (a 10-byte packet
//   that lost a byte, a '0' say, reads as a valid 9-byte one with another
//   time) until none of its 10-byte packets came for a second; a 9-byte
//   reading is believed only after a second one that agrees with it, and
//   then holds 10-byte ones off in the same way.
#include "stopwatch/stackmat/stackmat_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <optional>

namespace stackmat {

namespace {

constexpr double kBaud = 1200.0;
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 192000.0;
// Samples become integers of this scale, so that the detectors' running
// sums stay exact however long the input runs.
constexpr double kScale = 1 << 24;
// The least step taken for an edge, whatever the noise (-80 dB).
constexpr double kLeastStep = 1e-4;
// How long the memory of a loud edge lasts, so that a click or a timer
// plugged in at a lower volume is soon forgotten.
constexpr double kHeightMemorySeconds = 0.3;
constexpr double kPresenceSeconds = 0.5;
// A packet length is kept until no packet of it came for this long.
constexpr double kLockSeconds = 1.0;
// The soft decision, in parts of the learned edge height: a peak from
// kSure up is an edge, one from kUnsure up is too close to call, smaller
// ones are not edges; and in the detector's noise deviations. The status
// byte, which no checksum covers, asks for more: its edges from kFirm up,
// and no peak from kFaint up that is not one.
constexpr double kFirm = 0.62;
constexpr double kSure = 0.58;
constexpr double kUnsure = 0.42;
constexpr double kFaint = 0.38;
constexpr double kOpen = 0.3;
constexpr double kSureSigmas = 5.0;
constexpr double kUnsureSigmas = 3.5;
constexpr double kOpenSigmas = 3.0;
// How far off the bit grid an edge may fall, in bits.
constexpr double kGridSlack = 0.35;
// The most rest between the stop bit's middle and the next start bit.
constexpr double kMaxGapBits = 12.0;
// How far a timer's clock may be off.
constexpr double kClockSlack = 0.07;
// The corner of our own high-pass in front of the short detector.
constexpr double kPreFilterHz = 300.0;

bool isStatus(std::uint8_t byte)
{
    switch (static_cast<Status>(byte)) {
    case Status::Idle:
    case Status::Ready:
    case Status::Running:
    case Status::Stopped:
    case Status::Left:
    case Status::Right:
    case Status::Both:
        return true;
    }
    return false;
}

// Bytes in the order sent, 9 or 10 of them.
std::optional<Packet> parsePacket(std::span<const std::uint8_t> bytes)
{
    const std::size_t size = bytes.size();
    if ((size != 9 && size != 10) || !isStatus(bytes[0]) || bytes[size - 2] != '\n' || bytes[size - 1] != '\r') {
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
    packet.generation = size == 10 ? 4 : 3;
    packet.status = static_cast<Status>(bytes[0]);
    packet.timeMs = digits[0] * 60000 + (digits[1] * 10 + digits[2]) * 1000 + digits[3] * 100 + digits[4] * 10 +
                    (packet.generation == 4 ? digits[5] : 0);
    return packet;
}

struct Edge
{
    enum class Kind : std::uint8_t
    {
        Firm,   // an edge beyond doubt
        Sure,   // an edge
        Unsure, // a peak too close to call, that may or may not be an edge
        Faint,  // not an edge, but not far from being one
    };
    double time; // in samples: the boundary between two samples is a whole number
    int sign;    // +1: the line went up
    Kind kind;

    bool isEdge() const { return kind == Kind::Firm || kind == Kind::Sure; }
};

// A possible start bit, and the byte read from it.
struct Node
{
    enum class Read : std::uint8_t
    {
        Pending,
        Byte,
        None,
    };
    double time = 0;
    double stopMiddle = 0;
    Read read = Read::Pending;
    std::uint8_t byte = 0;
    bool firm = false;   // every decision in it beyond doubt
    bool linked = false; // the start after its stop bit is settled
    std::uint8_t predecessorCount = 0;
    std::array<std::int64_t, 3> predecessors{};
};

// The starts read for one polarity.
struct Framer
{
    int active = 1; // the sign of a start bit's edge
    std::deque<Node> nodes;
    std::int64_t firstId = 0;
    std::int64_t pendingId = 0; // the first node not yet read
};

// One step detector with its edges and its two framers.
class EdgeReader
{
public:
    EdgeReader(double sampleRate, double windowBits, double preFilterHz)
        : bitNominal_(sampleRate / kBaud), bit_(bitNominal_), window_(std::max(1.0, windowBits * bitNominal_)),
          reach_(static_cast<int>(std::ceil(window_))), prefix_(static_cast<std::size_t>(2 * reach_ + 4), 0),
          history_(static_cast<std::size_t>(16 * bitNominal_ + 8), 0.0),
          heightDecay_(std::exp(-1.0 / (kHeightMemorySeconds * sampleRate))), noiseToDetector_(std::sqrt(2.0 / window_))
    {
        if (preFilterHz > 0) {
            const double rc = 1.0 / (2.0 * std::numbers::pi * preFilterHz);
            filterAlpha_ = rc / (rc + 1.0 / sampleRate);
        }
        framers_[0].active = 1;
        framers_[1].active = -1;
    }

    // One sample, the noise's deviation per sample, the sample's index;
    // appends the packets read.
    void step(double sample, double noise, std::int64_t index, std::vector<Packet> &found)
    {
        if (filterAlpha_ > 0) {
            if (index == 0) {
                filterIn_[0] = sample; // no step from silence to the first sample's level
            }
            const double first = filterAlpha_ * (filterOut_[0] + sample - filterIn_[0]);
            filterIn_[0] = sample;
            filterOut_[0] = first;
            const double second = filterAlpha_ * (filterOut_[1] + first - filterIn_[1]);
            filterIn_[1] = first;
            filterOut_[1] = second;
            sample = second;
        }
        const std::size_t size = prefix_.size();
        const std::uint64_t last = prefix_[static_cast<std::size_t>(index) % size];
        const auto value = static_cast<std::int64_t>(std::llround(sample * kScale));
        prefix_[static_cast<std::size_t>(index + 1) % size] = last + static_cast<std::uint64_t>(value);
        height_ *= heightDecay_;

        // The detector at the boundary t, between samples t - 1 and t, over
        // windows of a fractional number of samples (each sample the mean
        // of the line over its span), so that a whole-bit window is exactly
        // a bit at every rate.
        const std::int64_t t = index + 1 - reach_;
        if (t - reach_ < 0) {
            return;
        }
        auto at = [&](std::int64_t i) { return prefix_[static_cast<std::size_t>(i) % size]; };
        const double part = window_ - (reach_ - 1);
        const auto whole = static_cast<std::int64_t>(at(t + reach_ - 1) - at(t)) -
                           static_cast<std::int64_t>(at(t) - at(t - reach_ + 1));
        const auto lastAfter = static_cast<std::int64_t>(at(t + reach_) - at(t + reach_ - 1));
        const auto lastBefore = static_cast<std::int64_t>(at(t - reach_ + 1) - at(t - reach_));
        const double change =
            (static_cast<double>(whole) + part * static_cast<double>(lastAfter - lastBefore)) / (window_ * kScale);
        const double detectorNoise = noise * noiseToDetector_;
        history_[static_cast<std::size_t>(t) % history_.size()] = change;
        historyEnd_ = t + 1;
        firmAt_ = std::max({kFirm * height_, kSureSigmas * (kFirm / kSure) * detectorNoise, kLeastStep});
        faintAt_ = std::max({kFaint * height_, kUnsureSigmas * (kFaint / kUnsure) * detectorNoise});
        track(change, static_cast<double>(t), detectorNoise, found);
        const double horizon = open_ ? openedAt_ : static_cast<double>(t);
        for (Framer &framer : framers_) {
            readUpTo(framer, horizon, found);
        }
        prune(horizon);
    }

private:
    void track(double change, double t, double detectorNoise, std::vector<Packet> &found)
    {
        const double magnitude = std::abs(change);
        const int sign = change > 0 ? 1 : -1;
        const double openAt = std::max({kOpen * height_, kOpenSigmas * detectorNoise, 0.5 * kLeastStep});
        if (open_) {
            const bool ends = sign != openSign_ || magnitude < 0.5 * peak_ || magnitude < 0.75 * openAt ||
                              static_cast<double>(values_.size()) > 3.0 * bit_;
            if (!ends) {
                values_.push_back(magnitude);
                peak_ = std::max(peak_, magnitude);
                return;
            }
            close(detectorNoise, found);
            closedSign_ = openSign_;
        }
        // After a peak, its falling side opens nothing until it falls low.
        if (magnitude < openAt) {
            closedSign_ = 0;
        }
        if (magnitude >= openAt && sign != closedSign_) {
            open_ = true;
            openSign_ = sign;
            openedAt_ = t;
            peak_ = magnitude;
            values_.assign(1, magnitude);
        }
    }

    void close(double detectorNoise, std::vector<Packet> &found)
    {
        open_ = false;
        const double sureAt = std::max({kSure * height_, kSureSigmas * detectorNoise, kLeastStep});
        const double unsureAt = std::max({kUnsure * height_, kUnsureSigmas * detectorNoise, 0.5 * kLeastStep});
        if (peak_ < unsureAt * (kFaint / kUnsure)) {
            return;
        }
        const double time = openedAt_ + peakPosition();
        // Where the sound card's coupling, or our own high-pass, lets a
        // level droop, the detector swings back after each edge, by as much
        // as the edge itself where the line was still recovering from the
        // edge before; an edge that bounces makes more peaks. A peak sooner
        // than the next bit could come is that swing or bounce.
        const bool swing = time - lastPeakTime_ < 0.65 * bit_;
        if (!swing && peak_ >= sureAt) {
            lastPeakTime_ = time;
        }
        if (swing) {
            return;
        }
        const bool sure = peak_ >= sureAt;
        if (sure) {
            // The first edge out of silence is taken whole.
            height_ += (peak_ - height_) * (peak_ > height_ ? (peak_ > 2 * height_ ? 1.0 : 0.5) : 0.1);
            learnBit(time);
        }
        const Edge::Kind kind = peak_ >= sureAt * (kFirm / kSure) ? Edge::Kind::Firm
                                : sure                            ? Edge::Kind::Sure
                                : peak_ >= unsureAt               ? Edge::Kind::Unsure
                                                                  : Edge::Kind::Faint;
        commit({time, openSign_, kind}, found);
    }

    // The edge's moment within the peak. The detector's peak is a kink
    // between two straight sides whose slopes differ when another edge is
    // near: each side is fitted with a line, and the lines meet at the edge.
    double peakPosition() const
    {
        const auto top = static_cast<std::size_t>(std::max_element(values_.begin(), values_.end()) - values_.begin());
        struct Fit
        {
            double n = 0, x = 0, y = 0, xx = 0, xy = 0;
            void add(double at, double value)
            {
                n += 1;
                x += at;
                y += value;
                xx += at * at;
                xy += at * value;
            }
            double slope() const { return (n * xy - x * y) / (n * xx - x * x); }
            double offset() const { return (y - slope() * x) / n; }
        };
        Fit left;
        Fit right;
        for (std::size_t i = top; i-- > 0;) {
            left.add(static_cast<double>(i), values_[i]);
        }
        for (std::size_t i = top + 1; i < values_.size(); ++i) {
            right.add(static_cast<double>(i), values_[i]);
        }
        const auto at = static_cast<double>(top);
        if (left.n < 2 || right.n < 2) {
            // Too few samples on a side for a line: a parabola through the
            // top three.
            if (top == 0 || top + 1 >= values_.size()) {
                return at;
            }
            const double a = values_[top - 1];
            const double b = values_[top];
            const double c = values_[top + 1];
            const double bend = a - 2 * b + c;
            return bend < 0 ? at + std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : at;
        }
        const double meet = (right.offset() - left.offset()) / (left.slope() - right.slope());
        return std::isfinite(meet) ? std::clamp(meet, at - 1.0, at + 1.0) : at;
    }

    // Every interval between two edges is a whole number of bits: the short
    // ones tell the bit time of this timer's clock.
    void learnBit(double time)
    {
        if (lastSure_ > 0) {
            const double bits = (time - lastSure_) / bit_;
            const double whole = std::round(bits);
            if (whole >= 1 && whole <= 4 && std::abs(bits - whole) < 0.2) {
                bit_ += 0.05 * ((time - lastSure_) / whole - bit_);
                bit_ = std::clamp(bit_, bitNominal_ * (1 - kClockSlack), bitNominal_ * (1 + kClockSlack));
            }
        }
        lastSure_ = time;
    }

    void commit(const Edge &edge, std::vector<Packet> &found)
    {
        edges_.push_back(edge);
        if (!edge.isEdge()) {
            return;
        }
        for (Framer &framer : framers_) {
            if (edge.sign != framer.active) {
                continue;
            }
            // Every edge before this one is known: the starts whose frames
            // ended before it are read, and those whose stop bit it follows
            // first lead to it.
            readUpTo(framer, edge.time, found);
            Node node;
            node.time = edge.time;
            node.firm = edge.kind == Edge::Kind::Firm;
            for (auto it = framer.nodes.rbegin(); it != framer.nodes.rend(); ++it) {
                if (it->time < edge.time - (11.0 + kMaxGapBits) * bit_) {
                    break;
                }
                if (it->read != Node::Read::Byte || it->linked || it->stopMiddle > edge.time) {
                    continue;
                }
                it->linked = true;
                if (edge.time - it->stopMiddle <= kMaxGapBits * bit_ && !unsureBetween(it->stopMiddle, edge.time) &&
                    node.predecessorCount < node.predecessors.size()) {
                    node.predecessors[node.predecessorCount++] =
                        framer.firstId + static_cast<std::int64_t>(framer.nodes.rend() - it) - 1;
                }
            }
            framer.nodes.push_back(node);
        }
    }

    // The detector at a moment between two boundaries; 0 where it is no
    // longer kept.
    double detectorAt(double time) const
    {
        const auto before = static_cast<std::int64_t>(std::floor(time));
        const auto size = static_cast<std::int64_t>(history_.size());
        if (before < 0 || before < historyEnd_ - size + 1 || before + 1 >= historyEnd_) {
            return 0;
        }
        const double a = history_[static_cast<std::size_t>(before % size)];
        const double b = history_[static_cast<std::size_t>((before + 1) % size)];
        return a + (time - static_cast<double>(before)) * (b - a);
    }

    bool unsureBetween(double from, double to) const
    {
        auto it = std::upper_bound(edges_.begin(), edges_.end(), from,
                                   [](double time, const Edge &edge) { return time < edge.time; });
        for (; it != edges_.end() && it->time < to; ++it) {
            if (it->kind == Edge::Kind::Unsure) {
                return true;
            }
        }
        return false;
    }

    Node *nodeOf(Framer &framer, std::int64_t id)
    {
        if (id < framer.firstId || id >= framer.firstId + static_cast<std::int64_t>(framer.nodes.size())) {
            return nullptr;
        }
        return &framer.nodes[static_cast<std::size_t>(id - framer.firstId)];
    }

    void readUpTo(Framer &framer, double horizon, std::vector<Packet> &found)
    {
        while (Node *node = nodeOf(framer, framer.pendingId)) {
            if (node->time + 9.5 * bit_ > horizon || !readByte(framer, *node, horizon)) {
                return;
            }
            if (node->read == Node::Read::Byte && node->byte == '\r') {
                lookBack(framer, framer.pendingId, found);
            }
            ++framer.pendingId;
        }
    }

    // Reads the byte whose start bit begins at the node; false while the
    // edges up to its stop bit's middle are not all known.
    bool readByte(const Framer &framer, Node &node, double horizon) const
    {
        auto it = std::upper_bound(edges_.begin(), edges_.end(), node.time,
                                   [](double time, const Edge &edge) { return time < edge.time; });
        bool atActive = true;
        int lastBit = 0;
        // The grid's start: the mean of where the edges read so far put it,
        // so that each edge is set against all of them, not against one.
        double gridSum = node.time;
        int gridCount = 1;
        unsigned resting = 0; // bit k set where the line rests
        bool firm = node.firm;
        node.read = Node::Read::None;
        for (; it != edges_.end(); ++it) {
            const double position = (it->time - gridSum / gridCount) / bit_;
            if (position > 9.5) {
                break;
            }
            firm = firm && it->kind == Edge::Kind::Firm;
            if (it->kind == Edge::Kind::Faint) {
                continue;
            }
            const auto bit = static_cast<int>(std::lround(position));
            const bool toActive = it->sign == framer.active;
            if (!it->isEdge() || std::abs(position - bit) > kGridSlack || bit <= lastBit || toActive == atActive) {
                return true;
            }
            if (!atActive) {
                resting |= ((1u << bit) - 1) & ~((1u << lastBit) - 1);
            }
            atActive = toActive;
            lastBit = bit;
            gridSum += it->time - bit * bit_;
            ++gridCount;
        }
        const double stopMiddle = gridSum / gridCount + 9.5 * bit_;
        if (stopMiddle > horizon) {
            node.read = Node::Read::Pending;
            return false;
        }
        if (atActive) {
            return true; // no stop bit
        }
        resting |= ~((1u << lastBit) - 1) & 0x3ffu;
        // Beyond doubt also means that the detector, read at each boundary
        // of the grid, is well clear of the middle: an edge where the line
        // changes, none where it holds.
        for (int bit = 0; firm && bit <= 9; ++bit) {
            const bool changes = bit == 0 || (((resting >> bit) ^ (resting >> (bit - 1))) & 1u);
            const double value = detectorAt(gridSum / gridCount + bit * bit_);
            firm = changes ? std::abs(value) >= firmAt_ : std::abs(value) < faintAt_;
        }
        node.read = Node::Read::Byte;
        node.firm = firm;
        node.byte = static_cast<std::uint8_t>(resting >> 1);
        node.stopMiddle = stopMiddle;
        return true;
    }

    // From a CR, back along the links: every chain of 9 or 10 bytes that
    // makes a packet. Readings that disagree are all dropped.
    void lookBack(Framer &framer, std::int64_t crId, std::vector<Packet> &found)
    {
        std::array<std::uint8_t, 10> chain{};
        std::array<bool, 10> firm{};
        std::array<std::optional<Packet>, 2> readings; // 9 and 10 bytes
        std::array<bool, 2> torn{};
        int visits = 0;
        auto walk = [&](auto &self, std::int64_t id, std::size_t depth) -> void {
            const Node *node = nodeOf(framer, id);
            if (!node || depth > 9 || ++visits > 64) {
                return;
            }
            // The chain fills from its end: this byte is the first of the
            // depth + 1 read so far.
            const std::size_t first = 9 - depth;
            chain[first] = node->byte;
            firm[first] = node->firm;
            if (depth >= 8) {
                std::optional<Packet> packet = parsePacket(std::span<const std::uint8_t>(chain).subspan(first));
                if (packet && firm[first]) {
                    const std::size_t longer = depth - 8; // 0: 9 bytes, 1: 10
                    std::optional<Packet> &kept = readings[longer];
                    torn[longer] = torn[longer] || (kept && !(*kept == *packet));
                    kept = packet;
                }
                if (depth == 9) {
                    return;
                }
            }
            for (std::uint8_t i = 0; i < node->predecessorCount; ++i) {
                self(self, node->predecessors[i], depth + 1);
            }
        };
        walk(walk, crId, 0);
        if (visits > 64 || (readings[0] && readings[1])) {
            return;
        }
        const Node *cr = nodeOf(framer, crId);
        for (std::size_t i = 0; i < readings.size(); ++i) {
            if (readings[i] && !torn[i]) {
                readings[i]->endSample = std::llround(cr->stopMiddle + 0.5 * bit_);
                found.push_back(*readings[i]);
            }
        }
    }

    void prune(double horizon)
    {
        while (!edges_.empty() && edges_.front().time < horizon - 40.0 * bit_) {
            edges_.pop_front();
        }
        for (Framer &framer : framers_) {
            while (!framer.nodes.empty() && framer.firstId < framer.pendingId &&
                   framer.nodes.front().time < horizon - 250.0 * bit_) {
                framer.nodes.pop_front();
                ++framer.firstId;
            }
        }
    }

    double bitNominal_;
    double bit_;                        // learned from the edges
    double window_;                     // in samples
    int reach_;                         // window_ rounded up
    std::vector<std::uint64_t> prefix_; // running sums of the scaled samples
    std::vector<double> history_;       // the detector over the last bits
    std::int64_t historyEnd_ = 0;
    double firmAt_ = 0;
    double faintAt_ = 0;
    double heightDecay_;
    double noiseToDetector_;
    double filterAlpha_ = 0;
    double filterIn_[2] = {};
    double filterOut_[2] = {};

    double height_ = 0;            // of the recent edges
    double lastPeakTime_ = -1e300; // of the last edge
    double lastSure_ = -1;

    // The peak being measured.
    bool open_ = false;
    int openSign_ = 0;
    int closedSign_ = 0;
    double openedAt_ = 0;
    double peak_ = 0;
    std::vector<double> values_;

    std::deque<Edge> edges_;
    std::array<Framer, 2> framers_;
};

bool agrees(const Packet &first, const Packet &second, double sampleRate)
{
    if (first.status != second.status) {
        return false;
    }
    if (first.timeMs == second.timeMs) {
        return true;
    }
    const double elapsedMs = static_cast<double>(second.endSample - first.endSample) * 1000.0 / sampleRate;
    return second.status == Status::Running && std::abs(second.timeMs - first.timeMs - elapsedMs) <= 100.0;
}

} // namespace

struct Decoder::State
{
    explicit State(double rate)
        : readers{EdgeReader(rate, 1.0, 0.0), EdgeReader(rate, 0.15, kPreFilterHz)}, noiseStep(1.003)
    {
        found.reserve(8);
    }

    void offer(const Packet &packet, double rate, std::vector<Packet> &out)
    {
        const double bit = rate / kBaud;
        validAt = sampleIndex;
        // Both readers, and either polarity, may read the same packet.
        if (lastOffered && std::abs(static_cast<double>(packet.endSample - lastOffered->endSample)) < 5.0 * bit) {
            return;
        }
        lastOffered = packet;
        if (lock != 0 && static_cast<double>(sampleIndex - lockSeenAt) > kLockSeconds * rate) {
            lock = 0;
        }
        if (held && static_cast<double>(packet.endSample - held->endSample) > kLockSeconds * rate) {
            held.reset();
        }
        if (lock == packet.generation) {
            lockSeenAt = sampleIndex;
            out.push_back(packet);
            return;
        }
        if (lock != 0) {
            return;
        }
        if (packet.generation == 4) {
            // No 9-byte packet ever grows a byte.
            lock = 4;
        } else if (held && agrees(*held, packet, rate)) {
            lock = 3;
        } else {
            held = packet;
            return;
        }
        held.reset();
        lockSeenAt = sampleIndex;
        out.push_back(packet);
    }

    std::array<EdgeReader, 2> readers;
    std::vector<Packet> found;
    std::int64_t sampleIndex = 0;

    // The noise: the median size of the samples' second difference,
    // tracked in steps of a fixed ratio. An edge moves it for a sample or
    // two only, so it follows the noise alone, signal or not.
    double noiseMedian = 1e-3;
    double noiseStep;
    double previous[2] = {};

    std::optional<Packet> lastOffered;
    std::optional<Packet> held; // a 9-byte reading waiting for one that agrees
    int lock = 0;
    std::int64_t lockSeenAt = 0;
    std::int64_t validAt = -1;
};

Decoder::Decoder(double sampleRate)
    // Written so that a rate that is not a number lands on the least.
    : sampleRate_(sampleRate >= kMinRate ? std::min(sampleRate, kMaxRate) : kMinRate),
      state_(std::make_unique<State>(sampleRate_))
{
}

Decoder::~Decoder() = default;
Decoder::Decoder(Decoder &&) noexcept = default;
Decoder &Decoder::operator=(Decoder &&) noexcept = default;

void Decoder::feed(std::span<const float> samples, std::vector<Packet> &out)
{
    State &state = *state_;
    for (float sample : samples) {
        const double held = std::isnan(sample) ? 0.0 : std::clamp(static_cast<double>(sample), -1.0, 1.0);
        const double bend = std::abs(held - 2 * state.previous[0] + state.previous[1]);
        state.previous[1] = state.previous[0];
        state.previous[0] = held;
        state.noiseMedian =
            std::max(state.noiseMedian * (bend > state.noiseMedian ? state.noiseStep : 1.0 / state.noiseStep), 1e-7);
        // For white noise the second difference's median size is 1.65
        // times the samples' deviation.
        const double noise = state.noiseMedian / 1.65;
        for (EdgeReader &reader : state.readers) {
            reader.step(held, noise, state.sampleIndex, state.found);
        }
        ++state.sampleIndex;
        if (!state.found.empty()) {
            std::sort(state.found.begin(), state.found.end(),
                      [](const Packet &a, const Packet &b) { return a.endSample < b.endSample; });
            for (const Packet &packet : state.found) {
                state.offer(packet, sampleRate_, out);
            }
            state.found.clear();
        }
    }
}

bool Decoder::signalPresent() const
{
    return state_->validAt >= 0 &&
           static_cast<double>(state_->sampleIndex - state_->validAt) <= kPresenceSeconds * sampleRate_;
}

int Decoder::lockedGeneration() const
{
    const State &state = *state_;
    return state.lock != 0 && static_cast<double>(state.sampleIndex - state.lockSeenAt) <= kLockSeconds * sampleRate_
               ? state.lock
               : 0;
}

} // namespace stackmat

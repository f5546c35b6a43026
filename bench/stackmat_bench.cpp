// SPDX-License-Identifier: GPL-3.0-or-later
// The Stackmat decoder measured beside the decoder as it was at commit
// ef71b10 (built from git into the build folder as stackmat_old), on
// signals from our synthesiser:
//
// - cost: the CPU time one second of sound costs, fed in 10 ms pieces as a
//   sound input hands them over, and the delay from a packet's last bit to
//   the moment the decoder hands the packet out, fed one sample at a time.
//   A Gen 4 timer, ten packets a second, steady levels filtered out at
//   20 Hz, a little noise.
// - rows: one fault of the line at a time (noise at 8 and 48 kHz, listening
//   from the middle of a stream with 2 ms between packets, small steps,
//   hum, strong coupling, bytes lost, samples dropped, heavy noise), and for
//   each decoder the share of packets read and the packets read wrong.
// - long: 100,000 packets in segments of 500, each segment with faults
//   drawn at random, every one of them at once.
//
// The signal-to-noise ratio per sample is amplitude^2 / noise^2, the
// amplitude being the step between the line's two levels and the noise
// white with that deviation. A packet read wrong is one whose status, time
// or length differ from the packet sent at that moment, or one read where
// none was sent.
//
// Prints KXBENCH lines for bench/stackmat.py. `stackmat_bench cost`,
// `rows [id]` or `long [segment [seed]]` runs one part (one segment of the
// long run, -1 for all, printing each packet read wrong; another draw of
// the faults with another seed).
#include "stopwatch/stackmat/stackmat_decoder.h"
#include "stopwatch/stackmat/stackmat_signal.h"

#ifdef KX_OLD_DECODER
#include "bench/old/stackmat_decoder.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using stackmat::Status;

namespace {

bool verbose = false; // print each packet read wrong

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double noiseFor(double amplitude, double snrDb)
{
    return amplitude / std::pow(10.0, snrDb / 20.0);
}

// What a timer shows over solves: the clock running, its packets' times
// growing with the time between them, then the stopped time for a while,
// then reset and the hands on the pads.
class TimerModel
{
public:
    explicit TimerModel(std::uint32_t seed) : random_(seed) {}

    std::pair<Status, int> next(double interval)
    {
        if (left_ == 0) {
            phase_ = (phase_ + 1) % 4;
            left_ = std::uniform_int_distribution<int>(5, 60)(random_);
            if (phase_ == 0) {
                timeMs_ = std::uniform_int_distribution<int>(0, 540000)(random_);
            }
        }
        --left_;
        switch (phase_) {
        case 0:
            timeMs_ = std::min(timeMs_ + static_cast<int>(std::lround(interval * 1000)), 599999);
            return {Status::Running, timeMs_};
        case 1:
            return {Status::Stopped, timeMs_};
        case 2:
            return {Status::Idle, 0};
        default:
            static constexpr Status kHands[] = {Status::Left, Status::Right, Status::Both, Status::Ready};
            return {kHands[left_ % 4], 0};
        }
    }

private:
    std::mt19937 random_;
    int phase_ = 3;
    int left_ = 0;
    int timeMs_ = 0;
};

struct Sent
{
    Status status;
    int timeMs; // as the packet's length can show it
    int generation;
    std::int64_t end;
};

struct Impairment
{
    std::string id;
    std::string label;
    stackmat::SignalShape shape;
    int generation = 4;
    int packets = 1000;
    double interval = 0.1;  // from one packet's start to the next
    double rest = 0.01;     // the least rest between packets
    double byteLoss = 0;    // share of packets that lose a byte
    double dropOut = 0;     // share of packets with 1 to 20 ms of samples cut inside them
    bool midStream = false; // listening starts inside the first packet
};

struct Stream
{
    std::vector<float> samples;
    std::vector<Sent> sent;
};

Stream makeStream(const Impairment &impairment, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    stackmat::SignalShape shape = impairment.shape;
    shape.seed = seed * 7919u + 1u;
    stackmat::SignalWriter writer(shape);
    TimerModel timer(seed);
    Stream stream;
    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> ends;
    writer.writeIdle(0.05, stream.samples);
    for (int i = 0; i < impairment.packets; ++i) {
        const auto [status, timeMs] = timer.next(impairment.interval);
        std::vector<std::uint8_t> bytes = stackmat::packetBytes(status, timeMs, impairment.generation);
        if (unit(random) < impairment.byteLoss) {
            bytes =
                stackmat::withoutByte(bytes, std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random));
        }
        const std::int64_t start = writer.position();
        const std::int64_t end = writer.writeBytes(bytes, stream.samples);
        starts.push_back(start);
        ends.push_back(end);
        stream.sent.push_back(
            {status, impairment.generation >= 4 ? timeMs : timeMs / 10 * 10, impairment.generation, end});
        const double used = static_cast<double>(end - start) / shape.sampleRate;
        writer.writeIdle(std::max(impairment.interval - used, impairment.rest), stream.samples);
    }
    writer.writeIdle(0.05, stream.samples);
    // Cuts from the last one back, so that each lands where it was drawn.
    for (std::size_t i = starts.size(); i-- > 0;) {
        if (impairment.dropOut > 0 && unit(random) < impairment.dropOut) {
            const double at = static_cast<double>(starts[i]) + unit(random) * static_cast<double>(ends[i] - starts[i]);
            const double length = (0.001 + 0.019 * unit(random)) * shape.sampleRate;
            stackmat::cutSamples(stream.samples, static_cast<std::size_t>(at), static_cast<std::size_t>(length), &ends);
        }
    }
    if (impairment.midStream && !starts.empty()) {
        const auto from = static_cast<std::size_t>((starts[0] + ends[0]) / 2);
        stackmat::cutSamples(stream.samples, 0, from, &ends);
        ends.erase(ends.begin());
        stream.sent.erase(stream.sent.begin());
    }
    for (std::size_t i = 0; i < stream.sent.size(); ++i) {
        stream.sent[i].end = ends[i];
    }
    return stream;
}

struct Tally
{
    std::size_t sent = 0;
    std::size_t read = 0;
    std::size_t wrong = 0;

    Tally &operator+=(const Tally &other)
    {
        sent += other.sent;
        read += other.read;
        wrong += other.wrong;
        return *this;
    }
};

// Decodes the stream with a decoder of either kind (their packets have the
// same fields) and sets each packet read against the one sent there.
template <class Packet, class Decoder> Tally tallyWith(const Stream &stream, double rate, const char *who)
{
    Decoder decoder(rate);
    std::vector<Packet> packets;
    const auto piece = static_cast<std::size_t>(rate / 100);
    const std::span<const float> samples(stream.samples);
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        decoder.feed(samples.subspan(at, std::min(piece, samples.size() - at)), packets);
    }
    Tally tally;
    tally.sent = stream.sent.size();
    std::vector<bool> matched(stream.sent.size(), false);
    const double bit = rate / 1200.0;
    for (const Packet &packet : packets) {
        const auto after = std::lower_bound(stream.sent.begin(), stream.sent.end(), packet.endSample,
                                            [](const Sent &sent, std::int64_t end) { return sent.end < end; });
        auto nearest = after;
        if (after == stream.sent.end() || (after != stream.sent.begin() &&
                                           packet.endSample - std::prev(after)->end < after->end - packet.endSample)) {
            nearest = std::prev(after);
        }
        if (nearest == stream.sent.end() || std::abs(static_cast<double>(packet.endSample - nearest->end)) > 20 * bit ||
            static_cast<char>(packet.status) != static_cast<char>(nearest->status) ||
            packet.timeMs != nearest->timeMs || packet.generation != nearest->generation) {
            ++tally.wrong;
            if (verbose && nearest != stream.sent.end()) {
                std::printf("%s read '%c' %d gen %d at %lld; sent '%c' %d gen %d ending at %lld\n", who,
                            static_cast<char>(packet.status), packet.timeMs, packet.generation,
                            static_cast<long long>(packet.endSample), static_cast<char>(nearest->status),
                            nearest->timeMs, nearest->generation, static_cast<long long>(nearest->end));
            }
            continue;
        }
        const auto index = static_cast<std::size_t>(nearest - stream.sent.begin());
        if (!matched[index]) {
            matched[index] = true;
            ++tally.read;
        }
    }
    return tally;
}

struct Comparison
{
    Tally now;
    Tally old;
    bool hasOld = false;
};

Comparison compare(const Stream &stream, double rate)
{
    Comparison comparison;
    comparison.now = tallyWith<stackmat::Packet, stackmat::Decoder>(stream, rate, "new");
#ifdef KX_OLD_DECODER
    comparison.old = tallyWith<stackmat_old::Packet, stackmat_old::Decoder>(stream, rate, "ef71b10");
    comparison.hasOld = true;
#endif
    return comparison;
}

void printTallies(const Comparison &comparison)
{
    std::printf(" sent=%zu new_read=%zu new_wrong=%zu", comparison.now.sent, comparison.now.read, comparison.now.wrong);
    if (comparison.hasOld) {
        std::printf(" old_read=%zu old_wrong=%zu", comparison.old.read, comparison.old.wrong);
    }
}

std::vector<Impairment> impairments()
{
    std::vector<Impairment> rows;
    auto add = [&rows](std::string id, std::string label, double rate, auto change) {
        Impairment row;
        row.id = std::move(id);
        row.label = std::move(label);
        row.shape.sampleRate = rate;
        row.shape.highPassHz = 20;
        change(row);
        rows.push_back(row);
    };
    const double a = 0.5;
    add("clean48", "48 kHz, no noise", 48000, [](Impairment &) {});
    for (double snr : {4.0, 6.0, 8.0, 10.0, 12.0}) {
        add("snr48_" + std::to_string(static_cast<int>(snr)), std::to_string(static_cast<int>(snr)) + " dB, 48 kHz",
            48000, [&](Impairment &row) { row.shape.noise = noiseFor(a, snr); });
    }
    for (double snr : {10.0, 13.0, 16.0, 20.0}) {
        add("snr8_" + std::to_string(static_cast<int>(snr)), std::to_string(static_cast<int>(snr)) + " dB, 8 kHz", 8000,
            [&](Impairment &row) { row.shape.noise = noiseFor(a, snr); });
    }
    add("gen3_snr10", "Gen 3, 10 dB, 48 kHz", 48000, [&](Impairment &row) {
        row.generation = 3;
        row.shape.noise = noiseFor(a, 10);
    });
    add("midstream", "from the middle of a stream, 2 ms between packets, 20 dB, 44.1 kHz", 44100, [&](Impairment &row) {
        row.midStream = true;
        row.interval = 0;
        row.rest = 0.002;
        row.shape.noise = noiseFor(a, 20);
    });
    add("step0001", "step of 0.001 of full scale, 20 dB, 48 kHz", 48000, [&](Impairment &row) {
        row.shape.amplitude = 0.001;
        row.shape.noise = noiseFor(0.001, 20);
    });
    add("hum2x", "50 Hz hum with harmonics at 2x the step, 30 dB, 48 kHz", 48000, [&](Impairment &row) {
        row.shape.amplitude = 0.2;
        row.shape.humAmplitude = 0.4;
        row.shape.noise = noiseFor(0.2, 30);
    });
    add("hum2x_60", "60 Hz hum with harmonics at 2x the step, 20 dB, 44.1 kHz", 44100, [&](Impairment &row) {
        row.shape.amplitude = 0.2;
        row.shape.humAmplitude = 0.4;
        row.shape.humHz = 60;
        row.shape.noise = noiseFor(0.2, 20);
    });
    add("twopole300", "two-pole coupling at 300 Hz, 30 dB, 48 kHz", 48000, [&](Impairment &row) {
        row.shape.highPassHz = 300;
        row.shape.highPassPoles = 2;
        row.shape.noise = noiseFor(a, 30);
    });
    add("offset", "coupled for DC, resting at +0.3, 20 dB, 48 kHz", 48000, [&](Impairment &row) {
        row.shape.highPassHz = 0;
        row.shape.amplitude = 0.2;
        row.shape.offset = 0.3;
        row.shape.noise = noiseFor(0.2, 20);
    });
    add("clock4", "timer's clock 4 % slow, 15 dB, 48 kHz", 48000, [&](Impairment &row) {
        row.shape.baud = 1200 * 0.96;
        row.shape.noise = noiseFor(a, 15);
    });
    add("clock4fast", "timer's clock 4 % fast, 15 dB, 8 kHz", 8000, [&](Impairment &row) {
        row.shape.baud = 1200 * 1.04;
        row.shape.noise = noiseFor(a, 15);
    });
    add("byteloss4", "a byte lost in 30 % of the packets, Gen 4, 20 dB, 44.1 kHz", 44100, [&](Impairment &row) {
        row.byteLoss = 0.3;
        row.shape.noise = noiseFor(a, 20);
    });
    add("byteloss3", "a byte lost in 30 % of the packets, Gen 3, 20 dB, 44.1 kHz", 44100, [&](Impairment &row) {
        row.generation = 3;
        row.byteLoss = 0.3;
        row.shape.noise = noiseFor(a, 20);
    });
    add("dropout", "1 to 20 ms of samples cut inside 30 % of the packets, 20 dB, 44.1 kHz", 44100,
        [&](Impairment &row) {
            row.dropOut = 0.3;
            row.shape.noise = noiseFor(a, 20);
        });
    add("noise0", "heavy noise, 0 dB, 48 kHz", 48000, [&](Impairment &row) { row.shape.noise = noiseFor(a, 0); });
    add("noise3_8k", "heavy noise, 3 dB, 8 kHz", 8000, [&](Impairment &row) { row.shape.noise = noiseFor(a, 3); });
    return rows;
}

// A segment of the long run: every fault drawn at random.
Impairment randomImpairment(std::mt19937 &random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    static constexpr double kRates[] = {8000, 11025, 16000, 22050, 44100, 48000};
    Impairment row;
    row.packets = 500;
    row.generation = unit(random) < 0.5 ? 3 : 4;
    stackmat::SignalShape &shape = row.shape;
    shape.sampleRate = kRates[std::uniform_int_distribution<int>(0, 5)(random)];
    shape.inverted = unit(random) < 0.5;
    shape.amplitude = std::pow(10.0, -3.0 + 3.0 * unit(random)) * 0.9;
    const double coupling = unit(random);
    shape.highPassHz = coupling < 0.2 ? 0.0 : coupling < 0.6 ? 20.0 : coupling < 0.85 ? 100.0 : 300.0;
    shape.highPassPoles = unit(random) < 0.3 ? 2 : 1;
    shape.noise = noiseFor(shape.amplitude, 30.0 * unit(random));
    shape.baud = 1200.0 * (0.96 + 0.08 * unit(random));
    if (unit(random) < 0.2) {
        shape.humAmplitude = 2.0 * shape.amplitude * unit(random);
        shape.humHz = unit(random) < 0.5 ? 50 : 60;
    }
    if (shape.highPassHz == 0) {
        shape.offset = (unit(random) - 0.5) * 0.2;
    }
    row.byteLoss = unit(random) < 0.3 ? 0.2 : 0.0;
    row.dropOut = unit(random) < 0.3 ? 0.2 : 0.0;
    if (unit(random) < 0.2) {
        row.interval = 0;
        row.rest = 0.002;
    }
    return row;
}

bool runCost()
{
    constexpr int kPackets = 100; // ten seconds of sound
    constexpr int kRuns = 7;
    bool ok = true;
    for (double rate : {44100.0, 48000.0, 192000.0}) {
        stackmat::SignalShape shape;
        shape.sampleRate = rate;
        shape.highPassHz = 20;
        shape.noise = 0.02;
        std::vector<std::vector<std::uint8_t>> packets;
        for (int i = 0; i < kPackets; ++i) {
            packets.push_back(stackmat::packetBytes(Status::Running, 1000 + 101 * i, 4));
        }
        std::vector<std::int64_t> ends;
        const std::vector<float> samples = stackmat::signalOf(shape, packets, 0.1, &ends);
        const double seconds = static_cast<double>(samples.size()) / rate;
        const auto piece = static_cast<std::size_t>(rate / 100);

        // CPU per second of sound, median of the runs.
        std::vector<double> costs;
        std::vector<double> oldCosts;
        std::size_t decoded = 0;
        for (int run = 0; run < kRuns; ++run) {
            {
                stackmat::Decoder decoder(rate);
                std::vector<stackmat::Packet> out;
                const double start = threadCpuSeconds();
                for (std::size_t at = 0; at < samples.size(); at += piece) {
                    decoder.feed(std::span(samples).subspan(at, std::min(piece, samples.size() - at)), out);
                }
                costs.push_back((threadCpuSeconds() - start) / seconds);
                decoded = out.size();
            }
#ifdef KX_OLD_DECODER
            {
                stackmat_old::Decoder decoder(rate);
                std::vector<stackmat_old::Packet> out;
                const double start = threadCpuSeconds();
                for (std::size_t at = 0; at < samples.size(); at += piece) {
                    decoder.feed(std::span(samples).subspan(at, std::min(piece, samples.size() - at)), out);
                }
                oldCosts.push_back((threadCpuSeconds() - start) / seconds);
            }
#endif
        }

        // The delay of each packet, in samples: from the end of its last
        // bit to the end of the sample whose feeding handed it out.
        stackmat::Decoder decoder(rate);
        std::vector<stackmat::Packet> out;
        std::vector<double> delays;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::size_t before = out.size();
            decoder.feed(std::span(samples).subspan(i, 1), out);
            if (out.size() > before) {
                delays.push_back(static_cast<double>(static_cast<std::int64_t>(i) + 1 - out.back().endSample));
            }
        }
        if (decoded != packets.size() || delays.size() != packets.size()) {
            ok = false;
        }
        const double worst = delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end());
        const double typical = delays.empty() ? 0.0 : median(delays);
        std::printf("KXBENCH stackmat rate=%.0f seconds=%.2f cpu_us_per_s=%.1f cpu_us_per_s_runs=", rate, seconds,
                    median(costs) * 1e6);
        for (std::size_t i = 0; i < costs.size(); ++i) {
            std::printf("%s%.1f", i ? "," : "", costs[i] * 1e6);
        }
        if (!oldCosts.empty()) {
            std::printf(" old_cpu_us_per_s=%.1f", median(oldCosts) * 1e6);
        }
        std::printf(" delay_samples_median=%.0f delay_samples_max=%.0f delay_ms_median=%.3f delay_ms_max=%.3f "
                    "packets=%zu sent=%zu\n",
                    typical, worst, typical * 1000 / rate, worst * 1000 / rate, decoded, packets.size());
        std::fflush(stdout);
    }
    return ok;
}

bool runRows(const char *only)
{
    bool ok = true;
    std::uint32_t seed = 1;
    for (const Impairment &row : impairments()) {
        ++seed;
        if (only && row.id != only) {
            continue;
        }
        const Stream stream = makeStream(row, seed);
        const Comparison comparison = compare(stream, row.shape.sampleRate);
        ok = ok && comparison.now.wrong == 0;
        std::printf("KXBENCH stackmat_row id=%s", row.id.c_str());
        printTallies(comparison);
        std::printf(" label=%s\n", row.label.c_str());
        std::fflush(stdout);
    }
    return ok;
}

bool runLong(int only, std::uint32_t seed)
{
    constexpr int kSegments = 200; // of 500 packets: 100,000
    std::mt19937 random(seed);
    Comparison total;
    const double start = threadCpuSeconds();
    for (int segment = 0; segment < kSegments; ++segment) {
        const Impairment row = randomImpairment(random);
        if (only >= 0 && segment != only) {
            continue;
        }
        const Stream stream = makeStream(row, seed - 20261218u + static_cast<std::uint32_t>(1000 + segment));
        const Comparison comparison = compare(stream, row.shape.sampleRate);
        total.now += comparison.now;
        total.old += comparison.old;
        total.hasOld = comparison.hasOld;
        if (comparison.now.wrong > 0) {
            std::printf("wrong in segment %d: rate %g gen %d amplitude %g noise %g high-pass %g/%d hum %g baud %g "
                        "byte loss %g drop-out %g interval %g\n",
                        segment, row.shape.sampleRate, row.generation, row.shape.amplitude, row.shape.noise,
                        row.shape.highPassHz, row.shape.highPassPoles, row.shape.humAmplitude, row.shape.baud,
                        row.byteLoss, row.dropOut, row.interval);
        }
    }
    std::printf("KXBENCH stackmat_long segments=%d", kSegments);
    printTallies(total);
    std::printf(" cpu_s=%.1f\n", threadCpuSeconds() - start);
    return total.now.wrong == 0;
}

} // namespace

int main(int argc, char **argv)
{
    const char *part = argc > 1 ? argv[1] : "all";
    const char *only = argc > 2 ? argv[2] : nullptr;
    bool ok = true;
    if (!std::strcmp(part, "all") || !std::strcmp(part, "cost")) {
        ok = runCost() && ok;
    }
    if (!std::strcmp(part, "all") || !std::strcmp(part, "rows")) {
        ok = runRows(only) && ok;
    }
    if (!std::strcmp(part, "all") || !std::strcmp(part, "long")) {
        verbose = only != nullptr;
        const int segment = only ? std::atoi(only) : -1;
        ok = runLong(segment, argc > 3 ? static_cast<std::uint32_t>(std::atol(argv[3])) : 20261218u) && ok;
    }
    return ok ? 0 : 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The Stackmat decoder's cost: the CPU time one second of sound costs it,
// fed in 10 ms pieces as a sound input hands them over, and the delay from
// a packet's last bit to the moment the decoder hands the packet out, fed
// one sample at a time. The signal is what a sound card makes of a timer:
// Gen 4 packets ten a second, steady levels filtered out at 20 Hz, a little
// noise. Prints one line per rate for bench/stackmat.py.
#include "stopwatch/stackmat/stackmat_decoder.h"
#include "stopwatch/stackmat/stackmat_signal.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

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

} // namespace

int main()
{
    constexpr int kPackets = 100; // ten seconds of sound
    constexpr int kRuns = 7;
    int failures = 0;
    for (double rate : {44100.0, 48000.0, 192000.0}) {
        stackmat::SignalShape shape;
        shape.sampleRate = rate;
        shape.highPassHz = 20;
        shape.noise = 0.02;
        std::vector<std::vector<std::uint8_t>> packets;
        for (int i = 0; i < kPackets; ++i) {
            packets.push_back(stackmat::packetBytes(stackmat::Status::Running, 1000 + 101 * i, 4));
        }
        std::vector<std::int64_t> ends;
        const std::vector<float> samples = stackmat::signalOf(shape, packets, 0.1, &ends);
        const double seconds = static_cast<double>(samples.size()) / rate;

        // CPU per second of sound, median of the runs.
        const std::size_t piece = static_cast<std::size_t>(rate / 100);
        std::vector<double> costs;
        std::size_t decoded = 0;
        for (int run = 0; run < kRuns; ++run) {
            stackmat::Decoder decoder(rate);
            std::vector<stackmat::Packet> out;
            out.reserve(kPackets);
            const double start = threadCpuSeconds();
            for (std::size_t at = 0; at < samples.size(); at += piece) {
                decoder.feed(std::span(samples).subspan(at, std::min(piece, samples.size() - at)), out);
            }
            costs.push_back((threadCpuSeconds() - start) / seconds);
            decoded = out.size();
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
            ++failures;
        }
        const double worst = *std::max_element(delays.begin(), delays.end());
        std::printf("KXBENCH stackmat rate=%.0f seconds=%.2f cpu_us_per_s=%.1f cpu_us_per_s_runs=", rate, seconds,
                    median(costs) * 1e6);
        for (std::size_t i = 0; i < costs.size(); ++i) {
            std::printf("%s%.1f", i ? "," : "", costs[i] * 1e6);
        }
        std::printf(" delay_samples_median=%.0f delay_samples_max=%.0f delay_ms_median=%.3f delay_ms_max=%.3f "
                    "packets=%zu sent=%zu\n",
                    median(delays), worst, median(delays) * 1000 / rate, worst * 1000 / rate, decoded, packets.size());
    }
    return failures == 0 ? 0 : 1;
}

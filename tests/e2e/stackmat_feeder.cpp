// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a Stackmat-style timer into a virtual microphone: the end-to-end run
// writes what the timer sends on standard input, this program turns it into
// the signal (the synthesiser of the decoder's library) and writes it, as
// 16-bit mono samples, into the FIFO of a sound server's pipe source, paced
// by the wall clock as a sound card would deliver it. While nothing is asked
// the line rests, as a timer switched off leaves it.
//
//   stackmat_feeder FIFO RATE GENERATION normal|inverted
//   stdin:  P <status> <ms>   a packet (status: I A S L R C, or _ for running);
//                             one goes out every 100 ms
//           B <status> <ms>   the same with a wrong checksum
//           X <status> <ms> <from> <count>
//                             the packet, with <count> of its samples lost
//                             from sample <from> of it on, as a capture that
//                             drops a buffer loses them
//           R <seconds>       the line at rest: no signal
//           M <word>          prints the word once all before it is written
#include "stopwatch/stackmat/stackmat_signal.h"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Step
{
    char kind = 'R';
    char status = 'I';
    int timeMs = 0;
    double seconds = 0;
    std::string word;
    long lostFrom = 0;
    long lostCount = 0;
};

std::mutex queueLock;
std::deque<Step> queue;
bool inputEnded = false;

void readCommands()
{
    std::string kind;
    while (std::cin >> kind) {
        Step step;
        step.kind = kind.at(0);
        if (step.kind == 'P' || step.kind == 'B' || step.kind == 'X') {
            std::string status;
            std::cin >> status >> step.timeMs;
            step.status = status == "_" ? ' ' : status.at(0);
            if (step.kind == 'X') {
                std::cin >> step.lostFrom >> step.lostCount;
            }
        } else if (step.kind == 'R') {
            std::cin >> step.seconds;
        } else if (step.kind == 'M') {
            std::cin >> step.word;
        }
        const std::lock_guard<std::mutex> hold(queueLock);
        queue.push_back(step);
    }
    const std::lock_guard<std::mutex> hold(queueLock);
    inputEnded = true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FIFO RATE GENERATION normal|inverted\n", argv[0]);
        return 2;
    }
    stackmat::SignalShape shape;
    shape.sampleRate = std::atof(argv[2]);
    shape.inverted = std::strcmp(argv[4], "inverted") == 0;
    shape.amplitude = 0.6;
    const int generation = std::atoi(argv[3]);
    std::FILE *fifo = std::fopen(argv[1], "wb");
    if (!fifo) {
        std::perror(argv[1]);
        return 1;
    }
    // A FIFO holds 64 KiB, 0.7 s of sound, that the source may let fill up
    // when its clock runs behind ours: a smaller one (0.17 s at 48 kHz)
    // keeps the delay near what the sound server and the program add.
    fcntl(fileno(fifo), F_SETPIPE_SZ, 16384);
    stackmat::SignalWriter writer(shape);
    std::thread reader(readCommands);
    reader.detach();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // A little ahead of the wall clock, never far: what waits in the FIFO
    // is delay the program would hear, and what is late is a gap in the
    // sound, as a busy machine may leave this program late.
    const double lead = 0.15;
    std::vector<float> samples;
    for (;;) {
        Step step;
        bool have = false;
        {
            const std::lock_guard<std::mutex> hold(queueLock);
            if (!queue.empty()) {
                step = queue.front();
                queue.pop_front();
                have = true;
            } else if (inputEnded) {
                break;
            }
        }
        samples.clear();
        if (!have) {
            writer.writeIdle(0.02, samples);
        } else if (step.kind == 'P' || step.kind == 'B' || step.kind == 'X') {
            const std::int64_t before = writer.position();
            const auto bytes =
                stackmat::packetBytes(static_cast<stackmat::Status>(step.status), step.timeMs, generation,
                                      step.kind == 'B' ? std::optional<std::uint8_t>('0') : std::nullopt);
            writer.writeBytes(bytes, samples);
            if (step.kind == 'X') {
                // The lost samples still count for the pace: the timer sent
                // them, the capture dropped them.
                const auto from = static_cast<std::size_t>(std::clamp<long>(step.lostFrom, 0, long(samples.size())));
                const auto to = std::min(samples.size(), from + static_cast<std::size_t>(std::max(0L, step.lostCount)));
                samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(from),
                              samples.begin() + static_cast<std::ptrdiff_t>(to));
            }
            const double used = static_cast<double>(writer.position() - before) / shape.sampleRate;
            writer.writeIdle(std::max(0.0, 0.1 - used), samples);
        } else if (step.kind == 'R') {
            writer.writeIdle(step.seconds, samples);
        } else if (step.kind == 'M') {
            std::printf("%s\n", step.word.c_str());
            std::fflush(stdout);
            continue;
        }
        std::vector<std::int16_t> pcm(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            pcm[i] = static_cast<std::int16_t>(samples[i] * 32767.0f);
        }
        if (std::fwrite(pcm.data(), sizeof(std::int16_t), pcm.size(), fifo) != pcm.size()) {
            return 1;
        }
        std::fflush(fifo);
        const double written = static_cast<double>(writer.position()) / shape.sampleRate;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (written > elapsed + lead) {
            std::this_thread::sleep_for(std::chrono::duration<double>(written - elapsed - lead));
        }
    }
    std::fclose(fifo);
    return 0;
}

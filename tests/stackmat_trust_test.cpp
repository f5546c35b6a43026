// SPDX-License-Identifier: GPL-3.0-or-later
// Which decoded packets the trust layer passes on: scripts of packets as
// the decoder would hand them over, then whole synthesised streams, damaged
// at random, through the real decoder.
//
// A script is a row of words, one packet each 100 ms on the sound card's
// clock unless said otherwise:
//   C0        a packet: its status (I, A, S, L, R, C, or _ for running) and
//             time in ms, generation 4; C0:3 the same in generation 3;
//             C0*3 the same packet three times
//   r0-500    running packets from 0 to 500 ms, one every 100 ms
//   +3000     3 s of silence before the next packet
//   ~8        8 ms of samples lost before the next packet: it ends 8 ms
//             earlier on the sound card's count
// What is passed on is written the same way, running packets that follow
// each other by 100 ms as one r word.
#include "stopwatch/stackmat/stackmat_decoder.h"
#include "stopwatch/stackmat/stackmat_signal.h"
#include "stopwatch/stackmat/stackmat_trust.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using namespace stackmat;
using namespace Qt::StringLiterals;

namespace {

constexpr double kRate = 48000.0;

Packet packetOf(const QString &word, std::int64_t endSample)
{
    Packet packet;
    const QChar status = word.at(0);
    packet.status = static_cast<Status>(status == u'_' ? ' ' : status.toLatin1());
    const qsizetype colon = word.indexOf(u':');
    packet.timeMs = word.mid(1, colon < 0 ? -1 : colon - 1).toInt();
    packet.generation = colon < 0 ? 4 : word.mid(colon + 1).toInt();
    packet.endSample = endSample;
    return packet;
}

QString wordOf(const Packet &packet)
{
    QString word = QChar::fromLatin1(packet.status == Status::Running ? '_' : static_cast<char>(packet.status)) +
                   QString::number(packet.timeMs);
    if (packet.generation != 4) {
        word += u':' + QString::number(packet.generation);
    }
    return word;
}

QString passedThrough(const QString &script)
{
    PacketTrust trust(kRate);
    std::vector<Packet> passed;
    double atMs = 0;
    auto take = [&](const QString &word) {
        atMs += 100;
        if (auto packet = trust.take(packetOf(word, std::llround(atMs * kRate / 1000.0)))) {
            passed.push_back(*packet);
        }
    };
    for (const QString &word : script.split(u' ', Qt::SkipEmptyParts)) {
        if (word.startsWith(u'+')) {
            atMs += word.mid(1).toDouble();
        } else if (word.startsWith(u'~')) {
            atMs -= word.mid(1).toDouble();
        } else if (word.startsWith(u'r')) {
            const QStringList span = word.mid(1).split(u'-');
            for (int time = span.at(0).toInt(); time < span.at(1).toInt(); time += 100) {
                take(u'_' + QString::number(time));
            }
        } else {
            const qsizetype star = word.indexOf(u'*');
            for (int i = star < 0 ? 1 : word.mid(star + 1).toInt(); i > 0; --i) {
                take(word.left(star < 0 ? word.size() : star));
            }
        }
    }
    QStringList words;
    for (std::size_t i = 0; i < passed.size();) {
        std::size_t end = i + 1;
        while (passed[i].status == Status::Running && end < passed.size() && passed[end].status == Status::Running &&
               passed[end].generation == passed[i].generation && passed[end].timeMs == passed[end - 1].timeMs + 100) {
            ++end;
        }
        if (end - i > 1) {
            QString word = u"r%1-%2"_s.arg(passed[i].timeMs).arg(passed[end - 1].timeMs + 100);
            if (passed[i].generation != 4) {
                word += u':' + QString::number(passed[i].generation);
            }
            words.append(word);
        } else {
            words.append(wordOf(passed[i]));
        }
        i = end;
    }
    return words.join(u' ');
}

// One packet the timer sent, as the stream carries it.
struct Sent
{
    Status status;
    int timeMs;       // what the timer's display said
    std::int64_t end; // where its last bit ends, in the samples as fed
};

} // namespace

class StackmatTrustTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passes_data();
    void passes();
    void damagedStreams();
};

void StackmatTrustTest::passes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("passed");

    // A status counts once two packets in a row say it.
    QTest::newRow("each status when twice in a row") << u"I0*3 C0 C0 A0 A0 L0 R0 L0"_s << u"I0 C0 A0"_s;
    QTest::newRow("the first packet believed: three in a row") << u"I0 I0 C0 C0 C0 C0"_s << u"C0 C0"_s;
    QTest::newRow("a damaged pair when listening begins") << u"S12500:3 S12500:3 S1250*3"_s << u"S1250"_s;
    QTest::newRow("a single idle amid ready") << u"A0*3 I0 A0 A0"_s << u"A0 A0"_s;
    QTest::newRow("a single ready amid idle") << u"I0*3 A0 I0 I0"_s << u"I0 I0"_s;
    QTest::newRow("a single ready amid hands") << u"C0*3 A0 C0 C0"_s << u"C0 C0"_s;
    QTest::newRow("a single hands amid ready") << u"A0*3 C0 A0"_s << u"A0"_s;
    QTest::newRow("a single stop amid hands") << u"C1234*3 S1234 C1234 C1234"_s << u"C1234 C1234"_s;
    QTest::newRow("a single hands amid stops") << u"S1234*3 R1234 S1234 S1234"_s << u"S1234 S1234"_s;
    QTest::newRow("a single running packet amid idle") << u"I0*3 _0 I0 I0"_s << u"I0 I0"_s;
    QTest::newRow("a single running packet amid stops") << u"S1234*3 _1234 S1234"_s << u"S1234"_s;
    QTest::newRow("a standing running time outside a run") << u"I0*3 _0 _0 _1234 _1234 _1234"_s << u"I0"_s;

    // Stops: two that agree, at a time the run can have reached.
    QTest::newRow("a stop") << u"A0*3 r0-1300 S1234 S1234 S1234"_s << u"A0 r100-1300 S1234 S1234"_s;
    QTest::newRow("a damaged stop followed by good ones")
        << u"A0*3 r0-1300 S8345 S1234 S1234 S1234"_s << u"A0 r100-1300 S1234 S1234"_s;
    QTest::newRow("two stops that disagree") << u"A0*3 r0-1300 S1234 S1244 S1234"_s << u"A0 r100-1300"_s;
    QTest::newRow("a stop beyond the run, repeated") << u"A0*3 r0-1000 S8345 S8345 S8345"_s << u"A0 r100-1000"_s;
    QTest::newRow("a stop under a hundredth") << u"A0*3 _0 S5 S5 S5"_s << u"A0"_s;
    QTest::newRow("a stop at a hundredth") << u"A0*3 S10 S10"_s << u"A0 S10"_s;
    QTest::newRow("a stop beyond what the timer shows before")
        << u"S1234*3 S83450:3 S83450:3 S1234 S1234"_s << u"S1234 S1234"_s;
    QTest::newRow("the whole run missed: the stop after a silence") << u"A0*3 +5000 S4567 S4567"_s << u"A0 S4567"_s;
    QTest::newRow("a stop after a silence too short for it") << u"A0*3 +1000 S4567 S4567"_s << u"A0"_s;
    QTest::newRow("a timer that sends only idle and running stops on a standing time")
        << u"I0*3 r0-1300 _1234*3"_s << u"I0 r100-1300 _1234 _1234"_s;
    QTest::newRow("a standing time beyond the run") << u"I0*3 r0-1000 _8345 _8345"_s << u"I0 r100-1000"_s;

    // Running times: the first two that agree, then each that follows on.
    QTest::newRow("a run") << u"A0*3 r0-500"_s << u"A0 r100-500"_s;
    QTest::newRow("a run with one packet lost") << u"A0*3 r0-300 +100 r400-700"_s << u"A0 r100-300 r400-700"_s;
    QTest::newRow("a running time too large amid a run")
        << u"A0*3 r0-300 _83450 r400-700"_s << u"A0 r100-300 r400-700"_s;
    QTest::newRow("a running time a little too large") << u"A0*3 r0-300 _330 r400-700"_s << u"A0 r100-300 r400-700"_s;
    QTest::newRow("a running time too small amid a run") << u"A0*3 r0-300 _150 r400-700"_s << u"A0 r100-300 r400-700"_s;
    QTest::newRow("a run beginning later than ready allows") << u"A0*3 _5000 _5100 _5200 _5300"_s << u"A0"_s;
    QTest::newRow("a run beginning just after ready") << u"A0*3 _20 _120 _220"_s << u"A0 r120-320"_s;
    QTest::newRow("a run already under way when listening begins") << u"r5000-5500"_s << u"r5200-5500"_s;
    QTest::newRow("a running time from a timer off by 4 %") << u"A0*3 _0 _104 _208 _312"_s << u"A0 _104 _208 _312"_s;
    QTest::newRow("a running time 20 % fast") << u"A0*3 _0 _100 _220 _340 _400"_s << u"A0 _100 _400"_s;

    // Another generation amid a timer's packets.
    QTest::newRow("a generation 3 running packet amid generation 4")
        << u"A0*3 r0-500 _8345:3 r600-900"_s << u"A0 r100-500 r600-900"_s;
    QTest::newRow("a generation 3 stop amid generation 4 stops")
        << u"A0*3 r0-1300 S1230:3 S1234 S1230:3 S1234 S1234"_s << u"A0 r100-1300 S1234"_s;
    QTest::newRow("a pair of generation 3 packets amid generation 4")
        << u"C0*3 C35050:3 C35050:3 C0 C0"_s << u"C0 C0"_s;
    QTest::newRow("a pair of generation 3 packets after a silence")
        << u"S1250*3 +20000 S12500:3 S12500:3 S1250 S1250"_s << u"S1250 S1250"_s;
    QTest::newRow("a generation 3 timer after a generation 4 one")
        << u"I0*3 +1000 I0:3*4 A0:3 A0:3"_s << u"I0 I0:3 A0:3"_s;
    QTest::newRow("hands showing a time the timer cannot have reached")
        << u"S3505*3 C35050 C35050 C3505 C3505"_s << u"S3505 C3505"_s;
    QTest::newRow("a generation 3 timer")
        << u"A0:3*3 _0:3 _100:3 _200:3 S210:3 S210:3"_s << u"A0:3 r100-300:3 S210:3"_s;

    // Samples lost, silence, and taking a run up again.
    QTest::newRow("8 ms of samples lost") << u"A0*3 r0-500 ~8 r500-1000"_s << u"A0 r100-1000"_s;
    QTest::newRow("8 ms lost in generation 3") << u"A0:3*3 _0:3 _100:3 ~8 _200:3 _300:3"_s << u"A0:3 r100-400:3"_s;
    QTest::newRow("60 ms of samples lost: the next two that agree")
        << u"A0*3 r0-500 ~60 r500-1000"_s << u"A0 r100-500 r600-1000"_s;
    QTest::newRow("200 ms lost, then a stop beyond what the run can have reached")
        << u"A0*3 r0-500 ~200 _500 S555 S555"_s << u"A0 r100-500"_s;
    QTest::newRow("200 ms lost, then a stop that stands until it can be")
        << u"A0*3 r0-500 ~200 _500 S555 S555 S555"_s << u"A0 r100-500 S555"_s;
    QTest::newRow("silence while the timer runs on")
        << u"A0*3 r0-500 +3000 r3500-4000"_s << u"A0 r100-500 r3500-4000"_s;
    QTest::newRow("silence while the timer starts again") << u"A0*3 r0-500 +3000 r0-500"_s << u"A0 r100-500 r100-500"_s;
    QTest::newRow("silence, then a time beyond the run")
        << u"A0*3 r0-500 +1000 _9000 _1600 r1700-2000"_s << u"A0 r100-500 r1600-2000"_s;
    QTest::newRow("silence after a reset") << u"I0*3 +60000 I0 C0 C0"_s << u"I0 I0 C0"_s;
}

void StackmatTrustTest::passes()
{
    QFETCH(QString, script);
    QFETCH(QString, passed);
    QCOMPARE(passedThrough(script), passed);
}

// Attempts as a timer sends them (idle, hands, ready, a run, the stop shown
// for a while, hands on the stopped timer, reset), synthesised and damaged at
// random: noise, lost bytes, status bytes changed, samples lost. Whatever
// comes through the decoder and the trust layer must be what the timer
// showed: a stop exactly, a running time never more than it had reached.
void StackmatTrustTest::damagedStreams()
{
    int stopsPassed = 0;
    int cleanStops = 0;
    int wrongDecoded = 0;
    int wrongPassed = 0;
    for (std::uint32_t seed = 1; seed <= 48; ++seed) {
        std::mt19937 random(seed);
        auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
        auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

        SignalShape shape;
        shape.sampleRate = seed % 3 == 0 ? 44100.0 : 48000.0;
        shape.inverted = seed % 2 == 0;
        shape.baud = 1200.0 * (1.0 + (between(0, 40) - 20) / 1000.0);
        shape.highPassHz = seed % 4 == 0 ? 20.0 : 0.0;
        const bool clean = seed % 6 == 1;
        shape.noise = clean ? 0.0 : 0.05 * between(0, 6);
        shape.seed = seed;
        const int generation = seed % 5 == 0 ? 3 : 4;
        const double byteLoss = clean ? 0.0 : 0.2;
        const double statusFlip = clean ? 0.0 : 0.25;
        const double dropOut = clean ? 0.0 : 0.1;

        // The timer's readings, one every 100 ms of its own clock, which runs
        // up to 3 % off the sound card's.
        const double clockRatio = 1.0 + (between(0, 60) - 30) / 1000.0;
        std::vector<std::pair<Status, int>> readings;
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (Status status : {Status::Idle, Status::Both, Status::Ready}) {
                for (int i = between(2, 5); i > 0; --i) {
                    readings.emplace_back(status, 0);
                }
            }
            const int start = between(0, 99);
            const int packets = between(5, 40);
            for (int i = 0; i < packets; ++i) {
                readings.emplace_back(Status::Running, start + 100 * i);
            }
            const int stop = start + 100 * (packets - 1) + between(1, 99);
            for (int i = between(4, 10); i > 0; --i) {
                readings.emplace_back(Status::Stopped, stop);
            }
            for (int i = between(0, 4); i > 0; --i) {
                readings.emplace_back(Status::Both, stop);
            }
            for (int i = between(0, 4); i > 0; --i) {
                readings.emplace_back(Status::Stopped, stop);
            }
        }

        const Status statuses[] = {Status::Idle, Status::Ready, Status::Running, Status::Stopped,
                                   Status::Left, Status::Right, Status::Both};
        SignalWriter writer(shape);
        std::vector<float> samples;
        std::vector<Sent> sent;
        writer.writeIdle(0.05, samples);
        for (const auto &[status, time] : readings) {
            const double begin = static_cast<double>(writer.position()) / shape.sampleRate;
            std::vector<std::uint8_t> bytes = packetBytes(status, time, generation);
            if (chance(statusFlip)) {
                bytes[0] = static_cast<std::uint8_t>(statuses[between(0, 6)]);
            }
            if (chance(byteLoss)) {
                bytes.erase(bytes.begin() + between(0, static_cast<int>(bytes.size()) - 1));
            }
            sent.push_back({status, time, writer.writeBytes(bytes, samples)});
            const double used = static_cast<double>(writer.position()) / shape.sampleRate - begin;
            writer.writeIdle(std::max(0.1 * clockRatio - used, 0.01), samples);
        }
        writer.writeIdle(0.05, samples);

        // Samples lost here and there: each moves every later end back.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (!chance(dropOut)) {
                continue;
            }
            const auto length = static_cast<std::int64_t>(between(1, 30) * shape.sampleRate / 1000.0);
            const std::int64_t from = sent[i].end + static_cast<std::int64_t>(0.003 * shape.sampleRate);
            samples.erase(samples.begin() + from, samples.begin() + from + length);
            for (std::size_t j = i + 1; j < sent.size(); ++j) {
                sent[j].end -= length;
            }
        }

        Decoder decoder(shape.sampleRate);
        PacketTrust trust(shape.sampleRate);
        std::vector<Packet> decoded;
        for (std::size_t at = 0; at < samples.size(); at += 2048) {
            decoder.feed(std::span<const float>(samples).subspan(at, std::min<std::size_t>(2048, samples.size() - at)),
                         decoded);
        }
        for (const Packet &packet : decoded) {
            // The packet the timer sent there.
            const auto nearest = std::min_element(sent.begin(), sent.end(), [&](const Sent &a, const Sent &b) {
                return std::abs(a.end - packet.endSample) < std::abs(b.end - packet.endSample);
            });
            const int shown = packet.generation >= 4 ? nearest->timeMs : nearest->timeMs / 10 * 10;
            const bool wrong = packet.status != nearest->status || packet.timeMs != shown;
            wrongDecoded += wrong ? 1 : 0;
            if (!trust.take(packet)) {
                continue;
            }
            // Passed on with the status changed, as it may be: the time is
            // the one the timer showed.
            wrongPassed += wrong ? 1 : 0;
            QVERIFY2(std::abs(nearest->end - packet.endSample) < shape.sampleRate * 0.005,
                     qPrintable(u"seed %1: a packet passed where none was sent"_s.arg(seed)));
            if (packet.status == Status::Running) {
                QVERIFY2(packet.timeMs <= nearest->timeMs + PacketTrust::toleranceMs(100, packet.generation),
                         qPrintable(u"seed %1: running %2 ms passed where the timer showed %3 ms"_s.arg(seed)
                                        .arg(packet.timeMs)
                                        .arg(nearest->timeMs)));
            } else {
                QVERIFY2(packet.timeMs == shown,
                         qPrintable(u"seed %1: %2 %3 ms passed where the timer showed %4 ms"_s.arg(seed)
                                        .arg(QChar::fromLatin1(static_cast<char>(packet.status)))
                                        .arg(packet.timeMs)
                                        .arg(nearest->timeMs)));
            }
            if (packet.status == Status::Stopped && nearest->status == Status::Stopped) {
                ++stopsPassed;
                cleanStops += clean ? 1 : 0;
            }
        }
    }
    // The damage reached the layer, and the layer does not withhold
    // everything: the clean streams' stops come.
    QVERIFY(wrongDecoded > 0);
    QVERIFY(cleanStops > 0);
    qInfo("stop packets passed: %d; packets decoded wrong: %d, of which passed on, their status changed: %d",
          stopsPassed, wrongDecoded, wrongPassed);
}

QTEST_MAIN(StackmatTrustTest)
#include "stackmat_trust_test.moc"

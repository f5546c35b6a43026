// SPDX-License-Identifier: GPL-3.0-or-later
// The Stackmat decoder against synthesised signals: every packet of a
// stream must come out exactly as the timer sent it, whatever the sound card
// did to the line, and nothing may come out of a damaged packet or of noise.
// A packet dropped is allowed where the line lost something; a wrong time
// never is. A 9-byte packet comes out only after a second one agrees with
// it (a 10-byte packet that lost a byte reads as a 9-byte one), so the
// streams of Gen 3 packets begin with one the decoder keeps to itself.
#include "stopwatch/stackmat/stackmat_decoder.h"
#include "stopwatch/stackmat/stackmat_signal.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

using namespace stackmat;

Q_DECLARE_METATYPE(stackmat::SignalShape)

namespace {

struct Reading
{
    Status status;
    int timeMs;
};

// A solve and its surroundings: every status, every digit in every place,
// the minute's turn and the largest time the display holds.
const Reading kReadings[] = {
    {Status::Idle, 0},         {Status::Left, 0},        {Status::Right, 0},        {Status::Both, 0},
    {Status::Ready, 0},        {Status::Running, 1},     {Status::Running, 1234},   {Status::Running, 45678},
    {Status::Running, 59999},  {Status::Running, 60000}, {Status::Running, 83901},  {Status::Stopped, 83901},
    {Status::Stopped, 83901},  {Status::Idle, 0},        {Status::Running, 599999}, {Status::Stopped, 599999},
    {Status::Running, 427385}, {Status::Stopped, 12345},
};

int shownTime(int timeMs, int generation)
{
    return generation >= 4 ? timeMs : timeMs / 10 * 10;
}

// Feeds the samples in pieces of changing length, as a sound input hands
// them over.
std::vector<Packet> decode(Decoder &decoder, std::span<const float> samples, std::uint32_t seed = 7)
{
    std::vector<Packet> packets;
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> piece(1, 3000);
    for (std::size_t at = 0; at < samples.size();) {
        const std::size_t length = std::min(piece(random), samples.size() - at);
        decoder.feed(samples.subspan(at, length), packets);
        at += length;
    }
    return packets;
}

// What a sound server does when the timer's input runs at another rate
// than the program asked for: a windowed-sinc resampler, which rounds every
// edge and rings before and after it.
std::vector<float> resampled(std::span<const float> in, double from, double to)
{
    constexpr int kTaps = 16;
    const double cutoff = 0.95 * std::min(1.0, to / from);
    std::vector<float> out;
    for (double at = 0; at < static_cast<double>(in.size()); at += from / to) {
        const auto centre = static_cast<std::ptrdiff_t>(std::lround(at));
        double sum = 0;
        for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(centre - kTaps, 0);
             k <= std::min<std::ptrdiff_t>(centre + kTaps, std::ssize(in) - 1); ++k) {
            const double x = at - static_cast<double>(k);
            if (std::abs(x) >= kTaps) {
                continue;
            }
            auto sinc = [](double v) { return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v); };
            sum += in[static_cast<std::size_t>(k)] * cutoff * sinc(x * cutoff) * sinc(x / kTaps);
        }
        out.push_back(static_cast<float>(std::clamp(sum, -1.0, 1.0)));
    }
    return out;
}

SignalShape shapeAt(double rate)
{
    SignalShape shape;
    shape.sampleRate = rate;
    return shape;
}

// The readings, after the packet the timer is first heard by: the same as
// the first reading, so that a Gen 3 timer's second packet agrees with it.
std::vector<std::vector<std::uint8_t>> readingsFrom(int generation)
{
    std::vector<std::vector<std::uint8_t>> sent{packetBytes(kReadings[0].status, kReadings[0].timeMs, generation)};
    for (const Reading &reading : kReadings) {
        sent.push_back(packetBytes(reading.status, reading.timeMs, generation));
    }
    return sent;
}

// A Gen 4 decoder hands out the packet it first heard; a Gen 3 one keeps it.
void dropFirstHeard(std::vector<Packet> &packets, std::vector<std::int64_t> &ends, int generation)
{
    if (!ends.empty()) {
        ends.erase(ends.begin());
    }
    if (generation >= 4 && !packets.empty()) {
        packets.erase(packets.begin());
    }
}

// A serial line drawn apart from our synthesiser, straight from the
// description of the format: 1200 baud, least significant bit first, a
// start bit and every 0 bit away from the resting level, a stop bit at
// rest; each sample the line's value at the middle of its span. Each packet
// is followed by restBits of rest, and the line rests for leadBits first.
std::vector<float> serialLine(const std::vector<QByteArray> &packets, double rate, float active, int restBits = 40,
                              int leadBits = 30)
{
    std::vector<bool> bits; // true: away from rest
    bits.resize(static_cast<std::size_t>(leadBits), false);
    for (const QByteArray &packet : packets) {
        for (char byte : packet) {
            bits.push_back(true);
            for (int i = 0; i < 8; ++i) {
                bits.push_back(!((static_cast<unsigned char>(byte) >> i) & 1));
            }
            bits.push_back(false);
        }
        bits.resize(bits.size() + static_cast<std::size_t>(restBits), false);
    }
    std::vector<float> samples(static_cast<std::size_t>(static_cast<double>(bits.size()) / 1200.0 * rate));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const auto bit = static_cast<std::size_t>((static_cast<double>(n) + 0.5) / rate * 1200.0);
        samples[n] = bit < bits.size() && bits[bit] ? active : 0.0f;
    }
    return samples;
}

// Packets read wrong: read where nothing was sent, or with a status, time or
// length other than the packet sent there.
int wrongOf(const std::vector<Packet> &packets, const std::vector<std::int64_t> &ends, const std::vector<Packet> &sent,
            double rate)
{
    int wrong = 0;
    for (const Packet &packet : packets) {
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < ends.size(); ++i) {
            if (std::abs(ends[i] - packet.endSample) < std::abs(ends[nearest] - packet.endSample)) {
                nearest = i;
            }
        }
        const Packet &expected = sent[nearest];
        if (ends.empty() || std::abs(ends[nearest] - packet.endSample) > 20 * rate / 1200 ||
            packet.status != expected.status || packet.timeMs != expected.timeMs ||
            packet.generation != expected.generation) {
            ++wrong;
        }
    }
    return wrong;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// S 0:12.345 as a Gen 4 timer sends it, and S 0:12.34 as a Gen 3 one does.
const QByteArray kStoppedGen4 = bytesOf({'S', '0', '1', '2', '3', '4', '5', 64 + 15, '\n', '\r'});
const QByteArray kStoppedGen3 = bytesOf({'S', '0', '1', '2', '3', '4', 64 + 10, '\n', '\r'});

} // namespace

class StackmatDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPacketExactly_data();
    void everyPacketExactly();
    void resampledSignal_data();
    void resampledSignal();
    void damagedPacketIsDropped_data();
    void damagedPacketIsDropped();
    void presenceFollowsTheSignal_data();
    void presenceFollowsTheSignal();
    void packetComesWithItsLastBit_data();
    void packetComesWithItsLastBit();
    void noiseNeverMakesAPacket_data();
    void noiseNeverMakesAPacket();
    void brokenSamplesAreSurvived();
    void packetFromTheFirstSample_data();
    void packetFromTheFirstSample();
    void handWrittenPacketsAreRead_data();
    void handWrittenPacketsAreRead();
    void lostByteNeverReadsWrong_data();
    void lostByteNeverReadsWrong();
    void droppedSamplesNeverReadWrong_data();
    void droppedSamplesNeverReadWrong();
    void randomFaultsNeverReadWrong();
};

void StackmatDecoderTest::everyPacketExactly_data()
{
    QTest::addColumn<SignalShape>("shape");
    QTest::addColumn<int>("generation");

    for (int generation : {3, 4}) {
        for (bool inverted : {false, true}) {
            for (double rate : {44100.0, 48000.0, 8000.0, 11025.0, 37800.0, 96000.0, 192000.0}) {
                SignalShape shape = shapeAt(rate);
                shape.inverted = inverted;
                QTest::addRow("gen %d, %s, %g Hz", generation, inverted ? "inverted" : "upright", rate)
                    << shape << generation;
            }
        }
        auto row = [generation](const char *name, double rate, auto change) {
            SignalShape shape = shapeAt(rate);
            change(shape);
            QTest::addRow("gen %d, %s, %g Hz", generation, name, rate) << shape << generation;
        };
        for (double rate : {44100.0, 48000.0}) {
            row("high-passed at 20 Hz", rate, [](SignalShape &s) { s.highPassHz = 20; });
            row("high-passed at 20 Hz, inverted", rate, [](SignalShape &s) {
                s.highPassHz = 20;
                s.inverted = true;
            });
            row("noisy", rate, [](SignalShape &s) { s.noise = 0.1; });
            row("edges flip twice", rate, [](SignalShape &s) { s.bounce = 0.06; });
        }
        row("high-passed at 100 Hz", 48000, [](SignalShape &s) { s.highPassHz = 100; });
        row("noisy", 8000, [](SignalShape &s) { s.noise = 0.03; });
        // At 8 kHz a bounce of 0.15 bit is a whole sample, and moves the
        // edge the decoder times by a third of a bit: those packets are
        // dropped (never read wrong, see randomFaultsNeverReadWrong).
        row("edges flip twice", 8000, [](SignalShape &s) { s.bounce = 0.06; });
        row("quiet", 48000, [](SignalShape &s) { s.amplitude = 0.02; });
        row("loud and clipped", 44100, [](SignalShape &s) {
            s.amplitude = 1.0;
            s.noise = 0.1;
        });
        row("timer's clock 2 % fast", 44100, [](SignalShape &s) { s.baud = 1200 * 1.02; });
        row("timer's clock 2 % slow", 48000, [](SignalShape &s) { s.baud = 1200 * 0.98; });
        row("rests between bytes", 48000, [](SignalShape &s) { s.byteGapBits = 3.5; });
        row("all at once", 44100, [](SignalShape &s) {
            s.inverted = true;
            s.highPassHz = 20;
            s.noise = 0.1;
            s.bounce = 0.05;
            s.baud = 1200 * 1.01;
        });
    }
}

void StackmatDecoderTest::everyPacketExactly()
{
    QFETCH(SignalShape, shape);
    QFETCH(int, generation);

    const std::vector<std::vector<std::uint8_t>> sent = readingsFrom(generation);
    std::vector<std::int64_t> ends;
    const std::vector<float> samples = signalOf(shape, sent, 0.1, &ends);

    Decoder decoder(shape.sampleRate);
    std::vector<Packet> packets = decode(decoder, samples);

    dropFirstHeard(packets, ends, generation);
    QCOMPARE(packets.size(), std::size(kReadings));
    const double samplesPerBit = shape.sampleRate / 1200.0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        QCOMPARE(packets[i].status, kReadings[i].status);
        QCOMPARE(packets[i].timeMs, shownTime(kReadings[i].timeMs, generation));
        QCOMPARE(packets[i].generation, generation);
        // Where the stop bit ended, to a tenth of a bit plus the timer's own
        // drift over the last byte, and the time an edge bounces for.
        const double drift =
            std::abs(1200.0 / shape.baud - 1.0) * 10 * samplesPerBit + 2 * shape.bounce * samplesPerBit;
        QVERIFY2(
            std::abs(packets[i].endSample - ends[i]) <= 0.1 * samplesPerBit + drift + 1,
            qPrintable(QStringLiteral("packet %1 ends at %2, not %3").arg(i).arg(packets[i].endSample).arg(ends[i])));
    }
    QVERIFY(decoder.signalPresent());
}

void StackmatDecoderTest::resampledSignal_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("generation");

    for (int generation : {3, 4}) {
        for (auto [from, to] :
             {std::pair{44100.0, 48000.0}, {48000.0, 44100.0}, {48000.0, 16000.0}, {48000.0, 8000.0}}) {
            QTest::addRow("gen %d, %g to %g Hz", generation, from, to) << from << to << generation;
        }
    }
}

void StackmatDecoderTest::resampledSignal()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, generation);

    const std::vector<float> samples = resampled(signalOf(shapeAt(from), readingsFrom(generation)), from, to);
    Decoder decoder(to);
    std::vector<Packet> packets = decode(decoder, samples);
    std::vector<std::int64_t> ends;
    dropFirstHeard(packets, ends, generation);
    QCOMPARE(packets.size(), std::size(kReadings));
    for (std::size_t i = 0; i < packets.size(); ++i) {
        QCOMPARE(packets[i].status, kReadings[i].status);
        QCOMPARE(packets[i].timeMs, shownTime(kReadings[i].timeMs, generation));
    }
}

void StackmatDecoderTest::damagedPacketIsDropped_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<QByteArray>("damaged");

    for (int generation : {3, 4}) {
        const std::vector<std::uint8_t> good = packetBytes(Status::Running, 12345, generation);
        const QByteArray bytes(reinterpret_cast<const char *>(good.data()), static_cast<qsizetype>(good.size()));
        const qsizetype sum = bytes.size() - 3;
        auto row = [generation](const char *name, const QByteArray &damaged) {
            QTest::addRow("gen %d, %s", generation, name) << generation << damaged;
        };
        row("checksum one too many", QByteArray(bytes).replace(sum, 1, QByteArray(1, char(bytes[sum] + 1))));
        row("checksum one too few", QByteArray(bytes).replace(sum, 1, QByteArray(1, char(bytes[sum] - 1))));
        row("a digit changed", QByteArray(bytes).replace(3, 1, "9"));
        row("unknown status", QByteArray(bytes).replace(0, 1, "X"));
        row("a digit that is no digit",
            QByteArray(bytes).replace(4, 1, ":").replace(sum, 1, QByteArray(1, char(bytes[sum] + 1))));
        row("cut after its fourth byte", bytes.left(4));
        row("its first two bytes lost", bytes.mid(2));
        row("no CR", bytes.chopped(1));
        row("CR and LF swapped", QByteArray(bytes).replace(bytes.size() - 2, 2, "\r\n"));
        // 64 + 6 + 5 + 4 + 3 + 0 = 82: a well-made checksum on seconds the display cannot show.
        row("seventy seconds",
            QByteArray(bytes).replace(2, 1, "7").replace(sum, 1, QByteArray(1, char(bytes[sum] + 6))));
    }
}

void StackmatDecoderTest::damagedPacketIsDropped()
{
    QFETCH(int, generation);
    QFETCH(QByteArray, damaged);

    // Good packets on both sides, as the timer sends them (the first two
    // tell the decoder the packet's length).
    std::vector<std::vector<std::uint8_t>> sent{packetBytes(Status::Running, 12200, generation),
                                                packetBytes(Status::Running, 12300, generation),
                                                {damaged.begin(), damaged.end()},
                                                packetBytes(Status::Running, 12500, generation)};
    for (double rate : {44100.0, 48000.0}) {
        SignalShape shape = shapeAt(rate);
        shape.highPassHz = 20;
        const std::vector<float> samples = signalOf(shape, sent);
        Decoder decoder(rate);
        const std::vector<Packet> packets = decode(decoder, samples);
        QCOMPARE(packets.size(), std::size_t(generation >= 4 ? 3 : 2));
        QCOMPARE(packets[packets.size() - 2].timeMs, 12300);
        QCOMPARE(packets.back().timeMs, 12500);
    }
}

void StackmatDecoderTest::presenceFollowsTheSignal_data()
{
    QTest::addColumn<SignalShape>("shape");
    QTest::addColumn<int>("generation");

    QTest::addColumn<bool>("turnsOver");

    QTest::newRow("gen 3, 48 kHz") << shapeAt(48000) << 3 << false;
    SignalShape shape = shapeAt(44100);
    shape.inverted = true;
    shape.highPassHz = 20;
    shape.noise = 0.05;
    QTest::newRow("gen 4, 44.1 kHz, inverted, high-passed, noisy") << shape << 4 << false;
    // Plugged back into an input of the other polarity.
    QTest::newRow("gen 3, 48 kHz, back inverted") << shapeAt(48000) << 3 << true;
    QTest::newRow("gen 4, 44.1 kHz, back upright") << shape << 4 << true;
}

void StackmatDecoderTest::presenceFollowsTheSignal()
{
    QFETCH(SignalShape, shape);
    QFETCH(int, generation);
    QFETCH(bool, turnsOver);

    const double rate = shape.sampleRate;
    SignalWriter writer(shape);
    SignalShape otherShape = shape;
    otherShape.inverted = !shape.inverted;
    SignalWriter other(otherShape);
    Decoder decoder(rate);
    std::vector<Packet> packets;
    std::vector<float> samples;
    auto feedAll = [&] {
        decoder.feed(samples, packets);
        samples.clear();
    };
    auto send = [&](int count, int firstMs, SignalWriter &by) {
        for (int i = 0; i < count; ++i) {
            by.writeBytes(packetBytes(Status::Running, firstMs + 100 * i, generation), samples);
            by.writeIdle(0.02, samples);
        }
    };

    writer.writeIdle(1.0, samples);
    feedAll();
    QVERIFY(!decoder.signalPresent());

    // A Gen 3 timer's first packet is kept until the second agrees.
    const std::size_t kept = generation >= 4 ? 0 : 1;
    send(10, 1000, writer);
    feedAll();
    QCOMPARE(packets.size(), 10 - kept);
    QVERIFY(decoder.signalPresent());
    QCOMPARE(decoder.lockedGeneration(), generation);

    // The timer is switched off (or the cable pulled) while it runs.
    writer.writeIdle(0.45, samples);
    feedAll();
    QVERIFY(decoder.signalPresent());
    writer.writeIdle(0.1, samples);
    feedAll();
    QVERIFY(!decoder.signalPresent());
    writer.writeIdle(2.0, samples);
    feedAll();
    QVERIFY(!decoder.signalPresent());
    QCOMPARE(packets.size(), 10 - kept);
    QCOMPARE(decoder.lockedGeneration(), 0);

    // Back again: the first packet counts (or, for Gen 3, agrees).
    send(5, 5000, turnsOver ? other : writer);
    feedAll();
    QVERIFY(decoder.signalPresent());
    QCOMPARE(packets.size(), 15 - 2 * kept);
    QCOMPARE(packets[10 - kept].timeMs, 5000 + 100 * static_cast<int>(kept));
    QCOMPARE(packets.back().timeMs, 5400);
}

void StackmatDecoderTest::packetComesWithItsLastBit_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("generation");
    for (int generation : {3, 4}) {
        QTest::addRow("gen %d, 8 kHz", generation) << 8000.0 << generation;
        QTest::addRow("gen %d, 44.1 kHz", generation) << 44100.0 << generation;
        QTest::addRow("gen %d, 192 kHz", generation) << 192000.0 << generation;
    }
}

void StackmatDecoderTest::packetComesWithItsLastBit()
{
    QFETCH(double, rate);
    QFETCH(int, generation);

    std::vector<std::int64_t> ends;
    const std::vector<std::vector<std::uint8_t>> sent{packetBytes(Status::Stopped, 9870, generation),
                                                      packetBytes(Status::Stopped, 9870, generation),
                                                      packetBytes(Status::Idle, 0, generation)};
    const std::vector<float> samples = signalOf(shapeAt(rate), sent, 0.1, &ends);
    Decoder decoder(rate);
    std::vector<Packet> packets;
    const std::size_t kept = generation >= 4 ? 0 : 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t before = packets.size();
        decoder.feed(std::span(samples).subspan(i, 1), packets);
        if (packets.size() > before) {
            // Out no later than one bit after the stop bit ended.
            const std::int64_t end = ends[before + kept];
            QVERIFY2(static_cast<double>(i) <= static_cast<double>(end) + rate / 1200.0,
                     qPrintable(QStringLiteral("out at %1, ended at %2").arg(i).arg(end)));
        }
    }
    QCOMPARE(packets.size(), sent.size() - kept);
}

void StackmatDecoderTest::noiseNeverMakesAPacket_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("noise");
    QTest::addColumn<bool>("randomBytes");

    for (double rate : {8000.0, 48000.0}) {
        for (double noise : {0.001, 0.05, 0.5}) {
            QTest::addRow("white noise %g at %g Hz", noise, rate) << rate << noise << false;
        }
        QTest::addRow("random bytes at %g Hz", rate) << rate << 0.0 << true;
    }
}

void StackmatDecoderTest::noiseNeverMakesAPacket()
{
    QFETCH(double, rate);
    QFETCH(double, noise);
    QFETCH(bool, randomBytes);

    std::vector<float> samples;
    std::mt19937 random(2024);
    if (randomBytes) {
        // Well-formed frames of any byte but CR, so nothing can end a
        // packet: the decoder reads the bytes and must keep them.
        SignalWriter writer(shapeAt(rate));
        std::uniform_int_distribution<int> byte(0, 255);
        std::vector<std::uint8_t> bytes;
        while (bytes.size() < 12000) {
            const auto value = static_cast<std::uint8_t>(byte(random));
            if (value != '\r') {
                bytes.push_back(value);
            }
        }
        writer.writeBytes(bytes, samples);
    } else {
        std::normal_distribution<float> gauss(0.0f, static_cast<float>(noise));
        samples.resize(static_cast<std::size_t>(20 * rate));
        for (float &sample : samples) {
            sample = gauss(random);
        }
    }
    Decoder decoder(rate);
    const std::vector<Packet> packets = decode(decoder, samples);
    QCOMPARE(packets.size(), std::size_t(0));
    QVERIFY(!decoder.signalPresent());
}

void StackmatDecoderTest::brokenSamplesAreSurvived()
{
    // Samples that are not numbers, or far out of range, between packets
    // leave the packets after them whole; a rate that makes no sense is
    // held to one that does.
    const std::vector<std::vector<std::uint8_t>> sent{packetBytes(Status::Running, 4560, 4),
                                                      packetBytes(Status::Running, 4660, 4)};
    for (double asked : {48000.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e9}) {
        const double rate = asked == 1e9 ? 192000.0 : asked > 0 ? asked : 8000.0;
        std::vector<float> samples = signalOf(shapeAt(rate), sent);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        samples.insert(samples.begin(), {nan, inf, -inf, 1e30f, nan});
        Decoder decoder(asked);
        QCOMPARE(decoder.sampleRate(), rate);
        const std::vector<Packet> packets = decode(decoder, samples);
        QCOMPARE(packets.size(), std::size_t(2));
        QCOMPARE(packets[1].timeMs, 4660);
    }
}

void StackmatDecoderTest::handWrittenPacketsAreRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<int>("generation");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("inverted");

    struct Written
    {
        const char *name;
        QByteArray bytes;
        char status;
        int timeMs;
        int generation;
    };
    const Written written[] = {
        {"stopped 0:12.345", kStoppedGen4, 'S', 12345, 4},
        {"stopped 0:12.34", kStoppedGen3, 'S', 12340, 3},
        {"running 1:05.99", bytesOf({' ', '1', '0', '5', '9', '9', 64 + 24, '\n', '\r'}), ' ', 65990, 3},
        {"reset", bytesOf({'I', '0', '0', '0', '0', '0', '0', '@', '\n', '\r'}), 'I', 0, 4},
        {"both hands, 9:59.999", bytesOf({'C', '9', '5', '9', '9', '9', '9', 64 + 50, '\n', '\r'}), 'C', 599999, 4},
        {"ready, 0:00.07", bytesOf({'A', '0', '0', '0', '0', '7', 64 + 7, '\n', '\r'}), 'A', 70, 3},
    };
    for (const Written &packet : written) {
        for (double rate : {8000.0, 44100.0, 48000.0}) {
            for (bool inverted : {false, true}) {
                QTest::addRow("%s, %g Hz, %s", packet.name, rate, inverted ? "inverted" : "upright")
                    << packet.bytes << int(packet.status) << packet.timeMs << packet.generation << rate << inverted;
            }
        }
    }
}

void StackmatDecoderTest::handWrittenPacketsAreRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, timeMs);
    QFETCH(int, generation);
    QFETCH(double, rate);
    QFETCH(bool, inverted);

    const std::vector<float> samples = serialLine({bytes, bytes, bytes}, rate, inverted ? -0.3f : 0.3f);
    Decoder decoder(rate);
    const std::vector<Packet> packets = decode(decoder, samples);
    QCOMPARE(packets.size(), std::size_t(generation >= 4 ? 3 : 2));
    for (const Packet &packet : packets) {
        QCOMPARE(int(packet.status), status);
        QCOMPARE(packet.timeMs, timeMs);
        QCOMPARE(packet.generation, generation);
    }
}

void StackmatDecoderTest::packetFromTheFirstSample_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("inverted");
    for (double rate : {8000.0, 48000.0, 192000.0}) {
        QTest::addRow("%g Hz, upright", rate) << rate << false;
        QTest::addRow("%g Hz, inverted", rate) << rate << true;
    }
}

void StackmatDecoderTest::packetFromTheFirstSample()
{
    QFETCH(double, rate);
    QFETCH(bool, inverted);

    // Listening starts on a start bit: the decoder has no samples before it
    // to set the first edge against, and must neither stumble nor guess.
    const std::vector<float> samples =
        serialLine({kStoppedGen4, kStoppedGen4, kStoppedGen4}, rate, inverted ? -0.3f : 0.3f, 40, 0);
    Decoder decoder(rate);
    const std::vector<Packet> packets = decode(decoder, samples);
    QVERIFY(packets.size() >= 2);
    for (const Packet &packet : packets) {
        QCOMPARE(packet.status, Status::Stopped);
        QCOMPARE(packet.timeMs, 12345);
    }
}

void StackmatDecoderTest::lostByteNeverReadsWrong_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("lost");
    QTest::addColumn<bool>("heardBefore");

    for (int generation : {4, 3}) {
        const QByteArray &good = generation >= 4 ? kStoppedGen4 : kStoppedGen3;
        for (int lost = 0; lost < good.size(); ++lost) {
            for (bool heardBefore : {true, false}) {
                QTest::addRow("gen %d, byte %d lost, %s", generation, lost,
                              heardBefore ? "after good packets" : "first heard")
                    << generation << lost << heardBefore;
            }
        }
    }
}

void StackmatDecoderTest::lostByteNeverReadsWrong()
{
    QFETCH(int, generation);
    QFETCH(int, lost);
    QFETCH(bool, heardBefore);

    // A stopped timer repeats its packet; one of them loses a byte, so that
    // the bytes after it follow at once. With the minutes' '0' lost, the
    // Gen 4 packet reads as a valid Gen 3 one of 1:23.45.
    const QByteArray &good = generation >= 4 ? kStoppedGen4 : kStoppedGen3;
    const QByteArray damaged = QByteArray(good).remove(lost, 1);
    std::vector<QByteArray> sent;
    if (heardBefore) {
        sent = {good, good, good, damaged, good, good};
    } else {
        sent = {damaged, good, good, good};
    }
    for (double rate : {8000.0, 44100.0}) {
        Decoder decoder(rate);
        const std::vector<Packet> packets = decode(decoder, serialLine(sent, rate, 0.4f));
        for (const Packet &packet : packets) {
            QCOMPARE(packet.status, Status::Stopped);
            QCOMPARE(packet.timeMs, generation >= 4 ? 12345 : 12340);
            QCOMPARE(packet.generation, generation);
        }
        QCOMPARE(packets.size(), sent.size() - 1 - (generation >= 4 ? 0 : 1));
    }
}

void StackmatDecoderTest::droppedSamplesNeverReadWrong_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("cutMs");
    QTest::addColumn<double>("where"); // bits into the packet

    for (int generation : {4, 3}) {
        for (double cutMs : {1.0, 2.5, 5.0, 8.0, 10.0, 15.0, 20.0}) {
            for (double where : {0.0, 10.0, 33.3, 61.7, 85.0}) {
                QTest::addRow("gen %d, %g ms cut %g bits in", generation, cutMs, where)
                    << generation << 44100.0 << cutMs << where;
            }
        }
    }
    // A sound input that loses about a byte's worth of samples (a byte is
    // 367.5 samples at 44.1 kHz) where the minutes' '0' begins: the rest
    // follows at once, as if the byte had never been sent.
    for (int samples : {352, 360, 367, 375, 385, 400, 420}) {
        QTest::addRow("gen 4, %d samples cut at the minutes", samples)
            << 4 << 44100.0 << samples * 1000.0 / 44100.0 << 10.0;
        QTest::addRow("gen 4, %d samples cut at the minutes, 8 kHz", samples)
            << 4 << 8000.0 << samples * 1000.0 / 44100.0 << 10.0;
    }
}

void StackmatDecoderTest::droppedSamplesNeverReadWrong()
{
    QFETCH(int, generation);
    QFETCH(double, rate);
    QFETCH(double, cutMs);
    QFETCH(double, where);

    SignalShape shape = shapeAt(rate);
    shape.highPassHz = 20;
    shape.noise = 0.01;
    const std::vector<std::vector<std::uint8_t>> sent(7, packetBytes(Status::Stopped, 12345, generation));
    std::vector<std::int64_t> ends;
    std::vector<float> samples = signalOf(shape, sent, 0.1, &ends);
    const double bit = rate / 1200.0;
    const std::int64_t packetStart = ends[3] - std::llround(10.0 * static_cast<double>(sent[3].size()) * bit);
    cutSamples(samples, static_cast<std::size_t>(packetStart + std::llround(where * bit)),
               static_cast<std::size_t>(std::llround(cutMs * rate / 1000.0)), &ends);

    Decoder decoder(rate);
    const std::vector<Packet> packets = decode(decoder, samples);
    Packet expected;
    expected.status = Status::Stopped;
    expected.timeMs = generation >= 4 ? 12345 : 12340;
    expected.generation = generation;
    QCOMPARE(wrongOf(packets, ends, std::vector<Packet>(sent.size(), expected), rate), 0);
    // The packet cut and, for the longest cuts, the one after it may be
    // lost; a Gen 3 timer's first packet is kept back.
    QVERIFY2(packets.size() + 2 + (generation >= 4 ? 0 : 1) >= sent.size(),
             qPrintable(QStringLiteral("%1 of %2 read").arg(packets.size()).arg(sent.size())));
}

void StackmatDecoderTest::randomFaultsNeverReadWrong()
{
    // Segments of a hundred packets, each with faults drawn at random, all
    // at once: noise from heavy to light, every coupling, hum, a timer's
    // clock off, bytes lost, samples dropped, short rests. None may read
    // wrong, and most must be read.
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int sent = 0;
    int read = 0;
    for (int segment = 0; segment < 30; ++segment) {
        SignalShape shape;
        shape.seed = static_cast<std::uint32_t>(segment + 1);
        static constexpr double kRates[] = {8000, 16000, 44100, 48000};
        shape.sampleRate = kRates[segment % 4];
        const int generation = unit(random) < 0.5 ? 3 : 4;
        shape.inverted = unit(random) < 0.5;
        shape.amplitude = 0.8 * std::pow(10.0, -2.5 * unit(random));
        const double coupling = unit(random);
        shape.highPassHz = coupling < 0.25 ? 0.0 : coupling < 0.6 ? 20.0 : coupling < 0.85 ? 100.0 : 300.0;
        shape.highPassPoles = unit(random) < 0.4 ? 2 : 1;
        shape.noise = shape.amplitude / std::pow(10.0, (3.0 + 27.0 * unit(random)) / 20.0);
        shape.baud = 1200.0 * (0.96 + 0.08 * unit(random));
        if (unit(random) < 0.25) {
            shape.humAmplitude = 2.0 * shape.amplitude * unit(random);
        }
        if (unit(random) < 0.2) {
            shape.bounce = 0.2 * unit(random);
        }
        const double byteLoss = unit(random) < 0.3 ? 0.3 : 0.0;
        const double dropOut = unit(random) < 0.3 ? 0.3 : 0.0;
        const double interval = unit(random) < 0.3 ? 0.0 : 0.1;

        SignalWriter writer(shape);
        std::vector<float> samples;
        std::vector<Packet> expected;
        std::vector<std::int64_t> starts;
        std::vector<std::int64_t> ends;
        writer.writeIdle(0.05, samples);
        int timeMs = static_cast<int>(540000 * unit(random));
        for (int i = 0; i < 100; ++i) {
            // A clock that runs, then stands.
            const bool running = i < 60;
            timeMs += running ? 100 : 0;
            std::vector<std::uint8_t> bytes =
                packetBytes(running ? Status::Running : Status::Stopped, timeMs, generation);
            if (unit(random) < byteLoss) {
                bytes = withoutByte(bytes, static_cast<std::size_t>(unit(random) * static_cast<double>(bytes.size())));
            }
            starts.push_back(writer.position());
            ends.push_back(writer.writeBytes(bytes, samples));
            Packet packet;
            packet.status = running ? Status::Running : Status::Stopped;
            packet.timeMs = generation >= 4 ? timeMs : timeMs / 10 * 10;
            packet.generation = generation;
            expected.push_back(packet);
            const double used = static_cast<double>(ends.back() - starts.back()) / shape.sampleRate;
            writer.writeIdle(std::max(interval - used, 0.002), samples);
        }
        for (std::size_t i = starts.size(); i-- > 0;) {
            if (unit(random) < dropOut) {
                const double at =
                    static_cast<double>(starts[i]) + unit(random) * static_cast<double>(ends[i] - starts[i]);
                cutSamples(samples, static_cast<std::size_t>(at),
                           static_cast<std::size_t>((0.001 + 0.019 * unit(random)) * shape.sampleRate), &ends);
            }
        }
        Decoder decoder(shape.sampleRate);
        const std::vector<Packet> packets = decode(decoder, samples, static_cast<std::uint32_t>(segment));
        QCOMPARE(wrongOf(packets, ends, expected, shape.sampleRate), 0);
        sent += static_cast<int>(expected.size());
        read += static_cast<int>(packets.size());
    }
    qInfo("%d of %d packets read", read, sent);
    QVERIFY2(read >= sent * 3 / 10, qPrintable(QStringLiteral("%1 of %2 read").arg(read).arg(sent)));
}

QTEST_MAIN(StackmatDecoderTest)
#include "stackmat_decoder_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The Stackmat decoder against synthesised signals: every packet of a
// stream must come out exactly as the timer sent it, whatever the sound card
// did to the line, and nothing may come out of a damaged packet or of noise.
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
        row("edges flip twice", 8000, [](SignalShape &s) { s.bounce = 0.15; });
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

    std::vector<std::vector<std::uint8_t>> sent;
    for (const Reading &reading : kReadings) {
        sent.push_back(packetBytes(reading.status, reading.timeMs, generation));
    }
    std::vector<std::int64_t> ends;
    const std::vector<float> samples = signalOf(shape, sent, 0.1, &ends);

    Decoder decoder(shape.sampleRate);
    const std::vector<Packet> packets = decode(decoder, samples);

    QCOMPARE(packets.size(), std::size(kReadings));
    const double samplesPerBit = shape.sampleRate / 1200.0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        QCOMPARE(packets[i].status, kReadings[i].status);
        QCOMPARE(packets[i].timeMs, shownTime(kReadings[i].timeMs, generation));
        QCOMPARE(packets[i].generation, generation);
        // Where the stop bit ended, to a tenth of a bit plus the timer's own
        // drift over the last byte.
        const double drift = std::abs(1200.0 / shape.baud - 1.0) * 10 * samplesPerBit;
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

    std::vector<std::vector<std::uint8_t>> sent;
    for (const Reading &reading : kReadings) {
        sent.push_back(packetBytes(reading.status, reading.timeMs, generation));
    }
    const std::vector<float> samples = resampled(signalOf(shapeAt(from), sent), from, to);
    Decoder decoder(to);
    const std::vector<Packet> packets = decode(decoder, samples);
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

    // Good packets on both sides, back to back with the damaged one, as the
    // timer sends them.
    std::vector<std::vector<std::uint8_t>> sent{packetBytes(Status::Running, 12300, generation),
                                                {damaged.begin(), damaged.end()},
                                                packetBytes(Status::Running, 12500, generation)};
    for (double rate : {44100.0, 48000.0}) {
        SignalShape shape = shapeAt(rate);
        shape.highPassHz = 20;
        const std::vector<float> samples = signalOf(shape, sent);
        Decoder decoder(rate);
        const std::vector<Packet> packets = decode(decoder, samples);
        QCOMPARE(packets.size(), std::size_t(2));
        QCOMPARE(packets[0].timeMs, 12300);
        QCOMPARE(packets[1].timeMs, 12500);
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

    send(10, 1000, writer);
    feedAll();
    QCOMPARE(packets.size(), std::size_t(10));
    QVERIFY(decoder.signalPresent());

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
    QCOMPARE(packets.size(), std::size_t(10));

    // Back again: the first packet counts.
    send(5, 5000, turnsOver ? other : writer);
    feedAll();
    QVERIFY(decoder.signalPresent());
    QCOMPARE(packets.size(), std::size_t(15));
    QCOMPARE(packets[10].timeMs, 5000);
    QCOMPARE(packets[14].timeMs, 5400);
}

void StackmatDecoderTest::packetComesWithItsLastBit_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("8 kHz") << 8000.0;
    QTest::newRow("44.1 kHz") << 44100.0;
    QTest::newRow("192 kHz") << 192000.0;
}

void StackmatDecoderTest::packetComesWithItsLastBit()
{
    QFETCH(double, rate);

    std::vector<std::int64_t> ends;
    const std::vector<std::vector<std::uint8_t>> sent{packetBytes(Status::Stopped, 9870, 3),
                                                      packetBytes(Status::Stopped, 9870, 4)};
    const std::vector<float> samples = signalOf(shapeAt(rate), sent, 0.1, &ends);
    Decoder decoder(rate);
    std::vector<Packet> packets;
    for (std::size_t i = 0; i < samples.size() && packets.size() < sent.size(); ++i) {
        const std::size_t before = packets.size();
        decoder.feed(std::span(samples).subspan(i, 1), packets);
        if (packets.size() > before) {
            // Out no later than one bit after the stop bit ended.
            QVERIFY2(static_cast<double>(i) <= static_cast<double>(ends[before]) + rate / 1200.0,
                     qPrintable(QStringLiteral("out at %1, ended at %2").arg(i).arg(ends[before])));
        }
    }
    QCOMPARE(packets.size(), sent.size());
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

QTEST_MAIN(StackmatDecoderTest)
#include "stackmat_decoder_test.moc"

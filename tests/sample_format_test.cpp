// SPDX-License-Identifier: GPL-3.0-or-later
// Sound as the decoder takes it: each sample format a sound server may hand
// over, one channel or two, and a frame cut off at the end of a read.
#include "platform/input/sound/sample_format.h"

#include <QTest>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Copies the values as they lie in memory, in the host's byte order. T must be a plain type that
// memcpy may copy.
template <typename T> QByteArray bytesOf(std::initializer_list<T> values)
{
    QByteArray bytes(static_cast<qsizetype>(values.size() * sizeof(T)), '\0');
    std::memcpy(bytes.data(), values.begin(), values.size() * sizeof(T));
    return bytes;
}

} // namespace

class SampleFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void converts_data();
    void converts();
};

void SampleFormatTest::converts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<float>>("samples");
    // Bytes taken from the input, counted in whole frames; a remainder is not included.
    QTest::addColumn<qint64>("used");

    using Kind = SampleLayout::Kind;
    // The kind travels through the table as an int and is cast back in converts().
    const auto kind = [](Kind k) { return static_cast<int>(k); };
    // Full scale is 32768: 16384 gives 0.5 and -32768 gives -1, while 32767 stays just below 1.
    QTest::newRow("16-bit mono") << kind(Kind::Int16) << 1 << bytesOf<qint16>({0, 16384, -32768, 32767})
                                 << QList<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f} << qint64(8);
    // An average of the first frame would give 0.25; the expected 0.5 shows that the second
    // channel is dropped.
    QTest::newRow("16-bit stereo: the tip's channel only")
        << kind(Kind::Int16) << 2 << bytesOf<qint16>({16384, 0, -16384, 32767}) << QList<float>{0.5f, -0.5f}
        << qint64(8);
    // Six bytes hold one frame of four and half of another, so one sample comes out and two bytes
    // stay unused.
    QTest::newRow("16-bit stereo, a frame cut off")
        << kind(Kind::Int16) << 2 << bytesOf<qint16>({16384, 0, -16384}) << QList<float>{0.5f} << qint64(4);
    // The low byte comes first: 00 40 is 16384, or 0.5, and the third byte is left over. The
    // length is given because the text constructor would stop at the first zero byte.
    QTest::newRow("a sample cut off") << kind(Kind::Int16) << 1 << QByteArray("\x00\x40\x00", 3) << QList<float>{0.5f}
                                      << qint64(2);
    QTest::newRow("float, held to full scale, garbage silenced")
        << kind(Kind::Float) << 1 << bytesOf<float>({0.25f, 1.5f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        << QList<float>{0.25f, 1.0f, -1.0f, 0.0f} << qint64(16);
    QTest::newRow("float stereo") << kind(Kind::Float) << 2 << bytesOf<float>({-0.5f, 0.9f, 0.75f, 0.1f})
                                  << QList<float>{-0.5f, 0.75f} << qint64(16);
    // 2^30 over a full scale of 2^31 is 0.5.
    QTest::newRow("32-bit") << kind(Kind::Int32) << 1 << bytesOf<qint32>({1 << 30, -(1 << 30)})
                            << QList<float>{0.5f, -0.5f} << qint64(8);
    // 0xC0 is 192, and (192 - 128) / 128 = 0.5; 0x40 is 64 and gives -0.5.
    QTest::newRow("8-bit, unsigned around 128")
        << kind(Kind::UInt8) << 1 << QByteArray("\x80\xc0\x40", 3) << QList<float>{0.0f, 0.5f, -0.5f} << qint64(3);
    QTest::newRow("nothing") << kind(Kind::Int16) << 1 << QByteArray() << QList<float>{} << qint64(0);
}

void SampleFormatTest::converts()
{
    QFETCH(int, kind);
    QFETCH(int, channels);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<float>, samples);
    QFETCH(qint64, used);

    // 42 lies outside the sample range, so it can't be mistaken for output. It takes index 0,
    // which is why the size is one more and sample i is found at i + 1.
    std::vector<float> out{42.0f}; // what was there stays
    const std::int64_t taken =
        AppendMonoSamples({static_cast<SampleLayout::Kind>(kind), channels}, QByteArrayView(bytes), out);
    QCOMPARE(taken, used);
    QCOMPARE(out.size(), std::size_t(samples.size() + 1));
    QCOMPARE(out.front(), 42.0f);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        QCOMPARE(out[std::size_t(i + 1)], samples[i]);
    }
}

QTEST_MAIN(SampleFormatTest)
#include "sample_format_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The clock's arithmetic: what the three fields show for an elapsed time,
// and elapsed time across the wrap of the 32-bit tick count.
#include "stopwatch/clock/clock.h"

#include <QTest>

// Checks SplitElapsed and ElapsedSince, each against its own table of rows. Qt Test pairs a test
// slot with the slot of the same name ending in _data: it runs the _data slot first to fill the
// table, then the test slot once for each row. The test slots fetch the columns by name and keep
// nothing in the object, so no row depends on another.
class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsElapsedTime_data();
    void splitsElapsedTime();
    void elapsedSinceWraps_data();
    void elapsedSinceWraps();
};

void ClockTest::splitsElapsedTime_data()
{
    QTest::addColumn<DWORD>("elapsed");
    QTest::addColumn<DWORD>("minutes");
    QTest::addColumn<DWORD>("seconds");
    QTest::addColumn<DWORD>("hundredths");

    QTest::newRow("zero") << DWORD(0) << DWORD(0) << DWORD(0) << DWORD(0);
    // Fractions are cut, not rounded: 9 ms shows 0 hundredths, and 999 ms further down shows 99
    // instead of carrying into a full second.
    QTest::newRow("short of a hundredth") << DWORD(9) << DWORD(0) << DWORD(0) << DWORD(0);
    QTest::newRow("one hundredth") << DWORD(10) << DWORD(0) << DWORD(0) << DWORD(1);
    QTest::newRow("short of a second") << DWORD(999) << DWORD(0) << DWORD(0) << DWORD(99);
    QTest::newRow("one second") << DWORD(1000) << DWORD(0) << DWORD(1) << DWORD(0);
    QTest::newRow("00:07:03") << DWORD(7'030) << DWORD(0) << DWORD(7) << DWORD(3);
    QTest::newRow("short of a minute") << DWORD(59'999) << DWORD(0) << DWORD(59) << DWORD(99);
    QTest::newRow("one minute") << DWORD(60'000) << DWORD(1) << DWORD(0) << DWORD(0);
    QTest::newRow("12:30:45") << DWORD(750'459) << DWORD(12) << DWORD(30) << DWORD(45);
    QTest::newRow("100 minutes") << DWORD(6'000'000) << DWORD(100) << DWORD(0) << DWORD(0);
    // 4,294,967,295 ms is 71,582 minutes with 47,295 ms left, so 47 seconds and 29 hundredths; the
    // minutes are not folded into hours.
    QTest::newRow("largest count") << DWORD(0xFFFFFFFF) << DWORD(71'582) << DWORD(47) << DWORD(29);
}

void ClockTest::splitsElapsedTime()
{
    QFETCH(DWORD, elapsed);
    QFETCH(DWORD, minutes);
    QFETCH(DWORD, seconds);
    QFETCH(DWORD, hundredths);

    const ClockReading reading = SplitElapsed(elapsed);
    QCOMPARE(reading.minutes, minutes);
    QCOMPARE(reading.seconds, seconds);
    QCOMPARE(reading.hundredths, hundredths);
}

void ClockTest::elapsedSinceWraps_data()
{
    QTest::addColumn<DWORD>("start");
    QTest::addColumn<DWORD>("now");
    QTest::addColumn<DWORD>("elapsed");

    QTest::newRow("same tick") << DWORD(0x1000) << DWORD(0x1000) << DWORD(0);
    QTest::newRow("plain") << DWORD(0x1000) << DWORD(0x1000 + 12'345) << DWORD(12'345);
    QTest::newRow("last tick before the wrap") << DWORD(0xFFFFFFFF) << DWORD(0) << DWORD(1);
    QTest::newRow("across the wrap") << DWORD(0xFFFFF000) << DWORD(0x00000C00) << DWORD(0x1C00);
    // 0x10000 ticks lead up to the wrap and 3,600,000 - 0x10000 follow it, which adds up to the
    // full hour.
    QTest::newRow("an hour across the wrap") << DWORD(0xFFFF0000) << DWORD(3'600'000 - 0x10000) << DWORD(3'600'000);
}

void ClockTest::elapsedSinceWraps()
{
    QFETCH(DWORD, start);
    QFETCH(DWORD, now);
    QFETCH(DWORD, elapsed);

    QCOMPARE(ElapsedSince(start, now), elapsed);
}

QTEST_MAIN(ClockTest)
#include "clock_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The list of times without the window: the time key orders every time
// text, and the fastest and slowest of a window of entries, ties going to the
// oldest and "POP" entries taking no part, and every entry as a listener
// hears it.
#include "platform/runtime/sysutils.h"
#include "session/time_entries/time_entries.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks three free functions, TimeKey, FindExtremes and SpokenTime, with plain strings as input.
// Qt Test runs the private slots as tests; a slot ending in _data first fills a table for the slot
// of the same name, which then runs once per row and fetches its columns by name. The two key
// tests loop over their own values instead. No state is shared between the slots.
class TimelistTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysOrderTimes();
    void eightCharacterKeysAreTheirDigits();
    void findsTheOldestOfEqualTimes_data();
    void findsTheOldestOfEqualTimes();
    void speaksTimesAsDurations_data();
    void speaksTimesAsDurations();
};

// Comparing neighbours is enough, as strict less-than carries along the list. Plain text order
// would fail at 99:59:99 and 100:00:00, since "1" sorts before "9".
void TimelistTest::keysOrderTimes()
{
    // Each time is faster than the next.
    const QStringList times{u"00:00:00"_s,  u"00:00:01"_s,  u"00:00:99"_s,  u"00:01:00"_s,   u"00:59:99"_s,
                            u"00:60:00"_s,  u"01:00:00"_s,  u"01:59:99"_s,  u"01:60:99"_s,   u"02:00:00"_s,
                            u"09:59:99"_s,  u"10:00:00"_s,  u"99:59:99"_s,  u"100:00:00"_s,  u"100:00:01"_s,
                            u"100:59:99"_s, u"101:00:00"_s, u"999:59:99"_s, u"1000:00:00"_s, u"71582:47:29"_s};
    for (qsizetype i = 1; i < times.size(); ++i) {
        QVERIFY2(TimeKey(times.at(i - 1)) < TimeKey(times.at(i)),
                 qPrintable(times.at(i - 1) + u" before "_s + times.at(i)));
    }
}

void TimelistTest::eightCharacterKeysAreTheirDigits()
{
    // The key of an eight-character text stays what joining its six digits
    // and reading them as one number gives, for every minute and second
    // (with the hundredths running through all their values on the way).
    for (int minutes = 0; minutes < 100; ++minutes) {
        for (int seconds = 0; seconds < 100; ++seconds) {
            // For fixed minutes, the 100 values of seconds give 100 different remainders. Minutes
            // 2 and seconds 30 give 104 % 100 = 4, so the text is 02:30:04 and the expected key
            // 23004.
            const int hundredths = (minutes * 37 + seconds) % 100;
            const QString text = u"%1:%2:%3"_s.arg(minutes, 2, 10, QChar(u'0'))
                                     .arg(seconds, 2, 10, QChar(u'0'))
                                     .arg(hundredths, 2, 10, QChar(u'0'));
            // Offsets 0, 3 and 6 skip the colons, which works because each field above is
            // zero-padded to two digits.
            const int joined = StrToInt(text.mid(0, 2) + text.mid(3, 2) + text.mid(6, 2));
            if (TimeKey(text) != joined) {
                QFAIL(qPrintable(text + u" gives "_s + QString::number(TimeKey(text)) + u", not "_s +
                                 QString::number(joined)));
            }
        }
    }
}

void TimelistTest::findsTheOldestOfEqualTimes_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("fastest");
    QTest::addColumn<int>("slowest");

    const QString pop = PopEntry;
    QTest::newRow("one time") << QStringList{u"00:10:00"_s} << 0 << 0;
    QTest::newRow("all equal") << QStringList(12, u"00:10:00"_s) << 0 << 0;
    // Index 0 is the oldest entry. 00:10:00 stands at 1 and 3, 00:30:00 at 2 and 4, and the lower
    // index of each pair is expected.
    QTest::newRow("ties go to the oldest")
        << QStringList{u"00:20:00"_s, u"00:10:00"_s, u"00:30:00"_s, u"00:10:00"_s, u"00:30:00"_s} << 1 << 2;
    QTest::newRow("newest fastest alone")
        << QStringList{u"00:20:00"_s, u"00:15:00"_s, u"00:30:00"_s, u"00:10:00"_s} << 3 << 2;
    QTest::newRow("newest ties with an older one")
        << QStringList{u"00:20:00"_s, u"00:10:00"_s, u"00:15:00"_s, u"00:10:00"_s} << 1 << 0;
    QTest::newRow("oldest slowest with a later tie")
        << QStringList{u"00:30:00"_s, u"00:10:00"_s, u"00:30:00"_s, u"00:20:00"_s} << 1 << 0;
    // Skipped entries still hold their places, so the results index the whole list: 3 and 1, not 1
    // and 0.
    QTest::newRow("POP entries take no part") << QStringList{pop, u"00:20:00"_s, pop, u"00:10:00"_s, pop} << 3 << 1;
    // -1 means that no entry holds a time, as with the empty list below.
    QTest::newRow("only POP entries") << QStringList{pop, pop} << -1 << -1;
    QTest::newRow("no entries") << QStringList{} << -1 << -1;
    QTest::newRow("minutes past 99") << QStringList{u"100:00:00"_s, u"99:59:99"_s, u"100:00:01"_s} << 1 << 2;
    // Seconds of 60 are not carried into the minutes: the keys are 10000, 6000 and 5999, so the
    // middle entry is neither extreme.
    QTest::newRow("seconds 60") << QStringList{u"01:00:00"_s, u"00:60:00"_s, u"00:59:99"_s} << 2 << 0;
}

void TimelistTest::findsTheOldestOfEqualTimes()
{
    QFETCH(QStringList, entries);
    QFETCH(int, fastest);
    QFETCH(int, slowest);

    const Extremes found = FindExtremes(entries);
    QCOMPARE(found.fastest, fastest);
    QCOMPARE(found.slowest, slowest);
}

void TimelistTest::speaksTimesAsDurations_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("under a second") << u"00:00:07"_s << u"0.07 seconds"_s;
    QTest::newRow("seconds and hundredths") << u"00:01:89"_s << u"1.89 seconds"_s;
    QTest::newRow("zero") << u"00:00:00"_s << u"0.00 seconds"_s;
    // Zero minutes go unspoken and 1 takes the singular. The seconds lose their leading zero,
    // while the hundredths keep both digits.
    QTest::newRow("one minute") << u"01:02:35"_s << u"1 minute 2.35 seconds"_s;
    QTest::newRow("minutes") << u"12:30:45"_s << u"12 minutes 30.45 seconds"_s;
    QTest::newRow("whole minute") << u"02:00:00"_s << u"2 minutes 0.00 seconds"_s;
    QTest::newRow("seconds 60 as shown") << u"00:60:00"_s << u"60.00 seconds"_s;
    QTest::newRow("minutes past 99") << u"100:05:10"_s << u"100 minutes 5.10 seconds"_s;
    // From here on the entries do not read as times and must come back unchanged.
    QTest::newRow("POP stays") << PopEntry << PopEntry;
    QTest::newRow("empty stays") << QString() << QString();
    QTest::newRow("not a time stays") << u"ab:cd:ef"_s << u"ab:cd:ef"_s;
    QTest::newRow("three-digit hundredths stay") << u"00:01:100"_s << u"00:01:100"_s;
}

void TimelistTest::speaksTimesAsDurations()
{
    QFETCH(QString, entry);
    QFETCH(QString, spoken);

    QCOMPARE(SpokenTime(entry), spoken);
}

QTEST_MAIN(TimelistTest)
#include "time_entries_test.moc"

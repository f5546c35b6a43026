// SPDX-License-Identifier: GPL-3.0-or-later
// The time text read off the clock labels and its time key: padding of
// one-digit fields, seconds 60, minutes of 100 and more. How keys order time
// texts is time_entries_test's.
#include "form_fixture.h"

using namespace Qt::StringLiterals;

// Puts raw captions on the three clock labels of a real form, then compares the text the form
// reads from them and the key of that text with a table row. The labels hold unpadded numbers, so
// the zeros in the expected text come from the reading. Each row builds its own fixture, so no
// caption carries over to the next.
class TimeTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheDisplay_data();
    void readsTheDisplay();
};

void TimeTextTest::readsTheDisplay_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("hundredths");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");

    QTest::newRow("cleared") << u"0"_s << u"0"_s << u"0"_s << u"00:00:00"_s << 0;
    QTest::newRow("one digit each") << u"1"_s << u"5"_s << u"7"_s << u"01:05:07"_s << 10507;
    QTest::newRow("two digits each") << u"12"_s << u"30"_s << u"45"_s << u"12:30:45"_s << 123045;
    QTest::newRow("09:59:99") << u"9"_s << u"59"_s << u"99"_s << u"09:59:99"_s << 95999;
    QTest::newRow("seconds 60") << u"0"_s << u"60"_s << u"0"_s << u"00:60:00"_s << 6000;
    // The key is minutes * 10000 + seconds * 100 + hundredths, with no carry: 10000 + 6000 + 99 =
    // 16099.
    QTest::newRow("seconds 60 late in a minute") << u"1"_s << u"60"_s << u"99"_s << u"01:60:99"_s << 16099;
    QTest::newRow("99 minutes") << u"99"_s << u"59"_s << u"99"_s << u"99:59:99"_s << 995999;
    QTest::newRow("100 minutes") << u"100"_s << u"0"_s << u"0"_s << u"100:00:00"_s << 1000000;
    QTest::newRow("100 minutes and more") << u"100"_s << u"5"_s << u"7"_s << u"100:05:07"_s << 1000507;
    QTest::newRow("four-digit minutes") << u"1234"_s << u"56"_s << u"78"_s << u"1234:56:78"_s << 12345678;
    // 4294967295 ms, the largest unsigned 32-bit value, is 71582 minutes 47.295 seconds, cut to 29
    // hundredths. Its key still fits a 32-bit int.
    QTest::newRow("longest run of the tick count") << u"71582"_s << u"47"_s << u"29"_s << u"71582:47:29"_s << 715824729;
}

void TimeTextTest::readsTheDisplay()
{
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, hundredths);
    QFETCH(QString, text);
    QFETCH(int, key);

    FormFixture fixture;
    TForm1 &w = fixture.window();
    w.LB_MINUTEN->SetCaption(minutes);
    w.LB_SEKUNDEN->SetCaption(seconds);
    w.LB_HUNDER->SetCaption(hundredths);

    QCOMPARE(w.ReadTimeText(), text);
    // The key is taken from the expected text, not from the form's reading, so it is checked on
    // its own.
    QCOMPARE(TForm1::TimeKeyOf(text), key);

    // Reading changes nothing on the display.
    QCOMPARE(w.LB_MINUTEN->Caption(), minutes);
    QCOMPARE(w.LB_SEKUNDEN->Caption(), seconds);
    QCOMPARE(w.LB_HUNDER->Caption(), hundredths);
    QVERIFY(fixture.boxes.isEmpty());
}

QTEST_MAIN(TimeTextTest)
#include "time_text_test.moc"

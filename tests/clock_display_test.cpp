// SPDX-License-Identifier: GPL-3.0-or-later
// The running clock: how refreshes follow the tick count (late ticks, minute
// boundaries, the wrap of the 32-bit count, a count that moves during a
// refresh), their pace, the stopped time against the moment of the stopping
// press, the time-out at 99 minutes, and clearing the display. The arithmetic
// of the fields is clock_test's.
#include "form_fixture.h"
#include "stopwatch/clock/clock.h"

using namespace Qt::StringLiterals;

namespace {

// The raw captions of the three value labels, minutes first, as "m:s:h".
QString captions(TForm1 &w)
{
    return w.LB_MINUTEN->Caption() + u':' + w.LB_SEKUNDEN->Caption() + u':' + w.LB_HUNDER->Caption();
}

// Holds the space bar to green at the given tick count and releases it: the
// clock starts there.
void startClockAt(FormFixture &fixture, DWORD tick)
{
    fixture.ticks = tick;
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();
    fixture.release(Qt::Key_Space);
}

} // namespace

class ClockDisplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshesFollowTheTickCount_data();
    void refreshesFollowTheTickCount();
    void startTakesOneReadingOfTheTickCount();
    void refreshTakesOneReadingOfTheTickCount_data();
    void refreshTakesOneReadingOfTheTickCount();
    void runningClockRefreshesEveryTenMilliseconds();
    void stopShowsTheTimeOfThePress_data();
    void stopShowsTheTimeOfThePress();
    void solveIsTheStampedTimeBetweenTheKeys_data();
    void solveIsTheStampedTimeBetweenTheKeys();
    void timeOutOncePerSolve();
    void timeOutBoxKeepsTheClockRunning();
    void clockRunsOnUnderTheRealTimeOutBox();
    void clearShowsZeros();
    void readsZero_data();
    void readsZero();
};

void ClockDisplayTest::refreshesFollowTheTickCount_data()
{
    // Each refresh comes the given milliseconds after the one before (the
    // first after the start) and shows the captions listed for it; then the
    // clock is stopped and the stopped time accepted.
    QTest::addColumn<DWORD>("start");
    QTest::addColumn<QList<DWORD>>("steps");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("accepted");

    QTest::newRow("first refresh after the start")
        << DWORD(0x1000) << QList<DWORD>{37} << QStringList{u"0:0:3"_s} << u"00:00:03"_s;
    QTest::newRow("no leading zeros") << DWORD(0x1000) << QList<DWORD>{7'030} << QStringList{u"0:7:3"_s}
                                      << u"00:07:03"_s;
    QTest::newRow("two digits in every field")
        << DWORD(0x1000) << QList<DWORD>{750'450} << QStringList{u"12:30:45"_s} << u"12:30:45"_s;
    QTest::newRow("16 ms ticks across a second")
        << DWORD(0x1000) << QList<DWORD>{976, 16, 16, 16}
        << QStringList{u"0:0:97"_s, u"0:0:99"_s, u"0:1:0"_s, u"0:1:2"_s} << u"00:01:02"_s;
    QTest::newRow("a full second after 98 hundredths")
        << DWORD(0x1000) << QList<DWORD>{985, 1'020} << QStringList{u"0:0:98"_s, u"0:2:0"_s} << u"00:02:00"_s;
    QTest::newRow("stopped at the minute boundary")
        << DWORD(0x1000) << QList<DWORD>{59'999, 1} << QStringList{u"0:59:99"_s, u"1:0:0"_s} << u"01:00:00"_s;
    QTest::newRow("stopped just before the minute boundary")
        << DWORD(0x1000) << QList<DWORD>{59'984, 15} << QStringList{u"0:59:98"_s, u"0:59:99"_s} << u"00:59:99"_s;
    QTest::newRow("stall of 3.5 s") << DWORD(0x1000) << QList<DWORD>{12'345, 3'500, 16}
                                    << QStringList{u"0:12:34"_s, u"0:15:84"_s, u"0:15:86"_s} << u"00:15:86"_s;
    QTest::newRow("stall across minutes")
        << DWORD(0x1000) << QList<DWORD>{58'000, 125'070} << QStringList{u"0:58:0"_s, u"3:3:7"_s} << u"03:03:07"_s;
    QTest::newRow("stopped right after a stall")
        << DWORD(0x1000) << QList<DWORD>{900, 3'500} << QStringList{u"0:0:90"_s, u"0:4:40"_s} << u"00:04:40"_s;
    QTest::newRow("tick count wraps during the solve")
        << DWORD(0xFFFFF000) << QList<DWORD>{4'000, 200, 60'000} << QStringList{u"0:4:0"_s, u"0:4:20"_s, u"1:4:20"_s}
        << u"01:04:20"_s;
    QTest::newRow("minute boundary on the far side of the wrap")
        << DWORD(0xFFFFFFFF) << QList<DWORD>{59'999, 1} << QStringList{u"0:59:99"_s, u"1:0:0"_s} << u"01:00:00"_s;
}

void ClockDisplayTest::refreshesFollowTheTickCount()
{
    QFETCH(DWORD, start);
    QFETCH(QList<DWORD>, steps);
    QFETCH(QStringList, shown);
    QFETCH(QString, accepted);
    QCOMPARE(steps.size(), shown.size());

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    startClockAt(fixture, start);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        QVERIFY(fixture.refresh(steps.at(i)));
        QCOMPARE(captions(w), shown.at(i));
    }
    QCOMPARE(w.LB_ZEHNER->Caption(), u"0"_s);
    QCOMPARE(w.LB_02->Caption(), u"0"_s);
    QCOMPARE(w.LB_03->Caption(), u"0"_s);

    // The stop keeps the last refresh, however long the press is held.
    fixture.press(Qt::Key_Space);
    QCOMPARE(w.BTN_START->Caption(), u"ACCEPT"_s);
    QVERIFY(!fixture.refresh(5'000));
    QCOMPARE(captions(w), shown.last());
    fixture.release(Qt::Key_Space);

    fixture.press(Qt::Key_Space);
    QCOMPARE(w.LBOX_ZEIT->Items()->Count(), 1);
    QCOMPARE(w.LBOX_ZEIT->Items()->Strings(0), accepted);
    QVERIFY2(fixture.boxes.isEmpty(), qPrintable(fixture.boxes.value(0).text));
}

void ClockDisplayTest::startTakesOneReadingOfTheTickCount()
{
    // The tick count moves on by a millisecond at every reading, as it may
    // between two statements: the three fields must still count from one and
    // the same start, or a refresh on a second's boundary shows a second too
    // few (and, at 1.000 s, a clock that reads zero and cannot be stopped).
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    fixture.ticks = 0x1000;
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();

    DWORD creeping = 0x1000;
    SetTickSource([&creeping] { return creeping++; });
    fixture.release(Qt::Key_Space);
    SetTickSource([&fixture] { return fixture.ticks; });
    // Switching Timer1 on takes a reading of its own; the clock counts from
    // the reading the start took after it.
    const DWORD firstReading = TickBaseHundredths;
    QVERIFY(firstReading >= 0x1000 && firstReading < creeping);

    fixture.ticks = firstReading + 1'000;
    QVERIFY(fixture.refresh());
    QCOMPARE(captions(w), u"0:1:0"_s);
    fixture.ticks = firstReading + 60'000;
    QVERIFY(fixture.refresh());
    QCOMPARE(captions(w), u"1:0:0"_s);

    fixture.press(Qt::Key_Space);
    QCOMPARE(w.BTN_START->Caption(), u"ACCEPT"_s);
    QVERIFY(!w.Timer1->Enabled());
}

void ClockDisplayTest::refreshTakesOneReadingOfTheTickCount_data()
{
    // The clock starts at `start`; a refresh comes `after` ms later, and from
    // then on the tick count moves on by `step` ms at every reading.
    QTest::addColumn<DWORD>("start");
    QTest::addColumn<DWORD>("after");
    QTest::addColumn<DWORD>("step");

    QTest::newRow("1 ms a reading, at the end of a second") << DWORD(0x1000) << DWORD(998) << DWORD(1);
    QTest::newRow("1 ms a reading, at the end of a minute") << DWORD(0x1000) << DWORD(59'998) << DWORD(1);
    QTest::newRow("1 ms a reading, across the wrap") << DWORD(0xFFFFFC18u) << DWORD(998) << DWORD(1);
    // Every reading falls in another hundredth, second and minute: fields
    // from two readings never make up the time of any one of them.
    QTest::newRow("another minute at every reading") << DWORD(0x1000) << DWORD(12'345) << DWORD(61'010);
}

void ClockDisplayTest::refreshTakesOneReadingOfTheTickCount()
{
    QFETCH(DWORD, start);
    QFETCH(DWORD, after);
    QFETCH(DWORD, step);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    startClockAt(fixture, start);

    QStringList readings;
    fixture.ticks = start + after;
    SetTickSource([&fixture, &readings, start, step] {
        const DWORD now = fixture.ticks;
        fixture.ticks += step;
        const ClockReading r = SplitElapsed(now - start);
        readings << u"%1:%2:%3"_s.arg(r.minutes).arg(r.seconds).arg(r.hundredths);
        return now;
    });
    QVERIFY(w.Timer1->Fire());
    QVERIFY(!readings.isEmpty());
    QVERIFY2(readings.contains(captions(w)),
             qPrintable(u"shown %1, read %2"_s.arg(captions(w), readings.join(u", "_s))));
}

void ClockDisplayTest::runningClockRefreshesEveryTenMilliseconds()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    startClockAt(fixture, 0xFFFFFE00u);

    // Each refresh as it comes: its tick count and the hundredths it shows.
    QList<DWORD> at;
    QStringList hundredths;
    const TNotifyEvent refresh = w.Timer1->OnTimer;
    w.Timer1->OnTimer = [&](TObject *sender) {
        refresh(sender);
        at << GetTickCount() - 0xFFFFFE00u;
        hundredths << w.LB_HUNDER->Caption();
    };
    fixture.pass(1'009);

    QList<DWORD> expectedAt;
    QStringList expectedHundredths;
    for (DWORD k = 1; k <= 100; ++k) {
        expectedAt << 10 * k;
        expectedHundredths << QString::number(k % 100);
    }
    QCOMPARE(at, expectedAt);
    QCOMPARE(hundredths, expectedHundredths);
    QCOMPARE(captions(w), u"0:1:0"_s);
}

void ClockDisplayTest::stopShowsTheTimeOfThePress_data()
{
    // After the start, time passes with the refreshes coming (`ticking` ms),
    // then the thread is busy for `late` ms, no refresh coming, and the
    // space bar is pressed. With `offset`, the tick count moved on by a
    // millisecond between Timer1's switching on and the start's reading, so
    // the refreshes fall a millisecond before each hundredth is full.
    QTest::addColumn<DWORD>("ticking");
    QTest::addColumn<DWORD>("late");
    QTest::addColumn<bool>("offset");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("caption");

    QTest::newRow("on a refresh") << DWORD(1'240) << DWORD(0) << false << u"00:01:24"_s << u"ACCEPT"_s;
    QTest::newRow("between two refreshes") << DWORD(1'237) << DWORD(0) << false << u"00:01:23"_s << u"ACCEPT"_s;
    QTest::newRow("refreshes held up") << DWORD(1'230) << DWORD(25) << false << u"00:01:25"_s << u"ACCEPT"_s;
    QTest::newRow("refreshes held up across a second")
        << DWORD(990) << DWORD(15) << false << u"00:01:00"_s << u"ACCEPT"_s;
    QTest::newRow("refreshes held up across a minute")
        << DWORD(59'990) << DWORD(2'000) << false << u"01:01:99"_s << u"ACCEPT"_s;
    QTest::newRow("refreshes a millisecond before each hundredth")
        << DWORD(1'239) << DWORD(1) << true << u"00:01:24"_s << u"ACCEPT"_s;
    // Still zero at the press: it arms instead of stopping.
    QTest::newRow("before the first hundredth") << DWORD(0) << DWORD(7) << false << u"00:00:00"_s << u"END"_s;
}

void ClockDisplayTest::stopShowsTheTimeOfThePress()
{
    QFETCH(DWORD, ticking);
    QFETCH(DWORD, late);
    QFETCH(bool, offset);
    QFETCH(QString, shown);
    QFETCH(QString, caption);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    fixture.ticks = 0x1000;
    fixture.press(Qt::Key_Space);
    fixture.pass(2'000);
    QCOMPARE(w.LB_SIG->Font()->Color(), clLime);
    const DWORD released = fixture.ticks;
    if (offset) {
        DWORD creeping = released;
        SetTickSource([&creeping] { return creeping++; });
        fixture.release(Qt::Key_Space);
        SetTickSource([&fixture] { return fixture.ticks; });
        fixture.ticks = creeping;
    } else {
        fixture.release(Qt::Key_Space);
    }
    const DWORD start = TickBaseHundredths;
    const DWORD timerOn = w.Timer1->NextDue() - TTimer::ShortestInterval;
    QCOMPARE(start - timerOn, DWORD(offset ? 1 : 0));

    fixture.pass(ticking);
    fixture.advance(late);
    const DWORD pressedAt = fixture.ticks;
    fixture.press(Qt::Key_Space);
    QCOMPARE(fixture.display(), shown);
    QCOMPARE(w.BTN_START->Caption(), caption);
    if (caption == u"ACCEPT"_s) {
        const ClockReading r = SplitElapsed(pressedAt - start);
        QCOMPARE(fixture.display(), u"%1:%2:%3"_s.arg(r.minutes, 2, 10, QChar(u'0'))
                                        .arg(r.seconds, 2, 10, QChar(u'0'))
                                        .arg(r.hundredths, 2, 10, QChar(u'0')));
        // Held on, the stopped time stays; the next press accepts it.
        fixture.pass(1'000);
        fixture.release(Qt::Key_Space);
        fixture.press(Qt::Key_Space);
        QCOMPARE(w.LBOX_ZEIT->Items()->Strings(0), shown);
    } else {
        QVERIFY(w.Timer1->Enabled());
    }
}

void ClockDisplayTest::solveIsTheStampedTimeBetweenTheKeys_data()
{
    // The release that starts the clock and the press that stops it, stamped
    // `length` ms apart, are handled `releaseLate` and `pressLate` ms after
    // their stamps; meanwhile the refreshes come (`ticking`) or the thread is
    // busy.
    QTest::addColumn<DWORD>("releaseLate");
    QTest::addColumn<DWORD>("length");
    QTest::addColumn<DWORD>("pressLate");
    QTest::addColumn<bool>("ticking");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<QString>("shown");

    QTest::newRow("both on time") << DWORD(0) << DWORD(1'234) << DWORD(0) << true << true << u"00:01:23"_s;
    QTest::newRow("release handled late") << DWORD(6) << DWORD(1'234) << DWORD(0) << true << true << u"00:01:23"_s;
    QTest::newRow("press handled late") << DWORD(0) << DWORD(1'236) << DWORD(8) << false << true << u"00:01:23"_s;
    QTest::newRow("a refresh after the press, before it is handled")
        << DWORD(0) << DWORD(1'237) << DWORD(5) << true << true << u"00:01:23"_s;
    QTest::newRow("both handled late") << DWORD(4) << DWORD(1'999) << DWORD(9) << false << true << u"00:01:99"_s;
    // Without stamps the keys count when they are handled.
    QTest::newRow("no stamps") << DWORD(6) << DWORD(1'234) << DWORD(0) << true << false << u"00:01:22"_s;
    QTest::newRow("press stamped over a second before it is handled")
        << DWORD(0) << DWORD(1'234) << DWORD(1'500) << false << true << u"00:02:73"_s;
}

void ClockDisplayTest::solveIsTheStampedTimeBetweenTheKeys()
{
    QFETCH(DWORD, releaseLate);
    QFETCH(DWORD, length);
    QFETCH(DWORD, pressLate);
    QFETCH(bool, ticking);
    QFETCH(bool, stamped);
    QFETCH(QString, shown);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    fixture.ticks = 0x1000;
    fixture.press(Qt::Key_Space);
    fixture.pass(2'500);

    const DWORD released = fixture.ticks;
    fixture.pass(releaseLate);
    fixture.releaseStamped(stamped ? released : 0);
    QVERIFY(w.Timer1->Enabled());

    const DWORD pressed = released + length;
    fixture.pass(pressed - fixture.ticks);
    if (ticking) {
        fixture.pass(pressLate);
    } else {
        fixture.advance(pressLate);
    }
    fixture.pressStamped(stamped ? pressed : 0);
    QCOMPARE(w.BTN_START->Caption(), u"ACCEPT"_s);
    QCOMPARE(fixture.display(), shown);
}

void ClockDisplayTest::timeOutOncePerSolve()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    constexpr DWORD minute = 60'000;

    startClockAt(fixture, 0x1000);
    QVERIFY(fixture.refresh(99 * minute - 10));
    QCOMPARE(captions(w), u"98:59:99"_s);
    QVERIFY(fixture.boxes.isEmpty());

    QVERIFY(fixture.refresh(10));
    QCOMPARE(captions(w), u"99:0:0"_s);
    QCOMPARE(fixture.boxes.size(), 1);
    QCOMPARE(fixture.boxes.at(0).text, u"Time out!!!"_s);
    QVERIFY(!fixture.boxes.at(0).error);
    QVERIFY(w.Timer1->Enabled());

    QVERIFY(fixture.refresh(30'016));
    QCOMPARE(captions(w), u"99:30:1"_s);
    QCOMPARE(fixture.boxes.size(), 1);

    QVERIFY(fixture.refresh(minute - 30'016));
    QCOMPARE(captions(w), u"100:0:0"_s);
    QCOMPARE(fixture.boxes.size(), 1);

    // Stop and accept; the next solve may time out again.
    fixture.press(Qt::Key_Space);
    fixture.release(Qt::Key_Space);
    fixture.press(Qt::Key_Space);
    fixture.release(Qt::Key_Space);
    QCOMPARE(w.LBOX_ZEIT->Items()->Count(), 1);

    startClockAt(fixture, fixture.ticks + 1'000);
    QVERIFY(fixture.refresh(99 * minute + 250));
    QCOMPARE(captions(w), u"99:0:25"_s);
    QCOMPARE(fixture.boxes.size(), 2);
    QCOMPARE(fixture.boxes.at(1).text, u"Time out!!!"_s);
}

void ClockDisplayTest::timeOutBoxKeepsTheClockRunning()
{
    // Timer1 ticks on while the box is open and enters the refresh again from
    // inside it; those refreshes move the clock but open no second box.
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    QStringList shownUnderTheBox;
    int boxes = 0;
    Application->SetMessageBoxObserver([&](const MessageBoxRecord &) {
        ++boxes;
        for (int i = 0; i < 3; ++i) {
            fixture.refresh(16);
            shownUnderTheBox.append(captions(w));
        }
    });

    startClockAt(fixture, 0x1000);
    QVERIFY(fixture.refresh(99 * 60'000 + 5));
    QCOMPARE(boxes, 1);
    QCOMPARE(shownUnderTheBox, (QStringList{u"99:0:2"_s, u"99:0:3"_s, u"99:0:5"_s}));
    QVERIFY(w.Timer1->Enabled());
}

void ClockDisplayTest::clockRunsOnUnderTheRealTimeOutBox()
{
    // The real modal box, opened by the refresh that shows 99 minutes: a
    // minute passes under it, and the refreshes go on from inside it.
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    Application->SetMessageBoxObserver({});
    startClockAt(fixture, 0x1000);
    QStringList shownUnderTheBox;
    widget_helpers::UnderTheBox under([&] {
        shownUnderTheBox << captions(w);
        fixture.pass(60'000);
        shownUnderTheBox << captions(w);
    });

    fixture.advance(99 * 60'000);
    fixture.pass(10);
    QVERIFY(under.ran);
    QCOMPARE(under.mostOpen, 1);
    QCOMPARE(shownUnderTheBox.size(), 2);
    QCOMPARE(shownUnderTheBox.first(), u"99:0:0"_s);
    QCOMPARE(shownUnderTheBox.last(), u"100:0:0"_s);
    QVERIFY(w.Timer1->Enabled());
    QCOMPARE(Application->OpenBoxes(), 0);
}

void ClockDisplayTest::clearShowsZeros()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    startClockAt(fixture, 0x1000);
    QVERIFY(fixture.refresh(750'450));
    fixture.press(Qt::Key_Space);
    QCOMPARE(captions(w), u"12:30:45"_s);
    // Marks on the placeholders show which of them the clearing writes.
    w.LB_02->SetCaption(u"x"_s);
    w.LB_03->SetCaption(u"x"_s);
    w.LB_ZEHNER->SetCaption(u"x"_s);

    w.ClearClockDisplay();
    QCOMPARE(captions(w), u"0:0:0"_s);
    QCOMPARE(w.LB_02->Caption(), u"0"_s);
    QCOMPARE(w.LB_03->Caption(), u"0"_s);
    QCOMPARE(w.LB_ZEHNER->Caption(), u"x"_s);
    QVERIFY(w.ClockReadsZero());
    QVERIFY(!w.Timer1->Enabled());
}

void ClockDisplayTest::readsZero_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("hundredths");
    QTest::addColumn<bool>("zero");

    QTest::newRow("cleared") << u"0"_s << u"0"_s << u"0"_s << true;
    QTest::newRow("a hundredth") << u"0"_s << u"0"_s << u"1"_s << false;
    QTest::newRow("a second") << u"0"_s << u"1"_s << u"0"_s << false;
    QTest::newRow("a minute") << u"1"_s << u"0"_s << u"0"_s << false;
    QTest::newRow("zero with a leading zero") << u"0"_s << u"0"_s << u"00"_s << false;
    QTest::newRow("empty caption") << u"0"_s << QString() << u"0"_s << false;
}

void ClockDisplayTest::readsZero()
{
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, hundredths);
    QFETCH(bool, zero);

    FormFixture fixture;
    TForm1 &w = fixture.window();
    w.LB_MINUTEN->SetCaption(minutes);
    w.LB_SEKUNDEN->SetCaption(seconds);
    w.LB_HUNDER->SetCaption(hundredths);
    QCOMPARE(w.ClockReadsZero(), zero);
}

QTEST_MAIN(ClockDisplayTest)
#include "clock_display_test.moc"

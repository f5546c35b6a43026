// SPDX-License-Identifier: GPL-3.0-or-later
// The window following a Stackmat-style competition timer: packets as the
// decoder hands them over, on virtual time, mixed with the solver's own keys
// and clicks; then what the list, the clock and the start signal show.
//
// Beside the steps of session_script.h, a script here has:
//   pC0      one packet: its status (I, A, S, L, R, C, or _ for running) and
//            time in ms; pS500*3 the same packet three times. The window acts
//            on a packet only when the one before it agrees, so what the
//            timer shows is written at least twice: pC0*2
//   r0-2000  the timer running from 0 to 2000 ms: a running packet every
//            100 ms, the tick count moving 100 ms after each, Timer1 ticking
#include "session_script.h"

#include "stopwatch/stackmat/stackmat_decoder.h"

using namespace Qt::StringLiterals;
using session_script::entries;
using session_script::lampSet;
using session_script::lampsShown;
using session_script::signalColour;

namespace {

// Sets status and time only. Whatever else a Packet holds, such as its generation and end sample,
// stays as construction left it, so the scripts here cannot vary those.
stackmat::Packet packetOf(QChar status, int timeMs)
{
    stackmat::Packet packet;
    packet.status = static_cast<stackmat::Status>(status == u'_' ? ' ' : status.toLatin1());
    packet.timeMs = timeMs;
    return packet;
}

// Plays the words from left to right. Packets of a p word go straight to the window and move no
// time, an r word mixes packets with ticks, and other words go to session_script::runWord. The
// first letter is matched by case, so P, the pop command, is not taken for a packet.
void runScript(FormFixture &fixture, const QString &script)
{
    for (const QString &written : script.split(u' ', Qt::SkipEmptyParts)) {
        // pS12345*2 splits into the word pS12345 and the count 2.
        const qsizetype star = written.indexOf(u'*');
        const QString word = star < 0 ? written : written.left(star);
        if (word.startsWith(u'p')) {
            // Without a star the packet goes out once. A count that is no number reads as 0 and
            // sends nothing, without any error.
            for (int i = star < 0 ? 1 : written.mid(star + 1).toInt(); i > 0; --i) {
                fixture.window().StackmatPacket(packetOf(word.at(1), word.mid(2).toInt()));
            }
        } else if (word.startsWith(u'r')) {
            const QStringList span = word.mid(1).split(u'-');
            // The end is exclusive: r0-300 sends 0, 100 and 200, and the tick after the last one
            // brings the time to 300. So r0-1000 followed by nothing leaves the clock at 00:01:00.
            for (int time = span.at(0).toInt(); time < span.at(1).toInt(); time += 100) {
                fixture.window().StackmatPacket(packetOf(u'_', time));
                fixture.refresh(100);
            }
        } else {
            // The word is handed on whole, star included, since the cut above is meant for p words
            // only.
            session_script::runWord(fixture, written);
        }
    }
}

} // namespace

// One table of scripts and one longer run. Each row and each test builds its own FormFixture, so
// no list entry or waiting time carries over.
class StackmatTimerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with follows() by the _data suffix and runs follows() once for each row.
    void follows_data();
    void follows();
    void runsPastTheHourLikeTheWindowsOwnClock();
};

// Each row gives a script and what the window must show after its last word. Clock and list read
// minutes, seconds and hundredths, so 12345 ms is 00:12:34. The list column holds all entries
// joined by spaces, and an empty one means nothing was stored.
void StackmatTimerTest::follows_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("lamps");

    const QString zero = u"00:00:00"_s;
    // A whole attempt up to the stop: 123 running packets, the last at 12200, leave the clock
    // running at 00:12:30. Rows add their stop with a leading space, or the two words would merge.
    const QString solve = u"pI0*2 pL0*2 pC0*2 pA0*2 r0-12300"_s;

    // The start signal as the timer goes.
    QTest::newRow("hands on the pads: hold lamps, no green of its own")
        << u"pI0*2 pL0*2 pC0*2 C3000"_s << QString() << zero << u"START"_s << u"red"_s << false << u"hold"_s;
    QTest::newRow("ready: green") << u"pI0*2 pC0*2 pA0*2"_s << QString() << zero << u"START"_s << u"lime"_s << false
                                  << u"ready"_s;
    QTest::newRow("hands off before ready: idle")
        << u"pI0*2 pC0*2 pI0*2"_s << QString() << zero << u"START"_s << u"red"_s << false << u"idle"_s;
    QTest::newRow("one hand off after ready: not ready")
        << u"pI0*2 pC0*2 pA0*2 pR0*2"_s << QString() << zero << u"START"_s << u"red"_s << false << u"hold"_s;
    QTest::newRow("running: the clock runs")
        << u"pI0*2 pC0*2 pA0*2 r0-1000"_s << QString() << u"00:01:00"_s << u"START"_s << u"lime"_s << true << u"idle"_s;

    // A packet counts only when the one before it agrees.
    QTest::newRow("a single status changes nothing") << u"pI0*2 pC0*2 pA0*2 pC0 pA0 pI0 pA0*2"_s << QString() << zero
                                                     << u"START"_s << u"lime"_s << false << u"ready"_s;
    // The packets _0 and _300 are kept apart by two ready ones, so neither has a running packet
    // before it. The 100 ms at the end would show on the clock if a run had begun.
    QTest::newRow("a single running packet starts nothing") << u"pI0*2 pC0*2 pA0*2 p_0 pA0*2 p_300 C100"_s << QString()
                                                            << zero << u"START"_s << u"lime"_s << false << u"ready"_s;
    // These packets agree, but agreement alone is not enough: the time must also move on from
    // zero.
    QTest::newRow("a running time standing at zero is no run")
        << u"pI0*2 pC0*2 pA0*2 p_0*3"_s << QString() << zero << u"START"_s << u"lime"_s << false << u"ready"_s;
    // 5 ms cuts to 00:00:00, so even three equal stops leave the window ready.
    QTest::newRow("a stop under a hundredth is no stop")
        << u"pI0*2 pC0*2 pA0*2 p_0 pS5*3"_s << QString() << zero << u"START"_s << u"lime"_s << false << u"ready"_s;

    // Stops: the timer's own time, cut to hundredths, waiting for the accept.
    QTest::newRow("stopped") << solve + u" pS12345*2"_s << QString() << u"00:12:34"_s << u"ACCEPT"_s << u"lime"_s
                             << false << u"idle"_s;
    QTest::newRow("stopped, repeated") << solve + u" pS12345*5 C1000"_s << QString() << u"00:12:34"_s << u"ACCEPT"_s
                                       << u"lime"_s << false << u"idle"_s;
    QTest::newRow("a single stop packet stops nothing")
        << solve + u" pS12345"_s << QString() << u"00:12:30"_s << u"START"_s << u"lime"_s << true << u"idle"_s;
    // 83450 is never followed by its equal. The second 12345 is the first packet to confirm the
    // one before it.
    QTest::newRow("a damaged stop, then the timer's") << solve + u" pS83450 pS12345*2"_s << QString() << u"00:12:34"_s
                                                      << u"ACCEPT"_s << u"lime"_s << false << u"idle"_s;
    // Each time comes twice but never twice in a row, so the run goes on. The clock still reads
    // 00:12:30 because p words move no time.
    QTest::newRow("stop packets that disagree stop nothing")
        << solve + u" pS83450 pS12345 pS83450 pS12345"_s << QString() << u"00:12:30"_s << u"START"_s << u"lime"_s
        << true << u"idle"_s;
    // Rounding would give 01:00:00 here; cutting keeps 59.99.
    QTest::newRow("stopped at 59.999 s") << u"pA0*2 r0-59900 pS59999*2"_s << QString() << u"00:59:99"_s << u"ACCEPT"_s
                                         << u"lime"_s << false << u"idle"_s;
    // The window's clock is only at 1000 ms, yet the stop is taken as sent. Judging whether a run
    // can have reached such a time is left to PacketTrust, not to the window.
    QTest::newRow("stopped at 9:59.999") << u"pA0*2 r0-1000 pS599999*2"_s << QString() << u"09:59:99"_s << u"ACCEPT"_s
                                         << u"lime"_s << false << u"idle"_s;
    // The clock has reached 2400 ms when the stop says 2005. A stop may set it back, unlike a
    // running packet.
    QTest::newRow("stopped behind the window's clock") << u"pA0*2 r0-2000 C400 pS2005*2"_s << QString() << u"00:02:00"_s
                                                       << u"ACCEPT"_s << u"lime"_s << false << u"idle"_s;
    // Two equal running times other than zero count as a stop, which is how a timer without a
    // stopped status ends its run.
    QTest::newRow("a timer that sends only idle and running: a standing time is a stop")
        << u"pI0*2 r0-12300 p_12345 p_12345"_s << QString() << u"00:12:34"_s << u"ACCEPT"_s << u"lime"_s << false
        << u"idle"_s;
    QTest::newRow("a standing time, repeated") << u"pI0*2 r0-12300 p_12345*4"_s << QString() << u"00:12:34"_s
                                               << u"ACCEPT"_s << u"lime"_s << false << u"idle"_s;

    // From the stop, the window's own commands.
    QTest::newRow("space accepts") << solve + u" pS12345*2 H U pS12345*3"_s << u"00:12:34"_s << zero << u"START"_s
                                   << u"red"_s << false << u"idle"_s;
    QTest::newRow("reset before the accept changes nothing")
        << solve + u" pS12345*2 pI0*3"_s << QString() << u"00:12:34"_s << u"ACCEPT"_s << u"lime"_s << false
        << u"idle"_s;
    QTest::newRow("reset, then space accepts")
        << solve + u" pS12345*2 pI0*2 H U"_s << u"00:12:34"_s << zero << u"START"_s << u"red"_s << false << u"idle"_s;
    // The stop packets go on after the discard and must not bring the time back.
    QTest::newRow("discard") << solve + u" pS12345*2 D pS12345*2 pI0*2"_s << QString() << zero << u"START"_s << u"red"_s
                             << false << u"idle"_s;
    QTest::newRow("pop") << solve + u" pS12345*2 P pS12345*2"_s << u"POP"_s << zero << u"START"_s << u"red"_s << false
                         << u"idle"_s;
    QTest::newRow("Z") << solve + u" pS12345*2 Z"_s << QString() << zero << u"START"_s << u"red"_s << false
                       << u"idle"_s;
    QTest::newRow("T leaves the stop waiting")
        << solve + u" pS12345*2 T"_s << QString() << u"00:12:34"_s << u"ACCEPT"_s << u"lime"_s << false << u"idle"_s;
    // These hands carry the stopped time, not 0, so they do not announce a next attempt and the
    // time goes on waiting.
    QTest::newRow("hands on the stopped timer change nothing")
        << solve + u" pS12345*2 pC12345*2 pS12345*2"_s << QString() << u"00:12:34"_s << u"ACCEPT"_s << u"lime"_s
        << false << u"idle"_s;
    QTest::newRow("a single running packet while a time waits accepts nothing")
        << solve + u" pS12345*2 p_0 pS12345*2 pI0*2 p_0 pI0*2"_s << QString() << u"00:12:34"_s << u"ACCEPT"_s
        << u"lime"_s << false << u"idle"_s;
    QTest::newRow("a lower time after the accept opens no attempt")
        << solve + u" pS12345*2 H U pS2345*2 pC2345*2 pS2345*2"_s << u"00:12:34"_s << zero << u"START"_s << u"red"_s
        << false << u"idle"_s;
    // The next attempt takes the waiting time, as the space bar's press that
    // arms the next solve takes it.
    QTest::newRow("hands on the reset timer accept, as a held space bar")
        << solve + u" pS12345*2 pI0*2 pC0*2"_s << u"00:12:34"_s << zero << u"START"_s << u"red"_s << false << u"hold"_s;
    // The standing 5000 stops the first run. After the idle packets, _0 and _100 open the next
    // one, which stores 00:05:00 and leaves the clock at 300 ms.
    QTest::newRow("next run of a timer without hands accepts")
        << u"pI0*2 r0-5000 p_5000 p_5000 pI0*2 r0-300"_s << u"00:05:00"_s << u"00:00:30"_s << u"START"_s << u"lime"_s
        << true << u"idle"_s;
    QTest::newRow("two solves") << solve + u" pS12345*2 H U pI0*2 pC0*2 pA0*2 r0-2000 pS2020*2 H U"_s
                                << u"00:12:34 00:02:02"_s << zero << u"START"_s << u"red"_s << false << u"idle"_s;

    // The running clock between packets and when packets are missing.
    QTest::newRow("moved on by packets ahead") << u"pA0*2 r0-300 p_3000 C100 p_3100 C10"_s << QString() << u"00:03:11"_s
                                               << u"START"_s << u"lime"_s << true << u"idle"_s;
    QTest::newRow("a running time too large moves nothing")
        << u"pA0*2 r0-1000 p_83450 r1000-2000"_s << QString() << u"00:02:00"_s << u"START"_s << u"lime"_s << true
        << u"idle"_s;
    // The clock stands at 2500 ms when 2100 arrives. It ignores that time, and 10 ms more make
    // 2510, shown as 00:02:51.
    QTest::newRow("never back for a packet behind") << u"pA0*2 r0-2000 C500 p_2100 C10"_s << QString() << u"00:02:51"_s
                                                    << u"START"_s << u"lime"_s << true << u"idle"_s;
    QTest::newRow("signal lost while running: the clock runs on")
        << u"pA0*2 r0-2000 C1000"_s << QString() << u"00:03:00"_s << u"START"_s << u"lime"_s << true << u"idle"_s;
    QTest::newRow("signal back: the packets set the time")
        << u"pA0*2 r0-2000 C1000 r4000-5000 pS5432*2"_s << QString() << u"00:05:43"_s << u"ACCEPT"_s << u"lime"_s
        << false << u"idle"_s;
    // 1500 waits for a packet that agrees, and 1600 starts the clock. Four ticks of 100 ms from
    // there reach 2000; counted from zero they would show only 00:00:40.
    QTest::newRow("the start missed: the first running packets start from their time")
        << u"pI0*2 pC0*2 pA0*2 C2000 r1500-2000"_s << QString() << u"00:02:00"_s << u"START"_s << u"lime"_s << true
        << u"idle"_s;
    // Having seen the timer ready is enough to take a stop with no running packet before it. A
    // stop on show with no ready before it is left alone.
    QTest::newRow("the whole run missed: the stop is still taken")
        << u"pI0*2 pC0*2 pA0*2 C5000 pS4567*2"_s << QString() << u"00:04:56"_s << u"ACCEPT"_s << u"lime"_s << false
        << u"idle"_s;
    QTest::newRow("reset while running: the attempt is gone")
        << u"pA0*2 r0-2000 pI0*2 C100"_s << QString() << zero << u"START"_s << u"red"_s << false << u"idle"_s;

    // The window's commands during a run the timer drives.
    QTest::newRow("space stops; the timer's stop then sets its time")
        << u"pA0*2 r0-2000 H U pS2345*2"_s << QString() << u"00:02:34"_s << u"ACCEPT"_s << u"lime"_s << false
        << u"idle"_s;
    // The space bar's 2000 ms waits until the timer's stop replaces it with 4345. Stops repeated
    // after the accept must not add a second entry.
    QTest::newRow("space stops; the timer's stop comes later, and one accept takes it")
        << u"pA0*2 r0-2000 H U C3000 pS4345*3 H U pS4345*3"_s << u"00:04:34"_s << zero << u"START"_s << u"red"_s
        << false << u"idle"_s;
    // Once 00:02:00 is stored, the late 2345 neither changes that entry nor adds another.
    QTest::newRow("space stops and accepts before the timer's stop: one entry")
        << u"pA0*2 r0-2000 H U H U pS2345*3 pI0*2"_s << u"00:02:00"_s << zero << u"START"_s << u"red"_s << false
        << u"idle"_s;
    QTest::newRow("space stops, the timer's stop is lost: hands on the reset timer take the space bar's time")
        << u"pA0*2 r0-2000 H U pI0*2 pC0*2 pA0*2 r0-1000 pS1000*2"_s << u"00:02:00"_s << u"00:01:00"_s << u"ACCEPT"_s
        << u"lime"_s << false << u"idle"_s;
    // No idle or hands packet comes between the runs. Running times that begin again from 0 are
    // enough to store the waiting time and open the next attempt.
    QTest::newRow("space stops, the timer's stop is lost: the next run takes the space bar's time")
        << u"pA0*2 r0-2000 H U C3000 r0-1000 pS1000*2"_s << u"00:02:00"_s << u"00:01:00"_s << u"ACCEPT"_s << u"lime"_s
        << false << u"idle"_s;
    QTest::newRow("Z abandons the run; the rest of it is not followed")
        << u"pA0*2 r0-2000 Z r2000-5000 pS5000*2"_s << QString() << zero << u"START"_s << u"red"_s << false
        << u"idle"_s;
    // The idle packets end the abandoned run, and from them on the timer is followed again.
    QTest::newRow("after Z, the next attempt is followed")
        << u"pA0*2 r0-2000 Z r2000-5000 pS5000*2 pI0*2 pC0*2 pA0*2 r0-1000 pS1000*2"_s << QString() << u"00:01:00"_s
        << u"ACCEPT"_s << u"lime"_s << false << u"idle"_s;

    // Listening begins in the middle of an attempt.
    QTest::newRow("a stop on show when listening begins is not taken")
        << u"pS12345*3 pC12345*2"_s << QString() << zero << u"START"_s << u"red"_s << false << u"idle"_s;
    // A single idle packet, with none before it to agree, is enough for the run after it to be
    // followed.
    QTest::newRow("idle heard just before a run: it is followed")
        << u"pI0 r0-1000"_s << QString() << u"00:01:00"_s << u"START"_s << u"lime"_s << true << u"idle"_s;
    QTest::newRow("nor a run under way") << u"r5000-5500 p_5500*2"_s << QString() << zero << u"START"_s << u"red"_s
                                         << false << u"idle"_s;

    // The keys beside the timer work as ever.
    QTest::newRow("a solve on the space bar beside an idle timer")
        << u"pI0 H pI0 G pI0 U pI0 C1234 pI0 H pI0 U pI0 H U pI0"_s << u"00:01:23"_s << zero << u"START"_s << u"red"_s
        << false << u"idle"_s;
    // The hands were on the pads before the stop and no reset came between, so their packets do
    // not accept the waiting time.
    QTest::newRow("hands resting on the pads during a solve on the space bar")
        << u"pI0*2 pC0*2 H G U C1234 pC0*3 H U pC0*3"_s << QString() << u"00:01:23"_s << u"ACCEPT"_s << u"lime"_s
        << false << u"idle"_s;
    // The clock counts 1234 ms and then the ten ticks of the r word, 2234 in all. Neither the
    // running times nor the stop at 1000 replaces it.
    QTest::newRow("the timer's own run beside a solve on the space bar is not followed")
        << u"pI0*2 pC0*2 pA0*2 H U C1234 r0-1000 H U pS1000*3"_s << QString() << u"00:02:23"_s << u"ACCEPT"_s
        << u"lime"_s << false << u"idle"_s;
    QTest::newRow("hands on the reset timer then take the space bar's time")
        << u"pI0*2 pC0*2 pA0*2 H U C1234 r0-1000 H U pS1000*3 pI0*2 pC0*2"_s << u"00:02:23"_s << zero << u"START"_s
        << u"red"_s << false << u"hold"_s;
}

// Plays one row on a fresh window, then compares everything that row names.
void StackmatTimerTest::follows()
{
    QFETCH(QString, script);
    QFETCH(QString, list);
    QFETCH(QString, clock);
    QFETCH(QString, caption);
    QFETCH(QString, signal);
    QFETCH(bool, running);
    QFETCH(QString, lamps);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    runScript(fixture, script);
    // Adds no time, so the expected clock holds. It matters for scripts ending in a p word, after
    // which runScript makes no refresh.
    fixture.refresh(0);

    // With no entries the join is empty, which compares equal to the null QString() in the rows.
    QCOMPARE(entries(w).join(u' '), list);
    QCOMPARE(fixture.display(), clock);
    QCOMPARE(w.BTN_START->Caption(), caption);
    QCOMPARE(signalColour(w), signal);
    // Tells a running clock from one that merely stands at the right time.
    QCOMPARE(w.Timer1->Enabled(), running);
    QCOMPARE(lampsShown(w), lampSet(lamps));
    QCOMPARE(session_script::errorBoxes(fixture), QStringList());
}

// A timer left running with its signal gone: the window's clock goes on to
// the time-out box at 99 minutes, as in a solve timed on the space bar, and
// a late stop still shows the timer's own time.
void StackmatTimerTest::runsPastTheHourLikeTheWindowsOwnClock()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    runScript(fixture, u"pI0*2 pC0*2 pA0*2 r0-1000"_s);
    // The script leaves the clock at 1000 ms, so this jump lands exactly on 99 minutes, 5940000
    // ms.
    fixture.refresh(99 * 60000 - 1000);
    QCOMPARE(fixture.display(), u"99:00:00"_s);
    QCOMPARE(fixture.boxes.size(), 1);
    QCOMPARE(fixture.boxes.at(0).text, u"Time out!!!"_s);
    // One more minute: the count passes 99 into three digits, and the box must not come a second
    // time.
    fixture.refresh(60000);
    QCOMPARE(w.LB_MINUTEN->Caption(), u"100"_s);
    QCOMPARE(fixture.boxes.size(), 1);
    // The stop is some ninety minutes behind the window's clock and still sets the display.
    runScript(fixture, u"pS599999*2"_s);
    QCOMPARE(fixture.display(), u"09:59:99"_s);
    QCOMPARE(w.BTN_START->Caption(), u"ACCEPT"_s);
}

// The class is declared in this source file, so its generated meta-object code has to be included
// after it.
QTEST_MAIN(StackmatTimerTest)
#include "stackmat_timer_test.moc"

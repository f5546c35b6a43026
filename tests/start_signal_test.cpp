// SPDX-License-Identifier: GPL-3.0-or-later
// The start signal and the space bar, as one table of transitions: a starting
// state reached by a short script, the events that follow, and everything the
// protocol keeps in the controls afterwards (BTN_START's caption, LB_SIG's
// colour, both timers, the clock, the six lamp pictures, the accepted times).
// Then the hold itself on virtual time, with the keyboard repeating the key.
#include "session_script.h"

using namespace Qt::StringLiterals;
using session_script::lampSet;
using session_script::lampsShown;
using session_script::signalColour;

// Each slot is driven by the table its _data partner fills, and each row works on a form of its
// own. transitions() brings the form into a named state, runs an event script and compares what is
// left in the controls, so a row says nothing about how long Timer2 takes: its G step makes the
// timer fire at once. That gap is closed by the hold test, which lets virtual time run and looks
// just before and exactly at 2000 ms.
class StartSignalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data();
    void transitions();
    void holdTurnsGreenTwoSecondsAfterThePress_data();
    void holdTurnsGreenTwoSecondsAfterThePress();
};

void StartSignalTest::transitions_data()
{
    // Every row streams its values in the order and with the types of these columns, and
    // transitions() fetches them by these names. A column added here therefore needs a value in
    // all rows and a QFETCH and comparison there.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("timer1");
    QTest::addColumn<bool>("timer2");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("lamps");
    QTest::addColumn<int>("accepted");

    const QString zero = u"00:00:00"_s;
    // What the clock shows after 1234 ms: seconds and hundredths, with the last digit cut off
    // rather than rounded.
    const QString stopped = u"00:01:23"_s;

    // The states themselves.
    QTest::newRow("idle") << u"idle"_s << QString() << u"START"_s << u"red"_s << false << false << zero << u"idle"_s
                          << 0;
    // A running Timer2 under a red signal is what marks the hold; once it has fired, as in the
    // next row, it is off again and the signal is lime.
    QTest::newRow("holding") << u"holding"_s << QString() << u"START"_s << u"red"_s << false << true << zero
                             << u"hold"_s << 0;
    QTest::newRow("ready") << u"ready"_s << QString() << u"START"_s << u"lime"_s << false << false << zero << u"ready"_s
                           << 0;
    QTest::newRow("running") << u"running"_s << QString() << u"START"_s << u"lime"_s << true << false << stopped
                             << u"idle"_s << 0;
    // This state differs from the next in its lamps alone: the space bar that stopped the clock is
    // still down. The difference matters below, where a repeat of that same press accepts the
    // time.
    QTest::newRow("stopped, press held") << u"stopped, press held"_s << QString() << u"ACCEPT"_s << u"lime"_s << false
                                         << false << stopped << u"hold"_s << 0;
    QTest::newRow("stopped") << u"stopped"_s << QString() << u"ACCEPT"_s << u"lime"_s << false << false << stopped
                             << u"idle"_s << 0;

    // idle
    QTest::newRow("idle: space down holds")
        << u"idle"_s << u"H"_s << u"START"_s << u"red"_s << false << true << zero << u"hold"_s << 0;
    QTest::newRow("idle: short tap") << u"idle"_s << u"H U"_s << u"START"_s << u"red"_s << false << false << zero
                                     << u"idle"_s << 0;
    // The release has switched Timer2 off, so the G that follows finds nothing to fire. Were the
    // timer left on, a short tap would turn the signal green with no key held.
    QTest::newRow("idle: short tap, no green later")
        << u"idle"_s << u"H U G"_s << u"START"_s << u"red"_s << false << false << zero << u"idle"_s << 0;
    QTest::newRow("idle: release of a key alone")
        << u"idle"_s << u"U"_s << u"START"_s << u"red"_s << false << false << zero << u"idle"_s << 0;
    QTest::newRow("idle: another key does nothing")
        << u"idle"_s << u"+A"_s << u"START"_s << u"red"_s << false << false << zero << u"idle"_s << 0;

    // holding
    QTest::newRow("holding: repeats keep the hold")
        << u"holding"_s << u"K K"_s << u"START"_s << u"red"_s << false << true << zero << u"hold"_s << 0;
    QTest::newRow("holding: green 2000 ms after the first press")
        << u"holding"_s << u"K K G"_s << u"START"_s << u"lime"_s << false << false << zero << u"ready"_s << 0;
    QTest::newRow("holding: X11 repeats keep the hold")
        << u"holding"_s << u"X X"_s << u"START"_s << u"red"_s << false << true << zero << u"hold"_s << 0;
    // An X is a release and a press in one. The release half must neither end the hold before
    // green nor start the clock after it: Timer1 is still off at the end, and the second X acts
    // like a plain repeat, which sets END and switches Timer2 on again.
    QTest::newRow("holding: green through X11 repeats")
        << u"holding"_s << u"X G X"_s << u"END"_s << u"lime"_s << false << true << zero << u"ready"_s << 0;
    QTest::newRow("holding: Timer2 fires")
        << u"holding"_s << u"G"_s << u"START"_s << u"lime"_s << false << false << zero << u"ready"_s << 0;
    QTest::newRow("holding: space released")
        << u"holding"_s << u"U"_s << u"START"_s << u"red"_s << false << false << zero << u"idle"_s << 0;
    // Any key's release would end the hold, not just that of the space bar; the A pair shows it,
    // although the press of A means nothing in the idle state.
    QTest::newRow("holding: another key pressed and released")
        << u"holding"_s << u"+A -A"_s << u"START"_s << u"red"_s << false << false << zero << u"idle"_s << 0;
    // After the hold has ended, neither the G nor the late release of the space bar may do
    // anything. The signal is still red, so that release does not start the clock.
    QTest::newRow("holding: ended by another key, no green later")
        << u"holding"_s << u"+A -A G U"_s << u"START"_s << u"red"_s << false << false << zero << u"idle"_s << 0;

    // ready
    QTest::newRow("ready: repeat sets END")
        << u"ready"_s << u"K"_s << u"END"_s << u"lime"_s << false << true << zero << u"ready"_s << 0;
    QTest::newRow("ready: new press sets END")
        << u"ready"_s << u"H"_s << u"END"_s << u"lime"_s << false << true << zero << u"ready"_s << 0;
    // The second firing changes neither caption nor signal, but it leaves Timer2 switched off,
    // where the row for a lone K ends with it on.
    QTest::newRow("ready: Timer2 again after a repeat")
        << u"ready"_s << u"K G"_s << u"END"_s << u"lime"_s << false << false << zero << u"ready"_s << 0;
    QTest::newRow("ready: space released starts")
        << u"ready"_s << u"U"_s << u"START"_s << u"lime"_s << true << false << zero << u"idle"_s << 0;
    // 37 ms give 3 whole hundredths, the rest being cut off.
    QTest::newRow("ready: started clock counts from the release")
        << u"ready"_s << u"U C37"_s << u"START"_s << u"lime"_s << true << false << u"00:00:03"_s << u"idle"_s << 0;
    // A repeat before the release leaves END in the caption, and starting the clock does not put
    // START back. The caption therefore does not tell whether the clock runs; Timer1 does.
    QTest::newRow("ready: END kept through the run")
        << u"ready"_s << u"K U C1234"_s << u"END"_s << u"lime"_s << true << false << stopped << u"idle"_s << 0;
    QTest::newRow("ready: END run stopped")
        << u"ready"_s << u"K U C1234 H"_s << u"ACCEPT"_s << u"lime"_s << false << false << stopped << u"hold"_s << 0;
    // Releasing A puts the lamps out but does not start the clock, and the signal stays lime.
    QTest::newRow("ready: another key released")
        << u"ready"_s << u"+A -A"_s << u"START"_s << u"lime"_s << false << false << zero << u"idle"_s << 0;
    QTest::newRow("ready: space pressed after another key's release")
        << u"ready"_s << u"-A H"_s << u"END"_s << u"lime"_s << false << true << zero << u"hold"_s << 0;
    // The signal is still lime after A is released, so the next press and release start the clock
    // without another 2000 ms of holding. The G step is absent on purpose: 500 ms after the
    // release the clock shows 50 hundredths.
    QTest::newRow("ready: starts at once after another key's release")
        << u"ready"_s << u"-A H U C500"_s << u"END"_s << u"lime"_s << true << false << u"00:00:50"_s << u"idle"_s << 0;

    // running
    QTest::newRow("running: refresh moves on")
        << u"running"_s << u"C1000"_s << u"START"_s << u"lime"_s << true << false << u"00:02:23"_s << u"idle"_s << 0;
    QTest::newRow("running: space down stops")
        << u"running"_s << u"H"_s << u"ACCEPT"_s << u"lime"_s << false << false << stopped << u"hold"_s << 0;
    QTest::newRow("running: stopped clock stays")
        << u"running"_s << u"H C5000 U"_s << u"ACCEPT"_s << u"lime"_s << false << false << stopped << u"idle"_s << 0;
    QTest::newRow("running: space released")
        << u"running"_s << u"U"_s << u"START"_s << u"lime"_s << true << false << stopped << u"idle"_s << 0;
    QTest::newRow("running: another key")
        << u"running"_s << u"+A -A"_s << u"START"_s << u"lime"_s << true << false << stopped << u"idle"_s << 0;
    // While the clock still reads zero, a press is not taken as a stop. It is handled as in the
    // ready state, with END and Timer2 switched on, and Timer1 goes on running beneath it. This is
    // why the stopping rows start from a clock that has moved.
    QTest::newRow("running at zero: press arms")
        << u"running at zero"_s << u"H"_s << u"END"_s << u"lime"_s << true << true << zero << u"idle"_s << 0;
    QTest::newRow("running at zero: Timer2 shows green over the clock")
        << u"running at zero"_s << u"H C1234 G"_s << u"END"_s << u"lime"_s << true << false << stopped << u"ready"_s
        << 0;

    // stopped
    QTest::newRow("stopped: stopping press released") << u"stopped, press held"_s << u"U"_s << u"ACCEPT"_s << u"lime"_s
                                                      << false << false << stopped << u"idle"_s << 0;
    QTest::newRow("stopped: another key released")
        << u"stopped"_s << u"+A -A"_s << u"ACCEPT"_s << u"lime"_s << false << false << stopped << u"idle"_s << 0;
    QTest::newRow("stopped: press accepts and arms")
        << u"stopped"_s << u"H"_s << u"START"_s << u"red"_s << false << true << zero << u"hold"_s << 1;
    QTest::newRow("stopped: accepting press released early")
        << u"stopped"_s << u"H U"_s << u"START"_s << u"red"_s << false << false << zero << u"idle"_s << 1;
    QTest::newRow("stopped: accepting press held to green")
        << u"stopped"_s << u"H G"_s << u"START"_s << u"lime"_s << false << false << zero << u"ready"_s << 1;
    QTest::newRow("stopped: accepting press starts the next solve")
        << u"stopped"_s << u"H G U C2000"_s << u"START"_s << u"lime"_s << true << false << u"00:02:00"_s << u"idle"_s
        << 1;
    // The press that stopped the clock is still down, and its first repeat already accepts the
    // time and begins the next hold. The count of 1 here and in the row with three repeats shows
    // that later repeats add no second entry.
    QTest::newRow("stopped: first repeat accepts and arms")
        << u"stopped, press held"_s << u"K"_s << u"START"_s << u"red"_s << false << true << zero << u"hold"_s << 1;
    QTest::newRow("stopped: later repeats only hold")
        << u"stopped, press held"_s << u"K K K"_s << u"START"_s << u"red"_s << false << true << zero << u"hold"_s << 1;
    QTest::newRow("stopped: held through repeats, green, release starts")
        << u"stopped, press held"_s << u"K K G U C40"_s << u"START"_s << u"lime"_s << true << false << u"00:00:04"_s
        << u"idle"_s << 1;

    // Z abandons the attempt from any state.
    QTest::newRow("holding: Z") << u"holding"_s << u"+Z -Z"_s << u"START"_s << u"red"_s << false << false << zero
                                << u"idle"_s << 0;
    // The K has set END and switched Timer2 on; the press of Z alone takes back both, with no
    // release needed.
    QTest::newRow("ready: Z") << u"ready"_s << u"K +Z"_s << u"START"_s << u"red"_s << false << false << zero
                              << u"idle"_s << 0;
    QTest::newRow("running: Z") << u"running"_s << u"+Z C100"_s << u"START"_s << u"red"_s << false << false << zero
                                << u"idle"_s << 0;
    // The press after Z begins a new hold, and the list stays empty: the stopped time was dropped,
    // not accepted.
    QTest::newRow("stopped: Z") << u"stopped"_s << u"+Z -Z H"_s << u"START"_s << u"red"_s << false << true << zero
                                << u"hold"_s << 0;
}

void StartSignalTest::transitions()
{
    QFETCH(QString, from);
    QFETCH(QString, events);
    QFETCH(QString, caption);
    QFETCH(QString, signal);
    QFETCH(bool, timer1);
    QFETCH(bool, timer2);
    QFETCH(QString, clock);
    QFETCH(QString, lamps);
    QFETCH(int, accepted);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    // The rows with no events compare the state right after this script. If one of them fails,
    // look at the script before the rows that build on it.
    session_script::run(fixture, session_script::scriptTo(from));
    session_script::run(fixture, events);

    QCOMPARE(w.BTN_START->Caption(), caption);
    QCOMPARE(signalColour(w), signal);
    QCOMPARE(w.Timer1->Enabled(), timer1);
    QCOMPARE(w.Timer2->Enabled(), timer2);
    QCOMPARE(fixture.display(), clock);
    // Ties the form's own test for zero to the text on show, since the handling of a press depends
    // on whether the clock has left zero.
    QCOMPARE(w.ClockReadsZero(), clock == u"00:00:00"_s);
    QCOMPARE(lampsShown(w), lampSet(lamps));
    QCOMPARE(w.LBOX_ZEIT->Items()->Count(), accepted);
    // value(0) gives a default entry when the list is empty, so the message can be built in either
    // case.
    QVERIFY2(fixture.boxes.isEmpty(), qPrintable(fixture.boxes.value(0).text));
}

void StartSignalTest::holdTurnsGreenTwoSecondsAfterThePress_data()
{
    // The space bar goes down at 0 (after a tap of `tap` ms and a pause, if
    // given) and is held; the keyboard repeats it after 300 ms, 30 times a
    // second, in the given way. The signal must turn green exactly 2000 ms
    // after the press that began the hold.
    QTest::addColumn<QString>("repeats");
    QTest::addColumn<DWORD>("tap");

    QTest::newRow("no repeats") << QString() << DWORD(0);
    QTest::newRow("repeated key-downs") << u"K"_s << DWORD(0);
    QTest::newRow("X11 repeats, a release and a press each") << u"X"_s << DWORD(0);
    // The tap begins at 0, ends at 1500 and is followed by 400 ms of pause. If its Timer2 ran on,
    // green would come 100 ms into the new hold instead of 2000.
    QTest::newRow("repeated key-downs after a short tap") << u"K"_s << DWORD(1'500);
}

void StartSignalTest::holdTurnsGreenTwoSecondsAfterThePress()
{
    QFETCH(QString, repeats);
    QFETCH(DWORD, tap);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    if (tap > 0) {
        // A tap that ends before green: its 2000 ms count for nothing.
        fixture.press(Qt::Key_Space);
        fixture.pass(tap);
        fixture.release(Qt::Key_Space);
        fixture.pass(400);
        QCOMPARE(signalColour(w), u"red"_s);
    }
    // Taken before the press, so that all moments below count from it, whatever a tap has already
    // used up.
    const DWORD pressed = fixture.ticks;
    fixture.press(Qt::Key_Space);

    // Held to the given moment, the keyboard repeating the key meanwhile.
    DWORD nextRepeat = 300;
    // Moments must be passed in rising order. The waits are differences of DWORDs, and a moment
    // already gone by would wrap round to a huge wait. nextRepeat lives outside the lambda, so a
    // later call carries on with the repeats where the last one stopped.
    const auto holdUntil = [&](DWORD until) {
        while (!repeats.isEmpty() && nextRepeat <= until) {
            fixture.pass(pressed + nextRepeat - fixture.ticks);
            session_script::run(fixture, repeats);
            nextRepeat += 33;
        }
        fixture.pass(pressed + until - fixture.ticks);
    };

    // Repeats fall at 300, 333, 366 and so on, the last before this moment at 1983. If a repeat
    // restarted Timer2, green would be far off at 2000.
    holdUntil(1'999);
    QCOMPARE(signalColour(w), u"red"_s);
    QVERIFY(w.Timer2->Enabled());
    QCOMPARE(lampsShown(w), lampSet(u"hold"_s));

    // The next repeat is due at 2016, so no key event falls in this last millisecond and the
    // change to green is Timer2's doing.
    holdUntil(2'000);
    QCOMPARE(signalColour(w), u"lime"_s);
    QCOMPARE(lampsShown(w), lampSet(u"ready"_s));

    // Held on, green stays; the release starts the clock from zero there.
    holdUntil(3'000);
    QCOMPARE(signalColour(w), u"lime"_s);
    QCOMPARE(lampsShown(w), lampSet(u"ready"_s));
    // The repeat at 2016 is the first to find the signal green, and it sets END. Without repeats
    // nothing touches the caption.
    QCOMPARE(w.BTN_START->Caption(), repeats.isEmpty() ? u"START"_s : u"END"_s);
    fixture.release(Qt::Key_Space);
    fixture.pass(1'234);
    // Counted from the release at 3000. A clock started at green would show 00:02:23 here.
    QCOMPARE(fixture.display(), u"00:01:23"_s);
    QVERIFY(w.Timer1->Enabled());
}

QTEST_MAIN(StartSignalTest)
#include "start_signal_test.moc"

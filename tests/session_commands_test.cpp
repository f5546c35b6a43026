// SPDX-License-Identifier: GPL-3.0-or-later
// The session commands: new session (picture and key Z), discard, POP and
// the time query, each from every state of the stopwatch; the keys with
// modifiers held; and the picture buttons under every mix of mouse buttons,
// thumb buttons and wheel included.
#include "session/time_entries/time_entries.h"
#include "session_script.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The stopwatch in one line: BTN_START's caption, LB_SIG's colour, both
// timers, the clock and the lamps.
QString stopwatch(FormFixture &fixture)
{
    TForm1 &w = fixture.window();
    return w.BTN_START->Caption() + u' ' + session_script::signalColour(w) +
           (w.Timer1->Enabled() ? u" timer1 on"_s : u" timer1 off"_s) +
           (w.Timer2->Enabled() ? u" timer2 on"_s : u" timer2 off"_s) + u' ' + fixture.display() + u' ' +
           session_script::lampsShown(w);
}

const QString idleStopwatch = u"START red timer1 off timer2 off 00:00:00 B_R- B_GA+ B_GR- B_GA1+ B_HR- B_HG-"_s;

// The states of the stopwatch a command can meet.
const QStringList stopwatchStates{u"idle"_s, u"holding"_s, u"ready"_s, u"running"_s, u"stopped"_s};

// The mouse buttons by the letter that names them in an event.
Qt::MouseButton buttonNamed(QChar letter)
{
    switch (letter.unicode()) {
    case u'R':
        return Qt::RightButton;
    case u'M':
        return Qt::MiddleButton;
    case u'B':
        return Qt::BackButton;
    case u'F':
        return Qt::ForwardButton;
    case u'X':
        return Qt::ExtraButton4;
    default:
        return Qt::LeftButton;
    }
}

// A turn of the wheel over a point, one notch up or down, as the window
// gets it from the platform.
void turnWheel(FormFixture &fixture, QPoint at, int notches)
{
    QWidget &window = fixture.window();
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
}

// Mouse events on a picture, one word each: L, R or M for the left, right
// or middle button, B and F for a mouse's back and forward (thumb) buttons,
// X for a further one, + pressed on the picture, - released on it, -@
// released far from it, L2 the second press of a double click (B2 the same
// with the back button); W+ and W- a notch of the wheel up or down over it.
void mouse(FormFixture &fixture, const TImage *picture, const QString &event)
{
    const QPoint on = picture->BoundsRect().center();
    const QPoint away(5, 5);
    const Qt::MouseButton button = buttonNamed(event.at(0));
    if (event.startsWith(u'W')) {
        turnWheel(fixture, on, event.endsWith(u'+') ? 1 : -1);
    } else if (event.endsWith(u'+')) {
        fixture.mousePress(on, button);
    } else if (event.endsWith(u'2')) {
        QTest::mouseDClick(&fixture.window(), button, Qt::NoModifier, on);
    } else if (event.endsWith(u"-@"_s)) {
        fixture.mouseRelease(away, button);
    } else {
        fixture.mouseRelease(on, button);
    }
}

} // namespace

class SessionCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandInEveryState_data();
    void commandInEveryState();
    void timeQuery_data();
    void timeQuery();
    void keysWithModifiers_data();
    void keysWithModifiers();
    void pictureButtons_data();
    void pictureButtons();
};

void SessionCommandsTest::commandInEveryState_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("newScramble");

    // Before each, one time of 00:10:00 has been accepted.
    for (const QString &state : stopwatchStates) {
        const QString script = session_script::scriptTo(state);
        QTest::addRow("%s: new session by picture", qPrintable(state))
            << script << u"R"_s << u"[] ss= ps=00:10:00 cubes= sel=-1 title=Kronolux Timer"_s << true;
        QTest::addRow("%s: new session by Z", qPrintable(state))
            << script << u"Z"_s << u"[] ss= ps=00:10:00 cubes= sel=-1 title=Kronolux Timer"_s << false;
        QTest::addRow("%s: discard", qPrintable(state))
            << script << u"D"_s << u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s << true;
        QTest::addRow("%s: POP", qPrintable(state))
            << script << u"P"_s << u"[00:10:00, POP] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s
            << true;
    }
}

void SessionCommandsTest::commandInEveryState()
{
    QFETCH(QString, to);
    QFETCH(QString, command);
    QFETCH(QString, session);
    QFETCH(bool, newScramble);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    session_script::run(fixture, u"A10000 "_s + to);
    const QString scramble = w.LB_ZUEGE->Caption();
    w.LB_SA->SetCaption(u"x"_s);
    w.LB_SAA->SetCaption(u"x"_s);

    session_script::run(fixture, command);
    QCOMPARE(session_script::state(w), session);
    QCOMPARE(stopwatch(fixture), idleStopwatch);
    QCOMPARE(w.LB_ZUEGE->Caption() != scramble, newScramble);
    QCOMPARE(w.LB_ZUEGE->Caption().size(), 75);
    QVERIFY(!w.LB_DIVER->Visible());
    const bool newSession = command == u"R"_s || command == u"Z"_s;
    QCOMPARE(w.LB_SA->Caption(), newSession ? QString() : u"x"_s);
    QCOMPARE(w.LB_SAA->Caption(), newSession ? QString() : u"x"_s);
    QCOMPARE(PopCount, int(session_script::entries(w).count(PopEntry)));

    // Nothing runs on: a stopped or running time is gone, and the next
    // press of the space bar arms a new hold instead of accepting.
    QVERIFY(!fixture.refresh(500));
    QVERIFY(!fixture.fireTimer2());
    fixture.press(Qt::Key_Space);
    QCOMPARE(stopwatch(fixture), u"START red timer1 off timer2 on 00:00:00 B_R+ B_GA- B_GR- B_GA1+ B_HR+ B_HG-"_s);
    fixture.release(Qt::Key_Space);
    QCOMPARE(stopwatch(fixture), idleStopwatch);
    QCOMPARE(session_script::state(w), session);
    QCOMPARE(session_script::errorBoxes(fixture), QStringList());
}

void SessionCommandsTest::timeQuery_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("text");

    QTest::newRow("idle") << u""_s << u"Time: 00:00:00"_s;
    QTest::newRow("holding") << u"H"_s << u"Time: 00:00:00"_s;
    QTest::newRow("ready") << u"H G"_s << u"Time: 00:00:00"_s;
    QTest::newRow("running") << u"H G U C750450"_s << u"Time: 12:30:45"_s;
    QTest::newRow("stopped") << u"S65070"_s << u"Time: 01:05:07"_s;
    QTest::newRow("stopped past 100 minutes") << u"S6065070"_s << u"Time: 101:05:07"_s;
    QTest::newRow("after an accept") << u"A65070"_s << u"Time: 00:00:00"_s;
}

void SessionCommandsTest::timeQuery()
{
    QFETCH(QString, script);
    QFETCH(QString, text);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    session_script::run(fixture, u"A10000 "_s + script);
    const QString sessionBefore = session_script::state(w);
    const QString stopwatchBefore = stopwatch(fixture);
    const QString scramble = w.LB_ZUEGE->Caption();
    fixture.boxes.clear();

    // The key-down asks; its release is a key release like any other for
    // the start signal.
    fixture.press(Qt::Key_T);
    QCOMPARE(fixture.boxes.size(), 1);
    QCOMPARE(fixture.boxes.at(0).text, text);
    QVERIFY(!fixture.boxes.at(0).error);
    QCOMPARE(session_script::state(w), sessionBefore);
    QCOMPARE(stopwatch(fixture), stopwatchBefore);
    QCOMPARE(w.LB_ZUEGE->Caption(), scramble);
    QVERIFY(w.LB_DIVER->Visible());
    fixture.release(Qt::Key_T);
}

void SessionCommandsTest::keysWithModifiers_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("repeated");

    QTest::newRow("Z") << Qt::Key_Z << Qt::KeyboardModifiers() << false;
    QTest::newRow("shift Z") << Qt::Key_Z << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("control Z") << Qt::Key_Z << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("alt Z") << Qt::Key_Z << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("Z repeated by the keyboard") << Qt::Key_Z << Qt::KeyboardModifiers() << true;
    QTest::newRow("T") << Qt::Key_T << Qt::KeyboardModifiers() << false;
    QTest::newRow("shift T") << Qt::Key_T << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("control alt T") << Qt::Key_T << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                                   << false;
}

void SessionCommandsTest::keysWithModifiers()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, repeated);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    session_script::run(fixture, u"A10000 S65070"_s);
    fixture.boxes.clear();

    fixture.press(key, repeated, modifiers);
    if (key == Qt::Key_Z) {
        QCOMPARE(session_script::state(w), u"[] ss= ps=00:10:00 cubes= sel=-1 title=Kronolux Timer"_s);
        QCOMPARE(stopwatch(fixture), idleStopwatch);
        QVERIFY(fixture.boxes.isEmpty());
    } else {
        QCOMPARE(fixture.boxes.size(), 1);
        QCOMPARE(fixture.boxes.at(0).text, u"Time: 01:05:07"_s);
        QCOMPARE(w.BTN_START->Caption(), u"ACCEPT"_s);
    }
    fixture.release(key, modifiers);
}

void SessionCommandsTest::pictureButtons_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("events");
    // The picture after each event: + shown, - hidden, ? either.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("acts");

    const QList<std::tuple<const char *, QStringList, QString, int>> sequences{
        {"left click", {u"L+"_s, u"L-"_s}, u"-+"_s, 1},
        {"left released away", {u"L+"_s, u"L-@"_s}, u"-+"_s, 1},
        {"double click", {u"L+"_s, u"L-"_s, u"L2"_s, u"L-"_s}, u"-+-+"_s, 2},
        {"right click", {u"R+"_s, u"R-"_s}, u"++"_s, 0},
        {"right released away", {u"R+"_s, u"R-@"_s}, u"++"_s, 0},
        {"middle click", {u"M+"_s, u"M-"_s}, u"++"_s, 0},
        {"right click while left held", {u"L+"_s, u"R+"_s, u"R-"_s, u"L-"_s}, u"--?+"_s, 1},
        {"left released before right", {u"L+"_s, u"R+"_s, u"L-"_s, u"R-"_s}, u"--++"_s, 1},
        {"left click while right held", {u"R+"_s, u"L+"_s, u"L-"_s, u"R-"_s}, u"+-++"_s, 1},
        {"right released away while left held", {u"L+"_s, u"R+"_s, u"R-@"_s, u"L-@"_s}, u"--?+"_s, 1},
        // A mouse's further buttons and its wheel have no part in the
        // pictures: they neither press one in nor run its command, and a
        // left click around them works as ever.
        {"back click", {u"B+"_s, u"B-"_s}, u"++"_s, 0},
        {"back released away", {u"B+"_s, u"B-@"_s}, u"++"_s, 0},
        {"back double click", {u"B+"_s, u"B-"_s, u"B2"_s, u"B-"_s}, u"++++"_s, 0},
        {"forward click", {u"F+"_s, u"F-"_s}, u"++"_s, 0},
        {"extra button click", {u"X+"_s, u"X-"_s}, u"++"_s, 0},
        {"wheel up and down", {u"W+"_s, u"W-"_s}, u"++"_s, 0},
        {"back click, then left click", {u"B+"_s, u"B-"_s, u"L+"_s, u"L-"_s}, u"++-+"_s, 1},
        {"forward click while left held", {u"L+"_s, u"F+"_s, u"F-"_s, u"L-"_s}, u"---+"_s, 1},
        {"left released before back", {u"L+"_s, u"B+"_s, u"L-"_s, u"B-"_s}, u"--++"_s, 1},
        {"left click while forward held", {u"F+"_s, u"L+"_s, u"L-"_s, u"F-"_s}, u"+-++"_s, 1},
        {"wheel while left held", {u"L+"_s, u"W-"_s, u"L-"_s}, u"--+"_s, 1},
    };
    for (const char *picture : {"IM1", "IM_D1", "IM_P1", "IM_E1"}) {
        for (const auto &[name, events, shown, acts] : sequences) {
            // The Edit picture only looks pressed.
            const int expected = QByteArrayView(picture) == "IM_E1" ? 0 : acts;
            QTest::addRow("%s: %s", picture, name) << QString::fromLatin1(picture) << events << shown << expected;
        }
    }
}

void SessionCommandsTest::pictureButtons()
{
    QFETCH(QString, picture);
    QFETCH(QStringList, events);
    QFETCH(QString, shown);
    QFETCH(int, acts);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    session_script::run(fixture, u"A10000 S1234"_s);
    const QString sessionBefore = session_script::state(w);
    const QString scramble = w.LB_ZUEGE->Caption();
    fixture.calendar += 1;

    const TImage *image = w.findChild<TImage *>(picture);
    QVERIFY(image);
    for (qsizetype i = 0; i < events.size(); ++i) {
        mouse(fixture, image, events.at(i));
        const QChar expected = shown.at(i);
        if (expected != u'?') {
            QVERIFY2(image->Visible() == (expected == u'+'), qPrintable(u"after "_s + events.at(i)));
        }
    }

    // The command ran as often as the left button was released: a new
    // session empties the list, every command ends the stopped attempt and
    // draws a new scramble, and each POP adds an entry.
    const bool acted = acts > 0;
    QCOMPARE(w.BTN_START->Caption(), acted ? u"START"_s : u"ACCEPT"_s);
    QCOMPARE(w.LB_ZUEGE->Caption() != scramble, acted);
    if (picture == u"IM1"_s) {
        QCOMPARE(session_script::entries(w).isEmpty(), acted);
    } else if (picture == u"IM_P1"_s) {
        QCOMPARE(int(session_script::entries(w).count(PopEntry)), acts);
        QCOMPARE(PopCount, acts);
    } else if (picture == u"IM_D1"_s) {
        QCOMPARE(session_script::entries(w), QStringList{u"00:10:00"_s});
    }
    if (!acted) {
        // The list, the records, the count and the title as they were.
        QCOMPARE(session_script::state(w), sessionBefore);
        QCOMPARE(PopCount, 0);
    }
    QCOMPARE(session_script::errorBoxes(fixture), QStringList());
}

QTEST_MAIN(SessionCommandsTest)
#include "session_commands_test.moc"

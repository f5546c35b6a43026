// SPDX-License-Identifier: GPL-3.0-or-later
// Accepting solves into the session list and keeping the records: one table
// of short sessions (accepts of chosen times, POPs, discards, new sessions)
// with the list, the session best, the personal best, the count of cubes,
// the selection and the title after every step.
#include "session/time_entries/time_entries.h"
#include "session_script.h"

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// One row: each script word with the session's state after it.
void addSession(const char *name, std::initializer_list<std::pair<QString, QString>> steps)
{
    // Both lists grow together from the same pairs, so they have equal length and sessions() can
    // use one index for a step and its state.
    QStringList script;
    QStringList states;
    for (const auto &[step, state] : steps) {
        script.append(step);
        states.append(state);
    }
    QTest::newRow(name) << script << states;
}

} // namespace

// Checks the session through its visible state: sessions() plays a row word by word in one window
// and compares the whole state line after each word, so a wrong intermediate state fails even if a
// later step would hide it. The last test looks at the stopwatch controls, which that line leaves
// out.
class SessionRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessions_data();
    void sessions();
    void acceptLeavesTheStopwatchIdle();
};

void SessionRecordsTest::sessions_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("states");

    // The milliseconds past the last hundredth are cut, not rounded.
    addSession("first accepted time",
               {
                   {u"A12345"_s, u"[00:12:34] ss=00:12:34 ps=00:12:34 cubes=1 sel=0 title=Velantropic Timer"_s},
               });
    // A tie still adds an entry and a cube and moves the selection on to index 1.
    addSession(
        "equal time keeps the records",
        {
            {u"A12340"_s, u"[00:12:34] ss=00:12:34 ps=00:12:34 cubes=1 sel=0 title=Velantropic Timer"_s},
            {u"A12340"_s, u"[00:12:34, 00:12:34] ss=00:12:34 ps=00:12:34 cubes=2 sel=1 title=Velantropic Timer"_s},
        });
    // 18000 ms beats the first entry but not the 15000 ms record, so a comparison with the first
    // entry instead of the best one would show here.
    addSession(
        "faster replaces both records, slower neither",
        {
            {u"A20000"_s, u"[00:20:00] ss=00:20:00 ps=00:20:00 cubes=1 sel=0 title=Velantropic Timer"_s},
            {u"A15000"_s, u"[00:20:00, 00:15:00] ss=00:15:00 ps=00:15:00 cubes=2 sel=1 title=Velantropic Timer"_s},
            {u"A18000"_s,
             u"[00:20:00, 00:15:00, 00:18:00] ss=00:15:00 ps=00:15:00 cubes=3 sel=2 title=Velantropic Timer"_s},
        });
    // 59990 ms is 00:59:99 and 60000 ms is 01:00:00. By seconds alone, 00 would beat 59 and the
    // slower time would take both records.
    addSession(
        "records compare minutes before seconds",
        {
            {u"A59990"_s, u"[00:59:99] ss=00:59:99 ps=00:59:99 cubes=1 sel=0 title=Velantropic Timer"_s},
            {u"A60000"_s, u"[00:59:99, 01:00:00] ss=00:59:99 ps=00:59:99 cubes=2 sel=1 title=Velantropic Timer"_s},
            {u"A9990"_s,
             u"[00:59:99, 01:00:00, 00:09:99] ss=00:09:99 ps=00:09:99 cubes=3 sel=2 title=Velantropic Timer"_s},
        });
    // Z empties the list, the session best and the count and sets the selection to -1, but leaves
    // the personal best. So 30000 ms becomes the session best only, 20000 ms improves just that,
    // and 5000 ms beats both.
    addSession("new session: slower first time is the session best, the personal best stays",
               {
                   {u"A10000"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Velantropic Timer"_s},
                   {u"Z"_s, u"[] ss= ps=00:10:00 cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"A30000"_s, u"[00:30:00] ss=00:30:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s},
                   {u"A20000"_s, u"[00:30:00, 00:20:00] ss=00:20:00 ps=00:10:00 cubes=2 sel=1 title=Kronolux Timer"_s},
                   {u"A5000"_s,
                    u"[00:30:00, 00:20:00, 00:05:00] ss=00:05:00 ps=00:05:00 cubes=3 sel=2 title=Kronolux Timer"_s},
               });
    // Covers both ways to a new session, R and Z. The last time only equals the personal best of
    // 00:09:99, yet it must still fill the emptied session best.
    addSession("new session: a faster first time is a personal best",
               {
                   {u"A20000"_s, u"[00:20:00] ss=00:20:00 ps=00:20:00 cubes=1 sel=0 title=Velantropic Timer"_s},
                   {u"R"_s, u"[] ss= ps=00:20:00 cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"A10000"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s},
                   {u"Z"_s, u"[] ss= ps=00:10:00 cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"A9990"_s, u"[00:09:99] ss=00:09:99 ps=00:09:99 cubes=1 sel=0 title=Kronolux Timer"_s},
                   {u"Z"_s, u"[] ss= ps=00:09:99 cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"A9990"_s, u"[00:09:99] ss=00:09:99 ps=00:09:99 cubes=1 sel=0 title=Kronolux Timer"_s},
               });
    // With only POPs in the list the records and the count stay blank and nothing is selected. The
    // first time then lands at index 2 with cubes=1: the selection is a list position, the count
    // covers times only.
    addSession("POP before the first time of the program",
               {
                   {u"P"_s, u"[POP] ss= ps= cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"P"_s, u"[POP, POP] ss= ps= cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"A12340"_s, u"[POP, POP, 00:12:34] ss=00:12:34 ps=00:12:34 cubes=1 sel=2 title=Kronolux Timer"_s},
                   {u"A20000"_s,
                    u"[POP, POP, 00:12:34, 00:20:00] ss=00:12:34 ps=00:12:34 cubes=2 sel=3 title=Kronolux Timer"_s},
               });
    // The first time is the second entry here, so the session best must start from the first time
    // and not from the entry at index 0.
    addSession(
        "POP before the first time of a new session",
        {
            {u"A10000"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Velantropic Timer"_s},
            {u"R"_s, u"[] ss= ps=00:10:00 cubes= sel=-1 title=Kronolux Timer"_s},
            {u"P"_s, u"[POP] ss= ps=00:10:00 cubes= sel=-1 title=Kronolux Timer"_s},
            {u"A20000"_s, u"[POP, 00:20:00] ss=00:20:00 ps=00:10:00 cubes=1 sel=1 title=Kronolux Timer"_s},
            {u"A5000"_s, u"[POP, 00:20:00, 00:05:00] ss=00:05:00 ps=00:05:00 cubes=2 sel=2 title=Kronolux Timer"_s},
        });
    // A POP appends an entry but leaves the selection at 2. The next accept selects index 4 and
    // shows 4 cubes for five entries.
    addSession(
        "POPs are no cubes; the count waits for the next accept",
        {
            {u"A10000*3"_s,
             u"[00:10:00, 00:10:00, 00:10:00] ss=00:10:00 ps=00:10:00 cubes=3 sel=2 title=Velantropic Timer"_s},
            {u"P"_s,
             u"[00:10:00, 00:10:00, 00:10:00, POP] ss=00:10:00 ps=00:10:00 cubes=3 sel=2 title=Kronolux Timer"_s},
            {u"A11000"_s, u"[00:10:00, 00:10:00, 00:10:00, POP, 00:11:00] ss=00:10:00 ps=00:10:00 cubes=4 sel=4 "
                          u"title=Kronolux Timer"_s},
        });
    // The new session must forget the POPs too: one entry less two stale POPs would not give
    // cubes=1.
    addSession("two POPs, a new session and one time",
               {
                   {u"P*2"_s, u"[POP, POP] ss= ps= cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"Z"_s, u"[] ss= ps= cubes= sel=-1 title=Kronolux Timer"_s},
                   {u"A10000"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s},
               });
    // Neither 5000 ms solve may leave a trace: D drops the first and P puts a POP in place of the
    // second. If either had counted, the session best would read 00:05:00 instead of the 00:06:00
    // accepted at the end.
    addSession("discard and POP of a stopped time",
               {
                   {u"A10000"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Velantropic Timer"_s},
                   {u"S5000"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Velantropic Timer"_s},
                   {u"D"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s},
                   {u"S5000"_s, u"[00:10:00] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s},
                   {u"P"_s, u"[00:10:00, POP] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s},
                   {u"S6000"_s, u"[00:10:00, POP] ss=00:10:00 ps=00:10:00 cubes=1 sel=0 title=Kronolux Timer"_s},
                   {u"H"_s, u"[00:10:00, POP, 00:06:00] ss=00:06:00 ps=00:06:00 cubes=2 sel=2 title=Kronolux Timer"_s},
               });
    // The time query must not accept the stopped time. H accepts it on the press already, and the
    // release in U changes nothing more.
    addSession("a stopped time waits for the accepting press",
               {
                   {u"S5000"_s, u"[] ss= ps= cubes= sel=-1 title=Velantropic Timer"_s},
                   {u"T"_s, u"[] ss= ps= cubes= sel=-1 title=Velantropic Timer"_s},
                   {u"H"_s, u"[00:05:00] ss=00:05:00 ps=00:05:00 cubes=1 sel=0 title=Velantropic Timer"_s},
                   {u"U"_s, u"[00:05:00] ss=00:05:00 ps=00:05:00 cubes=1 sel=0 title=Velantropic Timer"_s},
               });
    // 5999990 ms is 99:59:99 and takes both records from 100:00:00, although as text it sorts
    // after it. In the new session 6060000 ms, or 101:00:00, improves on 110:00:00 but not on the
    // personal best.
    addSession(
        "100 minutes and more",
        {
            {u"A6000000"_s, u"[100:00:00] ss=100:00:00 ps=100:00:00 cubes=1 sel=0 title=Velantropic Timer"_s},
            {u"A6000010"_s,
             u"[100:00:00, 100:00:01] ss=100:00:00 ps=100:00:00 cubes=2 sel=1 title=Velantropic Timer"_s},
            {u"A5999990"_s, u"[100:00:00, 100:00:01, 99:59:99] ss=99:59:99 ps=99:59:99 cubes=3 sel=2 "
                            u"title=Velantropic Timer"_s},
            {u"Z"_s, u"[] ss= ps=99:59:99 cubes= sel=-1 title=Kronolux Timer"_s},
            {u"A6600000"_s, u"[110:00:00] ss=110:00:00 ps=99:59:99 cubes=1 sel=0 title=Kronolux Timer"_s},
            {u"A6060000"_s, u"[110:00:00, 101:00:00] ss=101:00:00 ps=99:59:99 cubes=2 sel=1 title=Kronolux Timer"_s},
        });
}

void SessionRecordsTest::sessions()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, states);

    // One window serves the whole row, since each state builds on the steps before it.
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    for (qsizetype i = 0; i < script.size(); ++i) {
        // A word with a repeat count is a single step: A10000*3 is compared once, after the third
        // solve.
        session_script::runWord(fixture, script.at(i));
        // The step is named in both, so a failure says where it went wrong.
        QCOMPARE(script.at(i) + u" -> "_s + session_script::state(w), script.at(i) + u" -> "_s + states.at(i));
        // PopCount has to agree with the list after each step, also when a new session has emptied
        // it. The cast is there because count() returns a qsizetype.
        QCOMPARE(PopCount, int(session_script::entries(w).count(PopEntry)));
    }
    QCOMPARE(session_script::errorBoxes(fixture), QStringList());
}

// Drives the accepting press and its release separately, because the controls differ between the
// two.
void SessionRecordsTest::acceptLeavesTheStopwatchIdle()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    // S ends with the press that stops the clock and its release, so the time is still waiting and
    // the list is empty.
    session_script::run(fixture, u"S12340"_s);
    const QString scramble = w.LB_ZUEGE->Caption();
    // The key is pressed here without runStep, which would move the calendar itself; the new
    // scramble needs the later time to differ from the old one.
    fixture.calendar += 1;

    // The accepting press: the time goes in, the stopwatch is back at rest
    // with a new scramble, and the same press arms the next hold.
    fixture.press(Qt::Key_Space);
    QCOMPARE(session_script::entries(w), QStringList{u"00:12:34"_s});
    QCOMPARE(fixture.display(), u"00:00:00"_s);
    QCOMPARE(w.BTN_START->Caption(), u"START"_s);
    // Red with Timer2 running is the hold before it turns green; Timer1, which ticks the clock,
    // must be off.
    QCOMPARE(w.LB_SIG->Font()->Color(), clRed);
    QVERIFY(!w.Timer1->Enabled());
    QVERIFY(w.Timer2->Enabled());
    QVERIFY(w.LB_ZUEGE->Caption() != scramble);
    QCOMPARE(w.LB_ZUEGE->Caption().size(), 75);

    // Let go before Timer2 has fired, the hold is called off: the timer stops, and the release
    // must not enter the time a second time.
    fixture.release(Qt::Key_Space);
    QVERIFY(!w.Timer2->Enabled());
    QCOMPARE(session_script::entries(w), QStringList{u"00:12:34"_s});
}

QTEST_MAIN(SessionRecordsTest)
#include "session_records_test.moc"

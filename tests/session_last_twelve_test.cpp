// SPDX-License-Identifier: GPL-3.0-or-later
// The fastest and slowest of the last twelve list entries in the title:
// which entries form the window, "POP" entries inside it, minutes past 99,
// when the report appears and what takes it away again. Ties among a window's
// entries are time_entries_test's.
#include "session_script.h"

using namespace Qt::StringLiterals;

// Runs scripts of solves, POPs, discards and new sessions against a window and compares its title
// with the expected text. The table pairs a script with a title, and its runner plays the script
// through session_script and reads the title back in shortened form. Because that form hides the
// exact wording of a report, titleText checks the full caption once.
class SessionExtremesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsTheLastTwelve_data();
    void reportsTheLastTwelve();
    void titleText();
};

void SessionExtremesTest::reportsTheLastTwelve_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("title");

    QTest::newRow("eleven entries: no report") << u"A10000*11"_s << u"Velantropic Timer"_s;
    QTest::newRow("eleven entries after a POP: no report") << u"P A10000*10"_s << u"Kronolux Timer"_s;
    // The extremes sit at the two ends of the window, and the next row swaps them, so a search
    // that skips either end fails one of the two.
    QTest::newRow("twelve: oldest fastest, newest slowest")
        << u"A5000 A10000*10 A40000"_s << u"fastest 00:05:00 slowest 00:40:00"_s;
    QTest::newRow("twelve: oldest slowest, newest fastest")
        << u"A40000 A10000*10 A5000"_s << u"fastest 00:05:00 slowest 00:40:00"_s;
    QTest::newRow("twelve: both in the middle")
        << u"A20000*4 A9990 A20000*2 A60000 A20000*4"_s << u"fastest 00:09:99 slowest 01:00:00"_s;
    // The window opens at A12000, so neither the 1000 ms nor the 90000 ms entry may show up in the
    // report.
    QTest::newRow("fourteen: outliers before the window take no part")
        << u"A1000 A90000 A12000 A10000*5 A20000 A10000*4 A15000"_s << u"fastest 00:10:00 slowest 00:20:00"_s;
    QTest::newRow("thirteen: the oldest entry has left the window")
        << u"A5000 A40000 A20000*10 A10000"_s << u"fastest 00:10:00 slowest 00:40:00"_s;
    QTest::newRow("all twelve equal") << u"A10000*12"_s << u"fastest 00:10:00 slowest 00:10:00"_s;
    // Twelve entries but only ten times: a POP fills a place in the window without competing for
    // fastest or slowest.
    QTest::newRow("POP entries inside the window")
        << u"A20000*5 P A10000 A30000 P A15000*3"_s << u"fastest 00:10:00 slowest 00:30:00"_s;
    QTest::newRow("POP entries around the only time") << u"P*11 A10000"_s << u"fastest 00:10:00 slowest 00:10:00"_s;
    QTest::newRow("POP takes the report away") << u"A10000*12 P"_s << u"Kronolux Timer"_s;
    QTest::newRow("the next accept brings it back")
        << u"A10000*12 P A20000"_s << u"fastest 00:10:00 slowest 00:20:00"_s;
    QTest::newRow("discard takes the report away") << u"A10000*12 D"_s << u"Kronolux Timer"_s;
    QTest::newRow("a stopped time is no entry yet") << u"A10000*11 S5000"_s << u"Velantropic Timer"_s;
    QTest::newRow("new session: no report before twelve again") << u"A10000*12 Z A10000*11"_s << u"Kronolux Timer"_s;
    // Had the earlier 10000 ms entries survived the reset, the fastest would read 00:10:00.
    QTest::newRow("new session: report at twelve again")
        << u"A10000*12 R A20000*11 A30000"_s << u"fastest 00:20:00 slowest 00:30:00"_s;
    // 6000000 ms is 100:00:00 and 5999990 ms is 99:59:99. Compared as text, 99:59:99 would wrongly
    // come out as the slowest.
    QTest::newRow("minutes past 99") << u"A6000000 A5999990 A10000*10"_s << u"fastest 00:10:00 slowest 100:00:00"_s;
}

void SessionExtremesTest::reportsTheLastTwelve()
{
    QFETCH(QString, script);
    QFETCH(QString, title);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    session_script::run(fixture, script);
    QCOMPARE(session_script::title(w), title);
    QCOMPARE(session_script::errorBoxes(fixture), QStringList());
}

void SessionExtremesTest::titleText()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    session_script::run(fixture, u"A15000*5 A12340 A20010 A15000*5"_s);
    // Read from Caption() directly, since session_script::title would shorten it.
    QCOMPARE(w.Caption(), u"Kronolux Timer  -  Discarded times:  Fastest -[00:12:34]-  Slowest -[00:20:01]-"_s);
}

QTEST_MAIN(SessionExtremesTest)
#include "session_last_twelve_test.moc"

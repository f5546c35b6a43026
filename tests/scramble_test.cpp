// SPDX-License-Identifier: GPL-3.0-or-later
// ALGClick: a new scramble from the calendar second at every call, in place
// of the one shown, and nothing else on the window touched. The turns
// themselves are turns_test's.
#include "form_fixture.h"
#include "scramble_checks.h"

using namespace Qt::StringLiterals;
using scramble_checks::faultOf;
using scramble_checks::scrambleFrom;

// Drives ALGClick on a fixture window and compares the caption of LB_ZUEGE with what scrambleFrom
// draws from the fixture's calendar value. The calendar is the only seed: a test moves it by hand
// to get another scramble and leaves it alone to get the same one. Each test builds its own
// fixture, so no caption or entry carries over.
class ScrambleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void algClickSeedsFromCalendarSecond();
    void algClickReplacesOldScramble_data();
    void algClickReplacesOldScramble();
    void algClickTouchesNothingElse();
};

void ScrambleTest::algClickSeedsFromCalendarSecond()
{
    FormFixture fixture;
    TForm1 &form = fixture.window();
    form.ALGClick(&form);
    const QString first = form.LB_ZUEGE->Caption();
    QVERIFY2(faultOf(first).isEmpty(), qPrintable(first));
    QCOMPARE(first, scrambleFrom(fixture.calendar));

    // Within the same second: the same scramble, whatever was drawn in between.
    RandSeed(12345);
    // Seeding and drawing here moves the generator on, so the next click matches the first only if
    // ALGClick seeds anew.
    RandNext();
    form.ALGClick(form.ALG);
    QCOMPARE(form.LB_ZUEGE->Caption(), first);

    // A second later: another one.
    fixture.calendar += 1;
    form.ALGClick(&form);
    const QString second = form.LB_ZUEGE->Caption();
    QVERIFY2(faultOf(second).isEmpty(), qPrintable(second));
    QVERIFY(second != first);
    QCOMPARE(second, scrambleFrom(fixture.calendar));
}

void ScrambleTest::algClickReplacesOldScramble_data()
{
    QTest::addColumn<QString>("shown");
    QTest::newRow("a few turns") << u"R  U  "_s;
    QTest::newRow("a full scramble") << scrambleFrom(7);
    QTest::newRow("the scramble it would make") << scrambleFrom(1'700'000'000);
    // 80 characters are five more than a scramble's 75, so a tail left standing would fail the
    // comparison.
    QTest::newRow("longer than a scramble") << QString(80, u'x');
    QTest::newRow("ending in a face letter") << u"R  U  F"_s;
}

void ScrambleTest::algClickReplacesOldScramble()
{
    QFETCH(QString, shown);
    FormFixture fixture;
    TForm1 &form = fixture.window();
    // Set before the click, so that the drawing starts with this text in the label.
    form.LB_ZUEGE->SetCaption(shown);
    form.ALGClick(&form);
    QCOMPARE(form.LB_ZUEGE->Caption(), scrambleFrom(fixture.calendar));
}

void ScrambleTest::algClickTouchesNothingElse()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &form = fixture.window();
    fixture.solve(3'210);
    // A running clock.
    fixture.press(Qt::Key_Space);
    // The timer has to fire while the space bar is still held; the release then starts the clock.
    fixture.fireTimer2();
    fixture.release(Qt::Key_Space);
    fixture.refresh(1'500);
    const QString clock = fixture.display();
    const QString title = form.Caption();
    const QString state = form.BTN_START->Caption();

    fixture.calendar += 60;
    form.ALGClick(form.ALG);
    QCOMPARE(form.LB_ZUEGE->Caption(), scrambleFrom(fixture.calendar));
    QVERIFY(form.Timer1->Enabled());
    QCOMPARE(form.BTN_START->Caption(), state);
    QCOMPARE(fixture.display(), clock);
    QCOMPARE(form.Caption(), title);
    // The one entry is the time solved above.
    QCOMPARE(form.LBOX_ZEIT->Items()->Count(), 1);
    QCOMPARE(form.LB_CUBES->Caption(), u"1"_s);
    QVERIFY(fixture.boxes.isEmpty());
}

QTEST_MAIN(ScrambleTest)
#include "scramble_test.moc"

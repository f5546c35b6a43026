// One solve from hold to accept, through the real key events.
#include "form_fixture.h"

using namespace Qt::StringLiterals;

// Plays a single solve of 12345 ms and checks that it reaches the list, both records and the
// count, cut to 00:12:34, and that the clock is back at zero.
class SolveSmokeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptsOneSolve();
};

void SolveSmokeTest::acceptsOneSolve()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    fixture.solve(12'345);
    QCOMPARE(w.LBOX_ZEIT->Items()->Count(), 1);
    QCOMPARE(w.LBOX_ZEIT->Items()->Strings(0), u"00:12:34"_s);
    QCOMPARE(w.LB_SS->Caption(), u"00:12:34"_s);
    QCOMPARE(w.LB_PS->Caption(), u"00:12:34"_s);
    QCOMPARE(w.LB_CUBES->Caption(), u"1"_s);
    QCOMPARE(w.BTN_START->Caption(), u"START"_s);
    QVERIFY(w.ClockReadsZero());
    // Stricter than errorBoxes(): a box of whatever kind fails the test.
    QVERIFY2(fixture.boxes.isEmpty(), qPrintable(fixture.boxes.value(0).text));
}

QTEST_MAIN(SolveSmokeTest)
#include "solve_smoke_test.moc"

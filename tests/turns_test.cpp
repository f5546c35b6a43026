// SPDX-License-Identifier: GPL-3.0-or-later
// The scramble's turns without the window: the move table, the rule that no
// two neighbours share an axis, and the generator that ALGClick calls: the
// shape of a whole scramble, one seed one scramble, and every allowed turn
// equally likely.
#include "scramble/turns/turns.h"
#include "scramble_checks.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;
using namespace scramble_checks;

namespace {

// Pearson's statistic for counts that should all be equal.
double chiSquare(const QList<int> &counts)
{
    double total = 0;
    for (int count : counts) {
        total += count;
    }
    const double expected = total / double(counts.size());
    double statistic = 0;
    for (int count : counts) {
        statistic += (count - expected) * (count - expected) / expected;
    }
    return statistic;
}

// Upper points of the chi-square distribution at p = 1e-6: a fair generator
// stays under them all but once in a million runs, and with fixed seeds the
// run is the same every time.
constexpr double chiSquare17 = 60.13;
constexpr double chiSquare11 = 48.87;

constexpr int sampleSeeds = 18'000;

} // namespace

class TurnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void turnTable_data();
    void turnTable();
    void appendTurn_data();
    void appendTurn();
    void scrambleShape();
    void sameSeedSameScramble();
    void firstTurnsEquallyLikely();
    void followersEquallyLikely();
};

void TurnsTest::turnTable_data()
{
    QTest::addColumn<int>("draw");
    QTest::addColumn<QString>("turn");
    const QStringList turns = {u"R  "_s, u"R2 "_s, u"R' "_s, u"L  "_s, u"L2 "_s, u"L' "_s,
                               u"U  "_s, u"U2 "_s, u"U' "_s, u"D  "_s, u"D2 "_s, u"D' "_s,
                               u"F  "_s, u"F2 "_s, u"F' "_s, u"B  "_s, u"B2 "_s, u"B' "_s};
    for (int draw = 0; draw < turns.size(); ++draw) {
        QTest::newRow(qPrintable(u"draw %1"_s.arg(draw))) << draw << turns.at(draw);
    }
}

void TurnsTest::turnTable()
{
    QFETCH(int, draw);
    QFETCH(QString, turn);
    QCOMPARE(TurnText(draw), turn);
    // A draw is taken modulo 18.
    QString scramble;
    QVERIFY(AppendTurn(scramble, DWORD(draw + 18 * 1000)));
    QCOMPARE(scramble, turn);
}

void TurnsTest::appendTurn_data()
{
    QTest::addColumn<QString>("scramble");
    QTest::addColumn<int>("draw");
    QTest::addColumn<bool>("appended");
    QTest::newRow("any first turn: R") << QString() << 0 << true;
    QTest::newRow("any first turn: B'") << QString() << 17 << true;
    QTest::newRow("R then L'") << u"R  "_s << 5 << false;
    QTest::newRow("R then R2") << u"R  "_s << 1 << false;
    QTest::newRow("R then U") << u"R  "_s << 6 << true;
    QTest::newRow("U2 then D") << u"U2 "_s << 9 << false;
    QTest::newRow("U2 then U'") << u"U2 "_s << 8 << false;
    QTest::newRow("U2 then F") << u"U2 "_s << 12 << true;
    QTest::newRow("F then F2") << u"F  "_s << 13 << false;
    QTest::newRow("F' then B") << u"F' "_s << 15 << false;
    QTest::newRow("F then R'") << u"F  "_s << 2 << true;
    QTest::newRow("D' then L2") << u"D' "_s << 4 << true;
    QTest::newRow("R U then R'") << u"R  U  "_s << 2 << true;
    QTest::newRow("R U then D") << u"R  U  "_s << 9 << false;
    QTest::newRow("only the last turn counts") << u"R  U  F  "_s << 6 << true;
}

void TurnsTest::appendTurn()
{
    QFETCH(QString, scramble);
    QFETCH(int, draw);
    QFETCH(bool, appended);
    const QString before = scramble;
    QCOMPARE(AppendTurn(scramble, DWORD(draw)), appended);
    QCOMPARE(scramble, appended ? before + TurnText(draw) : before);
}

void TurnsTest::scrambleShape()
{
    QList<DWORD> seeds = {0u, 1u, 1'700'000'000u, 0x7FFF'FFFFu, 0x8000'0000u, 0xFFFF'FFFFu};
    for (DWORD seed = 2; seed < 2000; ++seed) {
        seeds << seed * 2'654'435'761u;
    }
    for (DWORD seed : seeds) {
        const QString scramble = scrambleFrom(seed);
        const QString fault = faultOf(scramble);
        QVERIFY2(fault.isEmpty(), qPrintable(u"seed %1: \"%2\": %3"_s.arg(seed).arg(scramble, fault)));
        QVERIFY(scramble.endsWith(u' '));
    }
}

void TurnsTest::sameSeedSameScramble()
{
    for (DWORD seed : {0u, 42u, 1'700'000'000u}) {
        const QString first = scrambleFrom(seed);
        RandNext();
        QCOMPARE(scrambleFrom(seed), first);
    }
    QSet<QString> different;
    for (DWORD seed = 1'700'000'000; seed < 1'700'000'100; ++seed) {
        different.insert(scrambleFrom(seed));
    }
    QCOMPARE(different.size(), 100);
}

void TurnsTest::firstTurnsEquallyLikely()
{
    QList<int> counts(18, 0);
    for (DWORD seed = 0; seed < sampleSeeds; ++seed) {
        const QString first = scrambleFrom(1'600'000'000u + seed).left(3);
        int draw = 0;
        while (draw < 18 && TurnText(draw) != first) {
            ++draw;
        }
        QVERIFY(draw < 18);
        ++counts[draw];
    }
    QVERIFY2(!counts.contains(0), "a first turn never came");
    const double statistic = chiSquare(counts);
    QVERIFY2(statistic < chiSquare17, qPrintable(u"chi-square %1 over 17 degrees of freedom"_s.arg(statistic)));
}

void TurnsTest::followersEquallyLikely()
{
    // For each face of a turn, how often each turn followed it.
    std::array<QHash<QString, int>, 6> followers;
    for (DWORD seed = 0; seed < sampleSeeds; ++seed) {
        const QString scramble = scrambleFrom(1'600'000'000u + seed);
        for (int i = 3; i < scramble.size(); i += 3) {
            ++followers[faces.indexOf(scramble.at(i - 3))][scramble.mid(i, 3)];
        }
    }
    for (int face = 0; face < 6; ++face) {
        const QHash<QString, int> &counts = followers[face];
        // Exactly the twelve turns on the two other axes.
        QCOMPARE(counts.size(), 12);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            QVERIFY(axisOf(it.key().at(0)) != face / 2);
        }
        const double statistic = chiSquare(counts.values());
        QVERIFY2(
            statistic < chiSquare11,
            qPrintable(u"after %1: chi-square %2 over 11 degrees of freedom"_s.arg(faces.at(face)).arg(statistic)));
    }
}

QTEST_MAIN(TurnsTest)
#include "turns_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one accept by the length of the list: the press of the space
// bar that accepts a stopped time, and the repaint that follows it, with 10,
// 1,000 and 100,000 entries already in the list. The form is shown on the
// offscreen platform; time moves only when the benchmark moves it.
#include "form_fixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

class AcceptBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accept_data();
    void accept();
    void solve_data();
    void solve();
};

namespace {

// CPU time of the whole process (all threads), which waiting for a busy
// processor does not inflate as it does the wall-clock time.
qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Entries as accepted solves leave them: times from 10.00 to 59.99 s.
void fillList(TForm1 &form, int entries)
{
    for (int i = 0; i < entries; ++i) {
        const int hundredths = 1000 + (i * 7919) % 5000;
        form.LBOX_ZEIT->Items()->Add(
            u"00:%1:%2"_s.arg(hundredths / 100, 2, 10, QChar(u'0')).arg(hundredths % 100, 2, 10, QChar(u'0')));
    }
}

// Holds to green, starts, runs and stops a solve: the next press accepts.
void stopSolve(FormFixture &fixture, DWORD milliseconds)
{
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();
    fixture.release(Qt::Key_Space);
    fixture.refresh(milliseconds);
    fixture.press(Qt::Key_Space);
    fixture.release(Qt::Key_Space);
}

void shown(FormFixture &fixture)
{
    fixture.start();
    fixture.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window()));
}

void rows()
{
    QTest::addColumn<int>("entries");
    for (const int entries : {10, 1'000, 100'000}) {
        QTest::addRow("%d entries", entries) << entries;
    }
}

} // namespace

void AcceptBench::accept_data()
{
    rows();
}

// Times the accepting press alone, so that the solve around it does not
// hide it, after a few untimed accepts that warm the caches; reports the
// mean, the median and the slowest of 300 accepts in wall-clock time, and
// the median in CPU time.
void AcceptBench::accept()
{
    QFETCH(int, entries);
    FormFixture fixture;
    shown(fixture);
    TForm1 &form = fixture.window();
    fillList(form, entries);
    QCoreApplication::processEvents();

    constexpr int warmUp = 20;
    constexpr int accepts = 300;
    std::vector<qint64> spent;
    std::vector<qint64> cpu;
    QElapsedTimer clock;
    for (int i = 0; i < warmUp + accepts; ++i) {
        stopSolve(fixture, 10'000 + 37 * static_cast<DWORD>(i));
        QCoreApplication::processEvents();
        QCOMPARE(form.BTN_START->Caption(), u"ACCEPT"_s);
        const qint64 cpuBefore = processCpuNs();
        clock.start();
        fixture.press(Qt::Key_Space);
        QCoreApplication::processEvents();
        const qint64 elapsed = clock.nsecsElapsed();
        const qint64 cpuSpent = processCpuNs() - cpuBefore;
        fixture.release(Qt::Key_Space);
        if (i >= warmUp) {
            spent.push_back(elapsed);
            cpu.push_back(cpuSpent);
        }
    }
    QCOMPARE(form.LBOX_ZEIT->Items()->Count(), entries + warmUp + accepts);
    QCOMPARE(form.LBOX_ZEIT->ItemIndex(), entries + warmUp + accepts - 1);

    std::sort(spent.begin(), spent.end());
    std::sort(cpu.begin(), cpu.end());
    const double cpuMedian = static_cast<double>(cpu[accepts / 2]) / 1e6;
    const double mean = std::accumulate(spent.begin(), spent.end(), 0.0) / accepts / 1e6;
    const double median = static_cast<double>(spent[accepts / 2]) / 1e6;
    const double slowest = static_cast<double>(spent.back()) / 1e6;
    QTest::setBenchmarkResult(mean, QTest::WalltimeMilliseconds);
    qInfo("KXBENCH accept entries=%d mean_ms=%.4f median_ms=%.4f worst_ms=%.4f cpu_median_ms=%.4f accepts=%d", entries,
          mean, median, slowest, cpuMedian, accepts);
}

void AcceptBench::solve_data()
{
    rows();
}

// A whole solve, hold to accept, with its repaint: what QBENCHMARK repeats.
void AcceptBench::solve()
{
    QFETCH(int, entries);
    FormFixture fixture;
    shown(fixture);
    fillList(fixture.window(), entries);
    QCoreApplication::processEvents();

    DWORD length = 10'000;
    QBENCHMARK
    {
        fixture.solve(length += 37);
        QCoreApplication::processEvents();
    }
}

QTEST_MAIN(AcceptBench)
#include "accept_bench.moc"

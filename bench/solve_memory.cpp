// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory of the timer over many accepted solves: the real form,
// shown on the display it is given (the benchmark gives it an X server),
// worked with key events sent straight to the stopwatch's button and a tick
// count moved by hand, and repainted after every solve. Prints one line of
// JSON per thousand solves: {"solves": n, "rss_kb": r}.
//
//   solve_memory [solves]      (10000 when not given)
#include "form_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

void report(int solves)
{
    std::printf("{\"solves\": %d, \"rss_kb\": %ld}\n", solves, residentKb());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int solves = argc > 1 ? std::atoi(argv[1]) : 10'000;

    FormFixture fixture;
    fixture.start();
    fixture.window().show();
    if (!QTest::qWaitForWindowExposed(&fixture.window())) {
        std::fprintf(stderr, "solve_memory: the window did not show\n");
        return 1;
    }
    QTest::qWait(200);
    report(0);
    for (int i = 1; i <= solves; ++i) {
        fixture.solve(10'000 + 37 * static_cast<DWORD>(i % 1000));
        QCoreApplication::processEvents();
        if (i % 1000 == 0 || i == solves) {
            report(i);
        }
    }
    if (fixture.window().LBOX_ZEIT->Items()->Count() != solves) {
        std::fprintf(stderr, "solve_memory: %d entries after %d solves\n", fixture.window().LBOX_ZEIT->Items()->Count(),
                     solves);
        return 1;
    }
    return 0;
}

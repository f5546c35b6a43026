// SPDX-License-Identifier: GPL-3.0-or-later
// The reference window: a bare Qt widget of the timer's size and nothing
// else. With --tick it also runs a 10 ms timer that does nothing, the least a
// clock refreshed at the display's pace can cost. With --text it also shows one line of
// text (a scramble in the timer's face), the least any window that draws
// text pays at start-up for the font machinery.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(u"Bare window"_s);
    window.setFixedSize(782, 289);
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(u"--text"_s)) {
        auto *line = new QLabel(u"R2 D' F U2 L B' R D2 F' U L2 B R' D F2 U' L B2 R2 D' F U L' B2"_s, &window);
        line->setFont(QFont(u"Arial"_s, 11));
        line->setGeometry(0, 172, 782, 18);
        line->setAlignment(Qt::AlignCenter);
    }
    window.show();

    QTimer tick;
    if (arguments.contains(u"--tick"_s)) {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, &window, [] {});
        tick.start();
    }
    return QApplication::exec();
}

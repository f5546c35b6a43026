// The reference window: a bare Qt widget of the timer's size and nothing
// else. With --tick it also runs a 1 ms timer that does nothing, the least a
// clock with a 1 ms refresh can cost.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(782, 289);
    window.show();

    QTimer tick;
    if (QApplication::arguments().contains(QStringLiteral("--tick"))) {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &window, [] {});
        tick.start();
    }
    return QApplication::exec();
}
